#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <pugixml.hpp>

class NSValue;
using NSMap = std::map<std::string, NSValue, std::less<>>;

// The content of a "data" element, kept as written (no Base64 decoding).
struct NSData {
  std::string content;
  bool operator==(const NSData&) const = default;
};

// A "date" element read as local time.
struct NSDate {
  int year = 0, month = 0, day = 0, hours = 0, minutes = 0, seconds = 0;
  // Seconds since the epoch.
  double time = 0;
  bool operator==(const NSDate&) const = default;
};

// One value of a property list: nothing (a missing key, or an integer element
// without digits), text, integer, real, a nested map (from "dict" and "array"),
// raw data or a date.
class NSValue {
public:
  using Variant = std::variant<std::monostate, std::string, int, double, std::shared_ptr<const NSMap>, NSData, NSDate>;

  NSValue() = default;
  NSValue(Variant v) : value_(std::move(v)) {}

  bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
  const std::string* text() const { return std::get_if<std::string>(&value_); }
  const NSMap* map() const;
  const NSData* data() const { return std::get_if<NSData>(&value_); }
  const NSDate* date() const { return std::get_if<NSDate>(&value_); }
  const Variant& variant() const { return value_; }

  // The value read as a real: integers and reals as they are, text by the real
  // rule of the reader (NaN without a number), nothing as 0, anything else NaN.
  double toNumber() const;
  // The value as text: text itself, numbers written as in the property lists
  // (whole reals without a fraction), nothing as "null".
  std::string toText() const;

  bool operator==(const NSValue& other) const { return value_ == other.value_; }

private:
  Variant value_;
};

// A property list read into one string-keyed map: the description of a particle
// effect. Built from the document's text with dictionaryWithContentsFromFile; the
// game only reads it afterwards.
class NSDictionary {
public:
  NSValue data_;
  std::shared_ptr<NSMap> hash_ = std::make_shared<NSMap>();

  // Reads the XML text of a property list (not a path). A text that is not
  // well-formed XML, or a date in neither written form, throws GameError.
  static std::shared_ptr<NSDictionary> dictionaryWithContentsFromFile(std::string_view text);
  // The same for the text of a loose asset, by id.
  static std::shared_ptr<NSDictionary> dictionaryWithContentsOfFile(const std::string& path);
  static std::shared_ptr<NSDictionary> dictionary();
  // An empty dictionary: nothing of `other` is copied.
  static std::shared_ptr<NSDictionary> dictionaryWithDictionary(const NSDictionary* other);
  static std::shared_ptr<NSDictionary> dictionaryWithObject(const NSValue& value, const std::string& key);
  static std::shared_ptr<NSDictionary> dictionaryWithObjects(const std::vector<NSValue>& values,
                                                             const std::vector<std::string>& keys);

  int count() const { return getLength(); }
  int getLength() const;

  // The value under the key; a null value when the key is absent. The reference
  // stays valid until the dictionary changes.
  const NSValue& valueForKey(std::string_view key) const;
  const NSValue& objectForKey(std::string_view key) const { return valueForKey(key); }

  void setObject(const NSValue& value, const std::string& key);
  void setValue(const NSValue& value, const std::string& key) { setObject(value, key); }
  void removeObjectForKey(std::string_view key);
  void removeObjectsForKeys(const std::vector<std::string>& keys);
  void removeAllObjects() { hash_ = std::make_shared<NSMap>(); }
  // Drops the map; the dictionary then reads as empty.
  void release() { hash_.reset(); }
  void logAll() const {}

  std::vector<std::string> allKeys() const;
  std::vector<NSValue> allValues() const;
  std::vector<std::string> allKeysForObject(const NSValue& value) const { return {}; }
  std::vector<NSValue> objectEnumerator() const { return allValues(); }
  std::vector<std::string> keyEnumerator() const { return allKeys(); }
  std::vector<std::string> iterator() const { return allKeys(); }
  bool isEqualToDictionary(const NSDictionary* other) const { return other == this; }

  void loadContentsOfFile(const std::string& path);

  // The reading steps: `parse` takes the document's root element and keeps its
  // last "dict" or "array" child; an array is read as key/value pairs like a dict.
  void parse(const pugi::xml_node& element);
  // Containers nested deeper than MAX_DEPTH throw GameError: the reading recurses.
  static constexpr int MAX_DEPTH = 100;
  static std::shared_ptr<NSMap> parseDictionary(const pugi::xml_node& element, int depth = 0);
  static std::shared_ptr<NSMap> parseArray(const pugi::xml_node& element, int depth = 0) {
    return parseDictionary(element, depth);
  }

  // Parses XML text; a text that is not well-formed throws GameError.
  static void parseXml(std::string_view text, pugi::xml_document& doc);
  // The longest leading decimal number (after blanks; sign, fraction and exponent
  // optional), or NaN when there is none.
  static double readReal(std::string_view text);
  // "YYYY-MM-DD" or "YYYY-MM-DD hh:mm:ss" as local time; anything else throws
  // GameError "Invalid date format : " and the text.
  static NSDate readDate(std::string_view text);
};
