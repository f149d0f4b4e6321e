/*
 * Tests Locale's static list of supported languages: setSupported registers "code:name" lines,
 * supported lists them by code, exists checks a code and getDefault throws GameError when the list
 * has no default. The list is cleared before each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EmbeddedTexts.h"
#include "GameError.h"
#include "Locale.h"

namespace {

using Strings = std::vector<std::string>;

// Text ending in '\n' yields a trailing empty line, which registration stops at.
Strings lines(const std::string& text) {
  Strings out;
  size_t start = 0;
  for (size_t pos; (pos = text.find('\n', start)) != std::string::npos; start = pos + 1)
    out.push_back(text.substr(start, pos - start));
  out.push_back(text.substr(start));
  return out;
}

class Locales : public ::testing::Test {
protected:
  void SetUp() override { Locale::supportedLangs.clear(); }
};

TEST_F(Locales, TheEmbeddedListGivesThreeLanguagesAndEnglishByDefault) {
  Locale::setSupported(lines(EmbeddedTexts::get("locale").value()));
  EXPECT_EQ(Locale::supported(), (Strings{"de:Deutsch", "en:English", "fr:Français"}));
  EXPECT_EQ(Locale::getDefault(), "en");
  EXPECT_TRUE(Locale::exists("fr"));
  EXPECT_FALSE(Locale::exists(""));
}

TEST_F(Locales, RegistrationStopsAtTheFirstEmptyLine) {
  Locale::setSupported({"xx", "b:B:extra", "b:Bee", "", "c:C"});
  // A line without ':' gets "null" as its name, the later "b" line wins, text after a second ':'
  // is dropped, and "c" after the empty line is never registered.
  EXPECT_EQ(Locale::supported(), (Strings{"b:Bee", "xx:null"}));
  EXPECT_FALSE(Locale::exists("c"));
}

TEST_F(Locales, NoDefaultIsAnError) {
  Locale::setSupported({"en:English"});
  try {
    Locale::getDefault();
    ADD_FAILURE();
  } catch (const GameError& e) {
    EXPECT_STREQ(e.what(), "Missing default language!");
  }
}

}  // namespace
