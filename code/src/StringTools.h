#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Quote.h"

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

  // Outside text as it may stand in a message: cut to about a line and escaped
  // (platform::Quote).
  static std::string quote(std::string_view text, size_t limit = QUOTE_LIMIT);
  // A path the same way, keeping its end (the file's name) when it is cut.
  static std::string quotePath(std::string_view path, size_t limit = QUOTE_LIMIT);
  static constexpr size_t QUOTE_LIMIT = platform::Quote::LIMIT;
};
