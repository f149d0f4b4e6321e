/*
 * Checks parseLenientInt against a table of inputs. Leading blanks and a sign are allowed, and a
 * leading 0x or 0X means hexadecimal. Trailing text is ignored, text without digits gives no
 * value, and out-of-range numbers clamp to INT_MAX or INT_MIN.
 */
#include "Lenient.h"

#include <gtest/gtest.h>

#include <climits>

TEST(Lenient, ReadsLikeTheGameExpects) {
  struct Case {
    const char* text;
    std::optional<int> value;
  };
  const Case cases[] = {
      {"42", 42},
      {"  -7", -7},
      {"+3", 3},
      {"0x3", 3},
      {"0XfF", 255},
      {"0x", 0},
      {"0xg", 0},
      {"2 abc", 2},
      {"12abc", 12},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {" 0x3", 0},  // hexadecimal only when the text starts with the prefix
      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},
      {"0xFFFFFFFFFFFF", INT_MAX},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
  };
  // The quoted input is printed on failure so the failing case shows.
  for (const Case& c : cases) EXPECT_EQ(parseLenientInt(c.text), c.value) << '"' << c.text << '"';
}
