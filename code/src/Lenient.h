#pragma once

#include <optional>
#include <string_view>

// The one rule for integers read from text (chapter attributes, cell codes, gallery
// keys, the particle catalogue, property lists): a text starting "0x"/"0X" is
// hexadecimal from its third character on, up to the first other character (0 when
// no hexadecimal digit follows); any other text is leading white space, an optional
// sign and decimal digits up to the first other character, and gives nothing when no
// digit is read. Values beyond 32 bits are clamped to the 32-bit range.
std::optional<int> parseLenientInt(std::string_view text);

// The same with 0 for no digits.
inline int lenientIntOr0(std::string_view text) { return parseLenientInt(text).value_or(0); }
