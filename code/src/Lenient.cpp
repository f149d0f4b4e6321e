/*
 * Parses integers by the lenient rule, adding digits in 64 bits and clamping the result to the
 * 32-bit range.
 */
#include "Lenient.h"

#include <cstdint>
#include <limits>

std::optional<int> parseLenientInt(std::string_view s) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    int64_t v = 0;
    for (size_t i = 2; i < s.size(); ++i) {
      char c = s[i];
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      if (d < 0) break;
      v = v * 16 + d;
      // Holding v at kMax+1 stops further digits from overflowing 64 bits; e.g. "0xFFFFFFFF"
      // reaches 4294967295 and ends as 2147483647.
      if (v > kMax) v = kMax + 1;  // saturate; clamped below
    }
    // "0x" alone still counts as a number: the prefix itself holds a digit.
    return int(v > kMax ? kMax : v);
  }
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\f' || s[i] == '\v')) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  int64_t v = 0;
  bool any = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    any = true;
    v = v * 10 + (s[i] - '0');
    // Saturating at kMax+1 rather than kMax keeps "-2147483648" exact: negated, it is kMin. Larger
    // magnitudes clamp to kMin or kMax.
    if (v > kMax + 1) v = kMax + 1;
  }
  if (!any) return std::nullopt;
  if (neg) v = -v;
  if (v > kMax) v = kMax;
  if (v < kMin) v = kMin;
  return int(v);
}
