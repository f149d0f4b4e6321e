// The loose-asset catalogue: kinds by id, lookups of catalogued files, and ids
// outside the catalogue that are never opened.
#include <gtest/gtest.h>

#include "Samples.h"

#include "Assets.h"
#include "PackTestSupport.h"

using packs_test::readFile;
using packs_test::ScopedWorkDir;
using packs_test::writeFile;

namespace {

TEST(AssetsTest, KindsFollowFolderAndExtension) {
  struct Case {
    std::string id;
    std::optional<std::string> kind;
  };
  // Kinds depend on folder and extension. Ids outside the catalogue give none, even a lang file or
  // a sound spelled in lower case.
  for (const Case& c : std::vector<Case>{
           {"assets/sprites_misc.sfk", "binary"},
           {"assets/sounds/ShowMask.ogg", "sound"},
           {"assets/music/angelos_lament.ogg", "music"},
           {"assets/particles/BoilingFoam.png", "image"},
           {"assets/fonts/chapter_1.png", "image"},
           {"assets/fonts/ubuntu_big.fnt", "binary"},
           {"assets/lang/README.txt", "text"},
           {"assets/lang/de.lang", "binary"},
           {"icon.png", std::nullopt},
           {"assets/lang/es.lang", std::nullopt},
           {"assets/sounds/showmask.ogg", std::nullopt},
       }) {
    EXPECT_EQ(Assets::kindOf(c.id), c.kind) << c.id;
  }
}

TEST(AssetsTest, LookupsOpenOnlyCataloguedFilesOfTheirKind) {
  ORVANEL_NEEDS_SAMPLES();
  ScopedWorkDir dir;
  const std::string png = readFile(ORVANEL_FIXTURES_DIR "/bmfont/flixel-ucdm/ucdm_font.png");
  // es.lang and icon.png exist on disk, but being outside the catalogue they are never opened, so
  // their lookups give nothing.
  writeFile("assets/lang/en.lang", "title=Orvanel\n");
  writeFile("assets/lang/es.lang", "title=Orvanel\n");
  writeFile("assets/fonts/tip_0.png", png);
  writeFile("icon.png", png);

  EXPECT_EQ(Assets::getBytes("assets/lang/en.lang"), "title=Orvanel\n");
  EXPECT_EQ(Assets::getText("assets/lang/en.lang"), "title=Orvanel\n");
  EXPECT_EQ(Assets::getBytes("assets/lang/es.lang"), std::nullopt);
  EXPECT_EQ(Assets::getBytes("assets/lang/fr.lang"), std::nullopt) << "missing on disk";

  // The second lookup returns the same picture, and a catalogued id of another kind gives no
  // image.
  auto image = Assets::getBitmapData("assets/fonts/tip_0.png");
  ASSERT_TRUE(image);
  EXPECT_EQ(Assets::getBitmapData("assets/fonts/tip_0.png"), image) << "decoded once";
  EXPECT_EQ(Assets::getBitmapData("icon.png"), nullptr);
  EXPECT_EQ(Assets::getBitmapData("assets/lang/en.lang"), nullptr);
  EXPECT_EQ(Assets::getBitmapData("assets/fonts/info_0.png"), nullptr) << "missing on disk";

  // getSound refuses a lang file and gives nothing for a catalogued sound missing from disk.
  EXPECT_EQ(Assets::getSound("assets/lang/en.lang"), nullptr);
  EXPECT_EQ(Assets::getSound("assets/sounds/menu.ogg"), nullptr) << "missing on disk";
}

}  // namespace
