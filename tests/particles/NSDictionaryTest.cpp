/*
 * Exercises the property-list reader and the dictionary it returns. The tests cover how each value
 * element is converted, how keys pair with values, nesting, local-time dates, errors for malformed
 * text, a nesting-depth limit, a few less-used operations and the effect descriptions shipped with
 * the samples. read wraps a body in a plist element, and readDict also wraps key/value pairs in a
 * dict.
 */
#include <gtest/gtest.h>

#include "Samples.h"

#include <cmath>
#include <ctime>
#include <limits>

#include "GameError.h"
#include "NSDictionary.h"
#include "ParticleTestSupport.h"

namespace {

std::shared_ptr<NSDictionary> read(const std::string& body) {
  // The reader is handed document text here, not a path.
  return NSDictionary::dictionaryWithContentsFromFile("<plist version=\"1.0\">" + body + "</plist>");
}

std::shared_ptr<NSDictionary> readDict(const std::string& pairs) { return read("<dict>" + pairs + "</dict>"); }

struct ScalarCase {
  const char* element;
  NSValue expected;
};

TEST(NSDictionary, ReadsEachElementKind) {
  // Integers take their leading number, skip leading spaces and accept a 0x prefix, and they give
  // an absent value when there are no digits. Reals take their longest numeric prefix, so "-2.5e"
  // reads as -2.5 and ".25x" as 0.25, and 1e400 overflows to infinity. Data is kept as its raw
  // text, space included.
  const ScalarCase cases[] = {
      {"<string>x y</string>", NSValue(std::string("x y"))},
      {"<string/>", NSValue(std::string())},
      {"<integer>12abc</integer>", NSValue(12)},
      {"<integer>  -7</integer>", NSValue(-7)},
      {"<integer>0x1F</integer>", NSValue(31)},
      {"<integer>abc</integer>", NSValue()},
      {"<real>0.5e1</real>", NSValue(5.0)},
      {"<real> -2.5e</real>", NSValue(-2.5)},
      {"<real>.25x</real>", NSValue(0.25)},
      {"<real>7.</real>", NSValue(7.0)},
      {"<real>1e400</real>", NSValue(std::numeric_limits<double>::infinity())},
      {"<data>H4sI AAAA</data>", NSValue(NSData{"H4sI AAAA"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    auto dict = readDict(std::string("<key>k</key>") + c.element);
    // A key whose value fails to parse is still counted.
    ASSERT_EQ(dict->count(), 1) << "the key is stored even when its value is absent";
    EXPECT_TRUE(dict->valueForKey("k") == c.expected) << dict->valueForKey("k").toText();
  }
  // Text with no numeric prefix at all reads as NaN through toNumber.
  for (const char* text : {"x", "", "-", ".", "e5"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(std::isnan(readDict(std::string("<key>k</key><real>") + text + "</real>")->valueForKey("k").toNumber()));
  }
}

TEST(NSDictionary, ValuesConsumeTheirKeyAndBooleansLoseIt) {
  // Only a and c survive. The <true/> leaves b unstored, and with two keys in a row (d, e) the
  // string "lost" is stored under neither.
  auto dict = readDict(
      "<key>a</key><string>x</string><key>b</key><true/><key>c</key><integer>7</integer>"
      "<key>d</key><key>e</key><string>lost</string><key>c</key><integer>8</integer>");
  EXPECT_EQ(dict->allKeys(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(*dict->valueForKey("a").text(), "x");
  // c appears twice in the text but once in allKeys, holding the later value 8.
  EXPECT_TRUE(dict->valueForKey("c") == NSValue(8)) << "a key stored twice keeps the later value";
  EXPECT_TRUE(dict->valueForKey("b").isNull());
  EXPECT_TRUE(dict->valueForKey("missing").isNull());
}

TEST(NSDictionary, NestedContainersAndTheLastRootChildWins) {
  // An array holding key/value pairs is read as a map, just like a dict.
  auto nested = readDict("<key>outer</key><dict><key>inner</key><integer>3</integer></dict>"
                         "<key>list</key><array><key>p</key><string>q</string></array>");
  ASSERT_NE(nested->valueForKey("outer").map(), nullptr);
  EXPECT_TRUE(nested->valueForKey("outer").map()->at("inner") == NSValue(3));
  EXPECT_TRUE(nested->valueForKey("list").map()->at("p") == NSValue(std::string("q")));

  // A second top-level container replaces the first, so only b remains.
  auto replaced = read("<dict><key>a</key><string>1</string></dict><array><key>b</key><string>2</string></array>");
  EXPECT_EQ(replaced->allKeys(), (std::vector<std::string>{"b"}));
}

TEST(NSDictionary, DatesReadAsLocalTime) {
  // The trailing Z does not shift the fields: they are kept as written.
  auto dict = readDict("<key>full</key><date>2024-03-05T10:20:30Z</date><key>day</key><date>1999-12-31</date>");
  const NSDate* full = dict->valueForKey("full").date();
  ASSERT_NE(full, nullptr);
  EXPECT_EQ((std::vector<int>{full->year, full->month, full->day, full->hours, full->minutes, full->seconds}),
            (std::vector<int>{2024, 3, 5, 10, 20, 30}));
  std::tm tm{};
  // tm_year counts from 1900 (124 is 2024) and tm_mon from 0 (2 is March). With tm_isdst -1,
  // mktime decides daylight saving, so time is those fields read as local time.
  tm.tm_year = 124, tm.tm_mon = 2, tm.tm_mday = 5, tm.tm_hour = 10, tm.tm_min = 20, tm.tm_sec = 30, tm.tm_isdst = -1;
  EXPECT_EQ(full->time, double(std::mktime(&tm)));
  // A date without a time part gets hour 0.
  EXPECT_EQ(dict->valueForKey("day").date()->hours, 0);
}

TEST(NSDictionary, MalformedDocumentsThrowClearErrors) {
  struct Case {
    const char* text;
    const char* messageStart;
  };
  const Case cases[] = {
      {"not xml at all", "Invalid XML"},
      {"<plist><dict><key>a</key></plist>", "Invalid XML"},
      {"", "Invalid XML"},
      {"<plist><dict><key>d</key><date>2024-3-5</date></dict></plist>", "Invalid date format : 2024-3-5"},
      {"<plist><dict><key>d</key><date>2024-03-05T10:20</date></dict></plist>", "Invalid date format : 2024-03-05 10:20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      NSDictionary::dictionaryWithContentsFromFile(c.text);
      ADD_FAILURE() << "no error";
    } catch (const GameError& e) {
      // rfind(prefix, 0) == 0 checks that the message starts with the expected text. The last case
      // shows the reported date with its T written as a space.
      EXPECT_EQ(std::string(e.what()).rfind(c.messageStart, 0), 0u) << e.what();
    }
  }
}

TEST(NSDictionary, DeepNestingIsRefusedNotOverflowed) {
  std::string deep;
  // 200000 nested dicts must raise a GameError with this exact message rather than exhaust the
  // stack.
  for (int i = 0; i < 200000; ++i) deep += "<dict>";
  for (int i = 0; i < 200000; ++i) deep += "</dict>";
  try {
    NSDictionary::dictionaryWithContentsFromFile("<plist>" + deep + "</plist>");
    ADD_FAILURE() << "no error";
  } catch (const GameError& e) {
    EXPECT_STREQ(e.what(), "Invalid property list: containers nested too deep");
  }
  std::string nested = "<key>k</key><integer>1</integer>";
  // Each pass wraps the previous text under key k, so the outermost k holds a map 21 levels deep,
  // which must still read.
  for (int i = 0; i < 20; ++i) nested = "<key>k</key><dict>" + nested + "</dict>";
  EXPECT_NE(readDict(nested)->valueForKey("k").map(), nullptr) << "ordinary nesting still reads";
}

TEST(NSDictionary, RarelyUsedOperations) {
  auto dict = NSDictionary::dictionaryWithObjects({NSValue(1), NSValue(2.5)}, {"one", "two"});
  EXPECT_EQ(dict->getLength(), 2);
  EXPECT_EQ(NSDictionary::dictionaryWithDictionary(dict.get())->count(), 0);
  EXPECT_TRUE(NSDictionary::dictionaryWithObject(NSValue(4), "k")->objectForKey("k") == NSValue(4));
  EXPECT_TRUE(dict->isEqualToDictionary(dict.get()));
  EXPECT_FALSE(dict->isEqualToDictionary(NSDictionary::dictionary().get()));
  EXPECT_TRUE(dict->allKeysForObject(NSValue(1)).empty());
  // Keys that are absent are ignored; only "one" goes.
  dict->removeObjectsForKeys({"one", "absent"});
  EXPECT_EQ(dict->allKeys(), (std::vector<std::string>{"two"}));
  // After release the dictionary is empty, and lookups give null values.
  dict->release();
  EXPECT_EQ(dict->count(), 0);
  EXPECT_TRUE(dict->valueForKey("two").isNull());
}

TEST(NSDictionary, ReadsTheRealEffectDescriptions) {
  ORVANEL_NEEDS_SAMPLES();
  for (const auto& name : particle_test::fixturePlists()) {
    SCOPED_TRACE(name);
    auto dict = NSDictionary::dictionaryWithContentsFromFile(particle_test::fixturePlist(name));
    // Each shipped description must have at least 40 entries and a texture name.
    EXPECT_GE(dict->count(), 40);
    EXPECT_FALSE(dict->valueForKey("textureFileName").toText().empty());
  }
  auto comet = NSDictionary::dictionaryWithContentsFromFile(particle_test::fixturePlist("Comet"));
  // maxParticles is written as a real and blendFuncSource as an integer, and each is compared with
  // a value of that kind.
  EXPECT_TRUE(comet->valueForKey("maxParticles") == NSValue(1000.0));
  EXPECT_TRUE(comet->valueForKey("blendFuncSource") == NSValue(770));
  // The exact double that the text denotes must be kept.
  EXPECT_DOUBLE_EQ(comet->valueForKey("gravityy").toNumber(), 355.260009765625);
  EXPECT_EQ(comet->valueForKey("textureImageData").text()->rfind("H4sI", 0), 0u);
}

}  // namespace
