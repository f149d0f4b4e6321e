/*
 * Reads XML property lists into string-keyed maps of NSValue and answers lookups on them. Text
 * goes through parseXml, which keeps whitespace-only text. Then parse walks the root element and
 * parseDictionary recurses into dict and array elements, turning each leaf element into a value by
 * its tag with readReal, parseLenientInt or readDate. Loose assets are fetched by id through
 * ParticleAssets and then read the same way. The finished map sits in the shared hash_, which
 * release can drop and the mutators recreate on demand, so every reader checks it for null first.
 */
#include "NSDictionary.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "ASMacros.h"
#include "GameError.h"
#include "Lenient.h"
#include "ParticleAssets.h"
#include "StringTools.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The text of an element: the value of its first child node ("" when it has none).
std::string elementText(const pugi::xml_node& element) { return element.first_child().value(); }

// Reads n decimal digits starting at `from` into out and returns false at the first non-digit,
// leaving out partly built. The caller must keep from + n within s; readDate checks the length
// first. For example, "0042" gives 42.
bool digitsAt(std::string_view s, size_t from, size_t n, int& out) {
  out = 0;
  for (size_t i = from; i < from + n; ++i) {
    if (!isDigit(s[i])) return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

}  // namespace

// The pointer is owned by the shared_ptr inside this value and stays valid while the value lives.
const NSMap* NSValue::map() const {
  auto p = std::get_if<std::shared_ptr<const NSMap>>(&value_);
  return p ? p->get() : nullptr;
}

double NSValue::toNumber() const {
  if (isNull()) return 0;
  if (auto i = std::get_if<int>(&value_)) return *i;
  if (auto d = std::get_if<double>(&value_)) return *d;
  if (auto s = std::get_if<std::string>(&value_)) return NSDictionary::readReal(*s);
  // Map, data and date values end up here.
  return std::numeric_limits<double>::quiet_NaN();
}

std::string NSValue::toText() const {
  if (isNull()) return "null";
  if (auto s = std::get_if<std::string>(&value_)) return *s;
  if (auto i = std::get_if<int>(&value_)) return std::to_string(*i);
  if (auto d = std::get_if<double>(&value_)) return ASMacros::numberToString(*d);
  if (auto data = std::get_if<NSData>(&value_)) return data->content;
  if (auto date = std::get_if<NSDate>(&value_)) {
    char buf[64];
    // Every field is zero-padded to a fixed width, so a month of 3 prints as "03".
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", date->year, date->month, date->day, date->hours,
                  date->minutes, date->seconds);
    return buf;
  }
  return "[object]";
}

// The sign is read here and applied at the end, so from_chars only ever sees digits. Digits are
// counted across the whole part and the fraction together: "." alone or "-" alone gives NaN.
// Worked example: "  -1.5e2x" starts the number at '1', stops before 'x', parses 150 and returns
// -150.
double NSDictionary::readReal(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && isBlank(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const size_t numberStart = i;
  size_t digits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return std::numeric_limits<double>::quiet_NaN();
  size_t end = i;
  // An exponent is consumed only when at least one digit follows it, so "2e" and "2e+" both read
  // as 2.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && isDigit(s[j])) {
      while (j < s.size() && isDigit(s[j])) ++j;
      end = j;
    }
  }
  double v = 0;
  // Only [numberStart, end) is parsed, so trailing text is ignored. On result_out_of_range
  // from_chars leaves v unchanged, which is why strtod re-reads it below.
  auto res = std::from_chars(s.data() + numberStart, s.data() + end, v);
  if (res.ec == std::errc::result_out_of_range) {
    // strtod gives infinity for too large and zero (or a denormal) for too small.
    v = std::strtod(std::string(s.substr(numberStart, end - numberStart)).c_str(), nullptr);
  }
  return negative ? -v : v;
}

NSDate NSDictionary::readDate(std::string_view text) {
  NSDate d;
  bool ok = false;
  // The length alone selects the form: 10 characters for the date only, 19 for date and time.
  // Separators must sit at fixed positions.
  if (text.size() == 10 || text.size() == 19) {
    ok = digitsAt(text, 0, 4, d.year) && text[4] == '-' && digitsAt(text, 5, 2, d.month) && text[7] == '-' &&
         digitsAt(text, 8, 2, d.day);
    if (ok && text.size() == 19) {
      ok = text[10] == ' ' && digitsAt(text, 11, 2, d.hours) && text[13] == ':' && digitsAt(text, 14, 2, d.minutes) &&
           text[16] == ':' && digitsAt(text, 17, 2, d.seconds);
    }
  }
  if (!ok) throw GameError("Invalid date format : " + StringTools::quote(text));
  std::tm tm{};
  tm.tm_year = d.year - 1900;
  tm.tm_mon = d.month - 1;
  tm.tm_mday = d.day;
  tm.tm_hour = d.hours;
  tm.tm_min = d.minutes;
  tm.tm_sec = d.seconds;
  // A value of -1 lets mktime decide daylight saving for the local zone.
  tm.tm_isdst = -1;
  // mktime returns -1 for a time it cannot represent, and that -1 is stored in `time`.
  d.time = double(std::mktime(&tm));
  return d;
}

void NSDictionary::parseXml(std::string_view text, pugi::xml_document& doc) {
  // parse_ws_pcdata_single keeps a whitespace-only text node when it is an element's only child,
  // so a string element holding blanks keeps them.
  auto result = doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!result) {
    throw GameError(std::string("Invalid XML: ") + result.description() + " at offset " +
                    std::to_string(result.offset));
  }
}

std::shared_ptr<NSDictionary> NSDictionary::dictionaryWithContentsFromFile(std::string_view text) {
  auto dict = std::make_shared<NSDictionary>();
  pugi::xml_document doc;
  parseXml(text, doc);
  // parse copies every value out as strings and numbers, so nothing refers to the local document
  // after it is destroyed.
  dict->parse(doc.document_element());
  dict->logAll();
  return dict;
}

namespace {
std::string looseText(const std::string& path) {
  auto text = ParticleAssets::getText(path);
  // The id is quoted in the message, so an empty id is visible in the error.
  if (!text) throw GameError("Particles: " + StringTools::quote(path) + " not found");
  return *text;
}
}  // namespace

std::shared_ptr<NSDictionary> NSDictionary::dictionaryWithContentsOfFile(const std::string& path) {
  return dictionaryWithContentsFromFile(looseText(path));
}

void NSDictionary::loadContentsOfFile(const std::string& path) {
  pugi::xml_document doc;
  parseXml(looseText(path), doc);
  // If the root has no dict or array child, hash_ is left as it was.
  parse(doc.document_element());
}

std::shared_ptr<NSDictionary> NSDictionary::dictionary() { return std::make_shared<NSDictionary>(); }

std::shared_ptr<NSDictionary> NSDictionary::dictionaryWithDictionary(const NSDictionary*) { return dictionary(); }

std::shared_ptr<NSDictionary> NSDictionary::dictionaryWithObject(const NSValue& value, const std::string& key) {
  auto dict = dictionary();
  dict->setObject(value, key);
  return dict;
}

std::shared_ptr<NSDictionary> NSDictionary::dictionaryWithObjects(const std::vector<NSValue>& values,
                                                                  const std::vector<std::string>& keys) {
  auto dict = dictionary();
  // Keys past the end of values get a null value, and extra values are ignored. For example, keys
  // {a, b, c} with values {1} give b and c as null.
  for (size_t i = 0; i < keys.size(); ++i) dict->setObject(i < values.size() ? values[i] : NSValue(), keys[i]);
  return dict;
}

void NSDictionary::parse(const pugi::xml_node& element) {
  // Each dict or array child replaces hash_, so earlier siblings are parsed and then discarded.
  for (auto child = element.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = child.name();
    if (name == "dict") {
      hash_ = parseDictionary(child);
    } else if (name == "array") {
      hash_ = parseArray(child);
    }
  }
}

// Pairs keys with values in a small state machine: a key element is taken only when no key is
// pending, and any other element clears the pending key. Worked example: with key a, key b, string
// x, the second key is not a known value tag, so nothing is stored and the key is cleared. The
// string x then has no key and is dropped. A later duplicate key replaces the earlier value.
std::shared_ptr<NSMap> NSDictionary::parseDictionary(const pugi::xml_node& element, int depth) {
  if (depth > MAX_DEPTH) throw GameError("Invalid property list: containers nested too deep");
  auto map = std::make_shared<NSMap>();
  std::optional<std::string> key;
  for (auto child = element.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = child.name();
    if (!key && name == "key") {
      key = elementText(child);
      continue;
    }
    std::optional<NSValue> value;
    if (name == "dict") {
      value = NSValue(std::shared_ptr<const NSMap>(parseDictionary(child, depth + 1)));
    } else if (name == "array") {
      value = NSValue(std::shared_ptr<const NSMap>(parseArray(child, depth + 1)));
    } else if (name == "string") {
      value = NSValue(elementText(child));
    } else if (name == "integer") {
      auto i = parseLenientInt(elementText(child));
      // An integer without digits still consumes its key and stores a null value, which getLength
      // counts.
      value = i ? NSValue(*i) : NSValue();
    } else if (name == "real") {
      // A real without a number is stored as NaN.
      value = NSValue(readReal(elementText(child)));
    } else if (name == "data") {
      value = NSValue(NSData{elementText(child)});
    } else if (name == "date") {
      // Turns the written form with 'T' and a trailing 'Z' into the space-separated form readDate
      // accepts. Every 'Z' is dropped and every 'T' is replaced, wherever it appears. A date
      // readDate rejects throws and aborts the whole parse.
      std::string text;
      for (char c : elementText(child)) {
        if (c == 'Z') continue;
        text += c == 'T' ? ' ' : c;
      }
      value = NSValue(readDate(text));
    }
    // A value without a key before it is not stored.
    if (value && key) (*map)[*key] = std::move(*value);
    // The pending key is cleared after every non-key element, whether or not a value was stored.
    key.reset();
  }
  return map;
}

// Returns 0 after release.
int NSDictionary::getLength() const { return hash_ ? int(hash_->size()) : 0; }

const NSValue& NSDictionary::valueForKey(std::string_view key) const {
  // One shared static null is returned for every miss, so callers may keep the reference without
  // it dangling.
  static const NSValue null;
  if (!hash_) return null;
  // The transparent std::less<> comparator lets a string_view look up a key without building a
  // std::string.
  auto it = hash_->find(key);
  return it == hash_->end() ? null : it->second;
}

void NSDictionary::setObject(const NSValue& value, const std::string& key) {
  // Recreates the map after release, so setting works on a released dictionary.
  if (!hash_) hash_ = std::make_shared<NSMap>();
  (*hash_)[key] = value;
}

void NSDictionary::removeObjectForKey(std::string_view key) {
  if (!hash_) return;
  auto it = hash_->find(key);
  if (it != hash_->end()) hash_->erase(it);
}

void NSDictionary::removeObjectsForKeys(const std::vector<std::string>& keys) {
  for (const auto& k : keys) removeObjectForKey(k);
}

std::vector<std::string> NSDictionary::allKeys() const {
  std::vector<std::string> keys;
  // Keys come out in the map's sorted order, and allValues uses the same order, so index i of each
  // refers to the same entry.
  if (hash_)
    for (const auto& [k, v] : *hash_) keys.push_back(k);
  return keys;
}

std::vector<NSValue> NSDictionary::allValues() const {
  std::vector<NSValue> values;
  if (hash_)
    for (const auto& [k, v] : *hash_) values.push_back(v);
  return values;
}
