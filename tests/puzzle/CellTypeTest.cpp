/*
 * Checks the two-way mappings between cell codes, kinds, icon names and gallery keys. Each code
 * parsed by Com::getTypeFromString must give back its index, icon, key and code. Colour and
 * teleport kinds carry a parameter, written into keys as "2:name" and "3:number"; other kinds use
 * their bare number. Blank codes parse to nothing, and codes of other shapes fall into colour or
 * teleport, as traced below.
 */
#include "CellType.h"
#include "GameError.h"

#include <gtest/gtest.h>

TEST(CellType, CodesGiveKindsIconsAndGalleryKeys) {
  struct Case {
    const char* code;
    CellType::Index index;
    const char* icon;
    const char* key;
  };
  const Case cases[] = {
      {"SS", CellType::START, "start", "0"},          {"NN", CellType::NEUTRAL, "neutral", "1"},
      {"BB", CellType::BROKEN, "broken", "4"},        {"WW", CellType::WEIRD, "weird", "5"},
      {"BT", CellType::BACKTOSTART, "backtostart", "6"}, {"IR", CellType::IRON, "iron", "7"},
      {"XX", CellType::RAINBOW, "rainbow", "8"},      {"EJ", CellType::EJECT, "eject", "9"},
      {"RO", CellType::ROTATE, "rotate", "10"},       {"AZ", CellType::SHADOW, "shadow", "11"},
      {"MT", CellType::MADTELEPORT, "madteleport", "12"}, {"AU", CellType::AUTO, "auto", "13"},
      {"MM", CellType::MEAN, "mean", "14"},           {"PP", CellType::PAUSE, "pause", "15"},
      {"TT4", CellType::TELEPORT, "teleport", "3:4"}, {"red", CellType::COLOR, "red", "2:red"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    std::optional<CellType> type = Com::getTypeFromString(c.code);
    ASSERT_TRUE(type);
    EXPECT_EQ(type->index(), c.index);
    EXPECT_EQ(Com::getTypeIcon(*type), c.icon);
    EXPECT_EQ(Com::maskToString(*type), c.key);
    // Reading the key back must give the same kind and parameter, not only the same index.
    EXPECT_TRUE(Com::maskFromString(c.key).sameAs(*type));
    EXPECT_EQ(Com::getTypeCode(*type), c.code);
  }
}

TEST(CellType, UnusualCodes) {
  EXPECT_FALSE(Com::getTypeFromString(""));
  EXPECT_FALSE(Com::getTypeFromString(" \t\r"));
  // Untrimmed, a start code with a blank is a three-letter colour; case matters.
  EXPECT_TRUE(Com::getTypeFromString("SS ")->sameAs(CellType::color("SS ")));
  EXPECT_TRUE(Com::getTypeFromString("ss")->sameAs(CellType::color("ss")));
  EXPECT_TRUE(Com::getTypeFromString("AZx")->sameAs(CellType::color("AZx")));
  // "TT" followed by no digits or by letters parses as teleport 0; "TT7" gives 7.
  EXPECT_TRUE(Com::getTypeFromString("TT")->sameAs(CellType::teleport(0)));
  EXPECT_TRUE(Com::getTypeFromString("TTab")->sameAs(CellType::teleport(0)));
  EXPECT_TRUE(Com::getTypeFromString("TT7")->sameAs(CellType::teleport(7)));
  // Kinds compare by index; the parameter only matters to sameAs.
  EXPECT_TRUE(CellType::color("red") == CellType::COLOR);
  EXPECT_FALSE(CellType::color("red").sameAs(CellType::color("Red")));
}

TEST(CellType, GalleryKeysBackToKinds) {
  EXPECT_TRUE(Com::maskFromString("14").sameAs(CellType::MEAN));
  EXPECT_TRUE(Com::maskFromString("3:").sameAs(CellType::teleport(0)));
  // A colour name with ":" loses everything from its first ":" on.
  CellType odd = CellType::color("blue:green");
  // The key is "2:blue:green"; reading stops at the second ":", giving colour "blue".
  EXPECT_TRUE(Com::maskFromString(Com::maskToString(odd)).sameAs(CellType::color("blue")));
  // Each key is rejected with GameError: 16 and -1 as bare numbers, 2 and 3 without their ":"
  // parameter, "7:x" and "x:1".
  for (const char* bad : {"16", "-1", "2", "3", "7:x", "x:1"}) {
    EXPECT_THROW(Com::maskFromString(bad), GameError) << bad;
  }
}
