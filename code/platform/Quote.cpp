#include "platform/Quote.h"

namespace platform {
namespace {

// The length of the UTF-8 sequence at `at`, or 0 when the bytes there are none.
size_t utf8Length(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char c = byte(at);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;   // no overlong forms
    if (c == 0xED) high = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  return length;
}

std::string hexEscape(unsigned char c) {
  static const char digits[] = "0123456789ABCDEF";
  return std::string("\\x") + digits[c >> 4] + digits[c & 0xF];
}

}  // namespace

std::string Quote::of(std::string_view text, size_t limit) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    size_t length = 1;
    std::string piece;
    if (c == '\n') {
      piece = "\\n";
    } else if (c == '\r') {
      piece = "\\r";
    } else if (c == '\t') {
      piece = "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      piece = hexEscape(c);
    } else if (c < 0x80) {
      piece = static_cast<char>(c);
    } else if ((length = utf8Length(text, at)) == 0) {
      length = 1;
      piece = hexEscape(c);
    } else if (c == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) {
      // U+0080 to U+009F: control characters too, that some terminals obey.
      piece = hexEscape(c) + hexEscape(static_cast<unsigned char>(text[at + 1]));
    } else {
      piece = std::string(text.substr(at, length));
    }
    if (out.size() + piece.size() > limit) break;
    out += piece;
    at += length;
  }
  if (at < text.size()) out += "\u2026 (" + std::to_string(text.size() - at) + " more bytes)";
  return out;
}

}  // namespace platform
