/*
 * Tests the language tables: Language::load parses each code's text into key/value lines, selects
 * "en" and rejects a malformed line with a GameError that quotes it. Language::get, getArray and
 * getRandomValue read only the current language and throw until one is set, and format fills
 * ::name:: placeholders. StringTools::quote and quotePath are checked for how they escape and cut
 * outside text before it goes into a message. Each LanguageTables test starts from empty tables
 * and no current language, because both are static state shared by every test.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "GameError.h"
#include "Language.h"
#include "StringTools.h"

namespace {

using Strings = std::vector<std::string>;

// Expects `fn` to throw GameError with exactly `message`.
template <class Fn>
void expectError(Fn&& fn, const std::string& message) {
  // The failure is added inside the try, so a throwing fn skips it; an exception other than
  // GameError escapes to gtest as an unexpected one.
  try {
    fn();
    ADD_FAILURE() << "no error, expected: " << message;
  } catch (const GameError& e) {
    EXPECT_EQ(std::string(e.what()), message);
  }
}

class LanguageTables : public ::testing::Test {
protected:
  void SetUp() override {
    Language::langs.clear();
    Language::currentLanguage.reset();
  }
  // load selects "en" once it has parsed the tables, so lookups work right after this call.
  void loadEn(const std::string& text) { Language::load({{"en", text}}); }
};

TEST_F(LanguageTables, LinesSplitAtTheFirstEqualsSignAndKeepTheirBlanks) {
  loadEn(
      "key=a=b\n"
      "spaced = value\n"
      "   # a note\n"
      "#key=commented\n"
      "\n"
      "noted=value # note\n"
      "crlf=x\r\n"
      "twice=first\n"
      "twice=second\n"
      "empty=\n"
      "lines=one/two\n"
      "last=no line break");
  struct Case {
    std::string key;
    std::optional<std::string> value;
  };
  // Read from the cases: a key ends at the first '=' and neither side is trimmed ("spaced " maps
  // to " value"). A line whose first non-blank is '#' is skipped, while a '#' after the '=' only
  // drops the rest, leaving "value ". A '\r' before '\n' stays in the value, a later duplicate
  // wins, '/' becomes a line break, and a last line without '\n' still counts.
  const Case cases[] = {
      {"key", "a"},          {"spaced ", " value"}, {"noted", "value "},  {"crlf", "x\r"},
      {"twice", "second"},   {"empty", ""},         {"lines", "one\ntwo"}, {"last", "no line break"},
      {"spaced", std::nullopt}, {"#key", std::nullopt}, {"   ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Language::get(c.key), c.value) << "key [" << c.key << "]";
}

TEST_F(LanguageTables, MalformedLinesNameTheWholeLine) {
  // Each bad line sits between good ones, and the message quotes the whole line: a '#' before any
  // '=' does not make it a comment, and the '\r' left by the split is shown escaped.
  for (const std::string line : {"no separator", "before # a=b after", "bad\r"}) {
    expectError([&] { loadEn("good=1\n" + line + "\nlater=2\n"); },
                "Malformed data (miss '=' char) :\n" + StringTools::quote(line));
  }
}

// The earlier "en" table is gone while "fr", given before the bad "de", stays; the error comes
// before "en" is selected, so no language is current and lookups refuse.
TEST_F(LanguageTables, AMalformedFileKeepsTheTablesBeforeItAndLeavesNoLanguageCurrent) {
  Language::load({{"en", "a=1"}});
  expectError([] { Language::load({{"fr", "a=1"}, {"de", "oops"}}); }, "Malformed data (miss '=' char) :\noops");
  EXPECT_EQ(Language::langs.count("fr"), 1u);
  EXPECT_EQ(Language::langs.count("en"), 0u);
  EXPECT_FALSE(Language::currentLanguage);
  expectError([] { Language::get("a"); }, "Please set a language first");
}

TEST_F(LanguageTables, LookupsNeedACurrentLanguage) {
  expectError([] { Language::get("a"); }, "Please set a language first");
  expectError([] { Language::getArray("a"); }, "Please set a language first");
  expectError([] { Language::getRandomValue("a"); }, "Please set a language first");
}

// Selecting "en" is the last step of load, so without an "en" table it throws the unknown-language
// message.
TEST_F(LanguageTables, LoadSelectsEnglishAndFailsWithoutIt) {
  Language::load({{"fr", "hello=bonjour"}, {"en", "hello=hello"}});
  EXPECT_EQ(Language::currentLanguage, "en");
  expectError([] { Language::load({{"fr", "hello=bonjour"}}); }, "Unkwnown Language : en");
}

// Outside text in a message: about a line of it at most, control bytes and bytes
// that are not UTF-8 escaped.
TEST(QuotedText, IsCutToALineAndEscaped) {
  struct Case {
    std::string text, quoted;
  };
  // 8 << 20 is 8 MiB of 'a', far past QUOTE_LIMIT: n bytes are kept, then an ellipsis and a count
  // of the (8 << 20) - n bytes left.
  const std::string eight = std::string(8 << 20, 'a');
  const size_t n = StringTools::QUOTE_LIMIT;
  // In the last two cases n - 1 bytes are shown; the two-byte character, or the two-byte escape
  // "\\n", would pass n, so it is dropped whole and counted as 2 or 1 bytes.
  const Case cases[] = {
      {"en", "en"},
      {"", ""},
      {"Fran\xC3\xA7" "ais /home/p", "Fran\xC3\xA7" "ais /home/p"},
      {"a\nb\r\tc", "a\\nb\\r\\tc"},
      {std::string("\x1B[2J\0z", 6), "\\x1B[2J\\x00z"},
      {"\x7F\xC2\x9B", "\\x7F\\xC2\\x9B"},  // DEL, and the one-character CSI
      {"bad \xFF\xC3 end", "bad \\xFF\\xC3 end"},
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},  // a surrogate is no UTF-8
      {eight, std::string(n, 'a') + "\u2026 (" + std::to_string((8 << 20) - n) + " more bytes)"},
      // A character is never cut in two, nor an escape.
      {std::string(n - 1, 'a') + "\xC3\xA7", std::string(n - 1, 'a') + "\u2026 (2 more bytes)"},
      {std::string(n - 1, 'a') + "\n", std::string(n - 1, 'a') + "\u2026 (1 more bytes)"},
  };
  for (const Case& c : cases) EXPECT_EQ(StringTools::quote(c.text), c.quoted) << c.text.substr(0, 40);
}

// A path that is cut keeps its end, where the file's name tells what it is.
TEST(QuotedText, PathKeepsItsStartAndEnd) {
  const size_t n = StringTools::QUOTE_LIMIT;
  const std::string file = "/quillmere_masks.sol.unreadable-2";
  const std::string deep = "/home/" + std::string(300, 'd') + file;
  const std::string quoted = StringTools::quotePath(deep);
  EXPECT_EQ(quoted.rfind("/home/ddd", 0), 0u) << quoted;
  const std::string kept = file + " (";
  ASSERT_NE(quoted.find(kept), std::string::npos) << quoted;
  // The kept name's position plus its length is where the quoted path ends; taking away the
  // ellipsis's bytes gives the path bytes shown, which must fit QUOTE_LIMIT and, with the count,
  // make up the whole path.
  const size_t shown = quoted.find(kept) + file.size() - std::string("\u2026").size();
  EXPECT_LE(shown, n);
  // The tail after the ellipsis starts inside the run of d's, so more than the file name is kept
  // at the end.
  EXPECT_NE(quoted.find("\u2026d"), std::string::npos) << quoted;
  // Every byte is either shown or counted.
  const size_t counted = std::stoul(quoted.substr(quoted.rfind('(') + 1));
  EXPECT_EQ(shown + counted, deep.size()) << quoted;
  EXPECT_EQ(quoted.substr(quoted.rfind('(')), "(" + std::to_string(counted) + " bytes left out)");

  // Short paths are quoted whole; escapes and characters are never cut in two.
  EXPECT_EQ(StringTools::quotePath("/home/p/x.sol"), "/home/p/x.sol");
  // Each lone 0xC3 byte is not UTF-8 and becomes a four-byte \xC3 escape; the cut must fall
  // between escapes while the valid "ç" and the "\n" escape near the end stay whole.
  const std::string odd = std::string(200, '\xC3') + "\n\xC3\xA7.sol";
  const std::string oddQuoted = StringTools::quotePath(odd);
  EXPECT_NE(oddQuoted.find("\\n\xC3\xA7.sol ("), std::string::npos) << oddQuoted;
  EXPECT_NE(oddQuoted.find("\u2026\\xC3"), std::string::npos) << oddQuoted;
  // Huge paths cost no more than their quote.
  const std::string huge = std::string(8 << 20, 'h') + file;
  EXPECT_NE(StringTools::quotePath(huge).find(file + " ("), std::string::npos);
}

TEST_F(LanguageTables, UnknownCodeIsQuotedInTheMessage) {
  Language::load({{"en", "hello=hello"}});
  // Control bytes in the unknown code are escaped; a 1 MiB code is cut so the whole message stays
  // under 200 bytes.
  expectError([] { Language::set("x\x1B]0;y\x07"); }, "Unkwnown Language : x\\x1B]0;y\\x07");
  try {
    Language::set(std::string(1 << 20, 'z'));
    ADD_FAILURE() << "no error";
  } catch (const GameError& e) {
    EXPECT_LT(std::string(e.what()).size(), 200u);
    EXPECT_EQ(std::string(e.what()).rfind("Unkwnown Language : zzz", 0), 0u);
  }
}

TEST_F(LanguageTables, SetOfAnUnknownCodeKeepsTheCurrentLanguage) {
  Language::load({{"fr", "hello=bonjour"}, {"en", "hello=hello"}});
  Language::set("fr");
  // A failed set leaves "fr" current, so the lookup below still answers in French.
  expectError([] { Language::set("xx"); }, "Unkwnown Language : xx");
  EXPECT_EQ(Language::get("hello"), "bonjour");
}

TEST_F(LanguageTables, ListsCollectTheirItemsInOrder) {
  loadEn(
      "tips= 3, 1 ,x\n"
      "tips-1= first/line \n"
      "tips-3=third\n"
      "partial=2,x\n"
      "partial-2=only\n"
      "sentence= A whole/sentence \n"
      "ten=0123456789\n"
      "eleven=01234567890\n"
      "accents=éééééééééé\n");
  struct Case {
    std::string key;
    std::optional<Strings> items;
  };
  // By the cases, a value of up to ten characters is a comma list of item names, each trimmed and
  // looked up as key-name, unknown names dropped; "tips" gives item 3 then item 1. A longer value
  // is itself the one item, trimmed, '/' as a break. "accents" is ten characters in twenty bytes
  // and still counts as a list, so length is taken in characters.
  const Case cases[] = {
      {"tips", Strings{"third", "first\nline"}},
      {"partial", Strings{"only"}},
      {"sentence", Strings{"A whole\nsentence"}},
      {"ten", Strings{}},
      {"eleven", Strings{"01234567890"}},
      {"accents", Strings{}},
      {"missing", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Language::getArray(c.key), c.items) << c.key;
}

TEST_F(LanguageTables, RandomValuesComeFromTheList) {
  loadEn("l=a,b\nl-a=first\nl-b=second\nempty=x\n");
  for (int i = 0; i < 20; ++i) {
    auto v = Language::getRandomValue("l");
    ASSERT_TRUE(v);
    EXPECT_TRUE(*v == "first" || *v == "second") << *v;
  }
  EXPECT_EQ(Language::getRandomValue("missing"), std::nullopt);
  // "empty=x" is a list naming "x", and with no "empty-x" key it has no item to pick, so like a
  // missing key it gives nullopt.
  EXPECT_EQ(Language::getRandomValue("empty"), std::nullopt);
}

TEST_F(LanguageTables, FormatFillsNamedPlaceholders) {
  // Every occurrence of a named placeholder is filled, a name with no value stays as written, and
  // with no values at all the text is returned as it is.
  EXPECT_EQ(Language::format("::n:: of ::m::, ::n::!", Language::Values{{"n", "3"}}), "3 of ::m::, 3!");
  EXPECT_EQ(Language::format("::n::", std::nullopt), "::n::");
}

}  // namespace
