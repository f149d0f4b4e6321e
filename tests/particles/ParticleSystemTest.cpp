/*
 * Tests the catalogue of effect entries that ParticleSystem::load reads from XML text and
 * ParticleSystem::get looks up. It covers which entries are kept, how file names and numeric
 * attributes get their defaults, the lookup driven by App::HD and what a failed load leaves. The
 * fixture resets the static App::HD after each test.
 */
#include <gtest/gtest.h>

#include "App.h"
#include "GameError.h"
#include "ParticleSystem.h"

namespace {

class ParticleSystemTest : public ::testing::Test {
protected:
  void TearDown() override { App::HD = false; }
};

TEST_F(ParticleSystemTest, ReadsEntriesWithDefaultsAndLenientNumbers) {
  // Element names do not matter, and entries without a key (fire, orphan) are skipped, leaving
  // three: smoke, the empty key and dup. Numbers are read leniently: " 7px" gives 7, "0x10" gives
  // 16, and "abc" leaves the value unset.
  ParticleSystem::load(R"(<systems>
      <fire y="-12" activeY="0x10" x="abc"/>
      <effect key="smoke" file="smoke_big.plist" y="abc" activeX=" 7px">ignored text<child/></effect>
      <effect file="orphan.plist"/>
      <effect key="" />
      <effect key="dup" y="1"/>
      <effect key="dup" y="2"/>
    </systems>)");
  auto smoke = ParticleSystem::get("smoke");
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(smoke->file, "smoke_big.plist");
  EXPECT_EQ(smoke->y, std::nullopt);
  EXPECT_EQ(smoke->activeX, 7);
  EXPECT_EQ(smoke->activeY, std::nullopt);

  EXPECT_EQ(ParticleSystem::get("fire"), nullptr) << "an entry without a key attribute is skipped";
  EXPECT_EQ(ParticleSystem::systems->size(), 3u);
  // Without a file attribute the name is the key plus ".plist", so the empty key gives ".plist".
  EXPECT_EQ(ParticleSystem::get("")->file, ".plist");
  EXPECT_EQ(ParticleSystem::get("dup")->y, 2) << "the later entry wins";

  // The second argument replaces the default extension, so fire becomes "fire.xml".
  ParticleSystem::load(R"(<s><e key="fire" y="-12" activeY="0x10"/></s>)", "xml");
  auto fire = ParticleSystem::get("fire");
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->file, "fire.xml");
  EXPECT_EQ(fire->y, -12);
  EXPECT_EQ(fire->activeY, 16);
  EXPECT_EQ(ParticleSystem::get("smoke"), nullptr) << "a second load replaces the whole catalogue";
  // The smoke record from the first load is still usable after the catalogue is replaced.
  EXPECT_NE(smoke->file, "") << "records handed out earlier stay valid";
}

TEST_F(ParticleSystemTest, HighResolutionFindsOnlyPrefixedEntries) {
  ParticleSystem::load(R"(<s><e key="fire"/><e key="HD_fire" file="big.plist"/><e key="ice"/></s>)");
  // With HD on, get("fire") returns the "HD_fire" entry, and a key with no HD_ twin gives nullptr.
  App::HD = true;
  EXPECT_EQ(ParticleSystem::get("fire")->file, "big.plist");
  EXPECT_EQ(ParticleSystem::get("ice"), nullptr);
  App::HD = false;
  EXPECT_EQ(ParticleSystem::get("fire")->file, "fire.plist");
}

TEST_F(ParticleSystemTest, MalformedTextThrowsAndLeavesAnEmptyCatalogue) {
  ParticleSystem::load(R"(<s><e key="fire"/></s>)");
  // The failed load throws and leaves a non-null but empty catalogue, so the earlier fire entry is
  // gone too.
  EXPECT_THROW(ParticleSystem::load("<s><e key='fire'></s>"), GameError);
  ASSERT_NE(ParticleSystem::systems, nullptr);
  EXPECT_TRUE(ParticleSystem::systems->empty());
  EXPECT_EQ(ParticleSystem::get("fire"), nullptr);
}

}  // namespace
