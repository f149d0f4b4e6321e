#include "platform/Quote.h"

#include <vector>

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

// The text cut into the pieces a message shows of it: each source character or
// escape whole, with the number of source bytes it stands for.
struct Piece {
  std::string shown;
  size_t length;
};

Piece pieceAt(std::string_view text, size_t at) {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  size_t length = 1;
  if (c == '\n') return {"\\n", 1};
  if (c == '\r') return {"\\r", 1};
  if (c == '\t') return {"\\t", 1};
  if (c < 0x20 || c == 0x7F) return {hexEscape(c), 1};
  if (c < 0x80) return {std::string(1, static_cast<char>(c)), 1};
  if ((length = utf8Length(text, at)) == 0) return {hexEscape(c), 1};
  // U+0080 to U+009F: control characters too, that some terminals obey.
  if (c == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0)
    return {hexEscape(c) + hexEscape(static_cast<unsigned char>(text[at + 1])), 2};
  return {std::string(text.substr(at, length)), length};
}

}  // namespace

std::string Quote::of(std::string_view text, size_t limit) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    Piece piece = pieceAt(text, at);
    if (out.size() + piece.shown.size() > limit) break;
    out += piece.shown;
    at += piece.length;
  }
  if (at < text.size()) out += "\u2026 (" + std::to_string(text.size() - at) + " more bytes)";
  return out;
}

std::string Quote::path(std::string_view text, size_t limit) {
  const std::string whole = of(text, limit);
  if (whole.size() <= limit) return whole;

  // A third of the room for the start, the rest for the end.
  std::string head;
  size_t headBytes = 0;
  while (headBytes < text.size()) {
    Piece piece = pieceAt(text, headBytes);
    if (head.size() + piece.shown.size() > limit / 3) break;
    head += piece.shown;
    headBytes += piece.length;
  }
  // The end is read from a window that shows more than the room left, since every
  // byte shows as one byte or more: a piece misread where the window cuts a
  // character lies before what is kept.
  const size_t window = text.size() - headBytes > limit + 4 ? text.size() - limit - 4 : headBytes;
  std::vector<Piece> pieces;
  for (size_t at = window; at < text.size(); at += pieces.back().length) pieces.push_back(pieceAt(text, at));
  std::string tail;
  size_t tailBytes = 0;
  for (size_t i = pieces.size(); i > 0 && head.size() + tail.size() + pieces[i - 1].shown.size() <= limit; --i) {
    tail.insert(0, pieces[i - 1].shown);
    tailBytes += pieces[i - 1].length;
  }
  return head + "\u2026" + tail + " (" + std::to_string(text.size() - headBytes - tailBytes) + " bytes left out)";
}

}  // namespace platform
