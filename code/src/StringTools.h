#pragma once

#include <string>
#include <vector>

// Small text helpers shared by the readers and screens.
class StringTools {
public:
  // The pieces between separators; an empty text gives one empty piece, and a
  // trailing separator a final empty piece.
  static std::vector<std::string> split(const std::string& text, char sep);
  static std::string replaceAll(std::string text, const std::string& from, const std::string& to);
  // Upper-cases the first character: ASCII letters and the Latin-1 letters of
  // UTF-8 text (language names start with them).
  static std::string capitalise(const std::string& text);
};
