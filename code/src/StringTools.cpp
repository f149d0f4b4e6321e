/*
 * Text helpers that work on bytes, with quoting handed to platform::Quote.
 */
#include "StringTools.h"

#include "platform/Quote.h"

std::vector<std::string> StringTools::split(const std::string& text, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(sep, start);
    // Example: "a,,b" with ',' gives "a", "", "b". The last piece runs to the end once no
    // separator is left.
    out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

std::string StringTools::replaceAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  // The search resumes after the inserted text, so a replacement that contains `from` is not
  // rescanned: "a" to "aa" on "aa" gives "aaaa".
  for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
    text.replace(pos, from.size(), to);
  return text;
}

std::string StringTools::capitalise(const std::string& text) {
  if (text.empty()) return text;
  std::string out = text;
  const unsigned char c = out[0];
  if (c >= 'a' && c <= 'z') {
    out[0] = char(c - 'a' + 'A');
  } else if (c == 0xC3 && out.size() > 1) {
    // U+00E0..U+00FE map to U+00C0..U+00DE, but for the division sign.
    const unsigned char d = out[1];
    // Example: "é" is the bytes C3 A9 and becomes C3 89, "É"; the first byte stays.
    if (d >= 0xA0 && d <= 0xBE && d != 0xB7) out[1] = char(d - 0x20);
  }
  return out;
}

std::string StringTools::quote(std::string_view text, size_t limit) { return platform::Quote::of(text, limit); }

std::string StringTools::quotePath(std::string_view path, size_t limit) { return platform::Quote::path(path, limit); }
