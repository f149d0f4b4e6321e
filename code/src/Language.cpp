/*
 * Loads language files into one table per code, tracks the current code and answers lookups
 * against it. init() lists the assets' lang folder, or uses the codes of the embedded
 * "forcelocale" text when that listing is empty. load() then parses each file and selects "en".
 * Lookups throw until a language is current. Errors carry the file they came from, and when no
 * file is found at all they also carry advice for the player.
 */
#include "Language.h"

#include <filesystem>

#include "Assets.h"
#include "EmbeddedTexts.h"
#include "GameError.h"
#include "NME.h"
#include "RandomSource.h"
#include "StringTools.h"
#include "Sys.h"

namespace {

// Tab through carriage return (codes 9 to 13) and the space count as white space.
bool isSpace(char c) { return (c > 8 && c < 14) || c == ' '; }

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && isSpace(s[b])) ++b;
  while (e > b && isSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}



std::string lineBreaks(const std::string& s) { return StringTools::replaceAll(s, Language::EOL, "\n"); }

// Counts characters, not bytes, of UTF-8 text.
size_t characters(const std::string& s) {
  size_t n = 0;
  // Counts every byte that is not a continuation byte (10xxxxxx), so the two bytes of "é" count as
  // one.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

const Language::Table& currentTable() {
  // Lookups throw rather than return nothing when no language has been set.
  if (!Language::currentLanguage) throw GameError("Please set a language first");
  return Language::langs.at(*Language::currentLanguage);
}

}  // namespace

void Language::init() {
  std::vector<std::string> names;
  try {
    names = NME::readAssetsSubDirectory("lang");
  } catch (const std::filesystem::filesystem_error&) {
    // An unlistable folder counts as an empty one: the fallback codes below.
  }
  std::vector<LangFile> files;
  if (!names.empty()) {
    const bool mac = Sys::systemName() == "Mac";
    for (const auto& name : names) {
      std::error_code ec;
      // On Mac the listed names serve as asset ids as they stand; elsewhere they are prefixed with
      // "lang/". A failing directory check counts as "not a directory".
      if (std::filesystem::is_directory(NME::getAssetsPath() + (mac ? "/" : "/lang/") + name, ec)) continue;
      // The code is the first dot-separated piece of the last path part: "fr.lang" gives "fr",
      // while "fr.old.lang" is skipped because its second piece is "old".
      auto pieces = StringTools::split(name.substr(name.rfind('/') + 1), '.');
      if (pieces.size() < 2 || pieces[1] != LANG_TYPE) continue;
      const std::string id = mac ? name : "lang/" + name;
      files.push_back({pieces[0], NME::getAssetContent(id), NME::getAssetPath(id)});
    }
    // Files were listed, but none of them has the lang type.
    if (files.empty()) throw GameError("No language file detected").from(NME::getAssetsPath() + (mac ? "" : "/lang"));
  } else {
    // E.g. "en:fr:de\n" splits into "en", "fr" and "de\n", and trimming turns the last into "de".
    for (const auto& piece : StringTools::split(EmbeddedTexts::get("forcelocale").value_or(""), ':')) {
      std::string code = trim(piece);
      // A code without its file is passed over; load() then names a missing "en".
      const std::string id = "assets/lang/" + code + "." + LANG_TYPE;
      if (auto text = Assets::getBytes(id)) files.push_back({code, *text, id});
    }
    if (files.empty()) {
      // Mostly a game started from another folder than its own.
      try {
        // Loading an empty list leaves no tables, so set("en") throws; the error gets advice on
        // where the game looks and goes on up.
        load(files);
        return;
      } catch (GameError& e) {
        e.advise("No language file was found in " + StringTools::quotePath(NME::getAssetsPath() + "/lang") +
                 ". The game looks for its assets/ folder in the folder it runs from (here " +
                 StringTools::quotePath(NME::getPath(std::nullopt)) +
                 "): start it from the folder that holds assets/, as tools/play.sh does.");
        throw;
      }
    }
  }
  load(files);
}

Language::Table Language::parse(const std::string& content) {
  Table table;
  for (const auto& line : StringTools::split(content, '\n')) {
    std::string trimmed = trim(line);
    // Blank lines, and lines whose first non-blank character is "#", are skipped.
    if (trimmed.empty() || trimmed.compare(0, COMMENT.size(), COMMENT) == 0) continue;
    // The untrimmed line is split, so keys and values keep their surrounding spaces, and a "#"
    // anywhere cuts the rest: "title=Hi # note" gives the value "Hi ".
    auto pieces = StringTools::split(line.substr(0, line.find(COMMENT)), SEP[0]);
    if (pieces.size() < 2) throw GameError("Malformed data (miss '" + SEP + "' char) :\n" + StringTools::quote(line));
    // A repeated key keeps the value of its last line.
    table[pieces[0]] = pieces[1];
  }
  return table;
}

void Language::load(const std::vector<LangFile>& files) {
  langs.clear();
  currentLanguage.reset();
  for (const auto& file : files) {
    try {
      // A later file with the same code replaces the earlier table.
      langs[file.name] = parse(file.content);
    } catch (GameError& e) {
      // The file's path names it when known; otherwise its code plus ".lang" does.
      e.from(file.path.empty() ? file.name + "." + LANG_TYPE : file.path);
      throw;
    }
  }
  set("en");
}

void Language::set(const std::string& code) {
  if (!langs.count(code)) throw GameError("Unkwnown Language : " + StringTools::quote(code));
  currentLanguage = code;
}

std::optional<std::string> Language::get(const std::string& key) {
  const Table& table = currentTable();
  auto it = table.find(key);
  if (it == table.end()) return std::nullopt;
  // E.g. the value "Line one/Line two" comes back as two lines.
  return lineBreaks(it->second);
}

std::optional<std::vector<std::string>> Language::getArray(const std::string& key) {
  const Table& table = currentTable();
  auto it = table.find(key);
  if (it == table.end()) return std::nullopt;
  // E.g. "tips=a, b" with "tips-a=First" and "tips-b=Second" gives First and Second, and an id
  // without an entry is dropped. When no id resolves and the trimmed value has more than 10
  // characters, the value itself becomes the single item; a shorter value gives an empty list.
  std::string value = trim(it->second);
  std::vector<std::string> items;
  for (const auto& id : StringTools::split(value, ARRAY_SEP[0])) {
    auto item = table.find(key + "-" + trim(id));
    if (item != table.end()) items.push_back(lineBreaks(trim(item->second)));
  }
  if (items.empty() && characters(value) > 10) items.push_back(lineBreaks(value));
  return items;
}

std::optional<std::string> Language::getRandomValue(const std::string& key) {
  auto items = getArray(key);
  if (!items || items->empty()) return std::nullopt;
  // An absent or empty list is turned away above, so the index is drawn only for a list of at
  // least one item.
  return (*items)[size_t(RandomSource::below(int(items->size())))];
}

std::string Language::format(const std::string& text, const std::optional<Values>& values) {
  if (!values) return text;
  std::string out = text;
  // Fields are replaced in order, so a value holding a later field's placeholder is filled in too.
  // E.g. "::n:: gems" with n=3 gives "3 gems".
  for (const auto& [field, value] : *values) out = StringTools::replaceAll(out, "::" + field + "::", value);
  return out;
}

