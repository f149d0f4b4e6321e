#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The per-language text tables. Language files ("<code>.lang" in assets/lang/) hold
// `key=value` lines; "#" starts a comment and "/" in a value stands for a line break.
// One language is current; lookups give plain texts, lists of texts (a key whose
// value lists ids, each item stored under "<key>-<id>"), a random text of a list, and
// texts with "::name::" placeholders filled in. Failures throw GameError.
class Language {
public:
  static inline const std::string LANG_TYPE = "lang";
  static inline const std::string EOL = "/";
  static inline const std::string COMMENT = "#";
  static inline const std::string SEP = "=";
  static inline const std::string ARRAY_SEP = ",";

  using Table = std::map<std::string, std::string>;
  static inline std::map<std::string, Table> langs;
  static inline std::optional<std::string> currentLanguage;

  // One language file: its code and its text.
  struct LangFile {
    std::string name;
    std::string content;
    // Where the text was read from, named in the report of an error in it.
    std::string path = "";
  };
  // Placeholder values by field name, already written as text.
  using Values = std::vector<std::pair<std::string, std::string>>;

  // Finds and loads every language file, then selects "en".
  static void init();
  // Builds the tables anew from the files, then selects "en".
  static void load(const std::vector<LangFile>& files);
  static void set(const std::string& code);
  static std::optional<std::string> get(const std::string& key);
  static std::optional<std::vector<std::string>> getArray(const std::string& key);
  static std::optional<std::string> getRandomValue(const std::string& key);
  // Replaces every "::<field>::" of `text` by the field's value.
  static std::string format(const std::string& text, const std::optional<Values>& values);

private:
  static Table parse(const std::string& content);
};
