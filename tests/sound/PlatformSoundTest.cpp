#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "Sound.h"
#include "platform/Actuate.h"
#include "platform/Clock.h"
#include "platform/Mixer.h"
#include "platform/Sound.h"
#include "PlayedOut.h"

using platform::Actuate;
using platform::Clock;
using platform::Mixer;

namespace {

const std::string kBeep = ORVANEL_SOURCE_DIR "/tests/sound/data/beep.ogg";

// The SDL_mixer back end on SDL's dummy audio driver: a device that plays into nothing.
class SdlSound : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Mixer::install(nullptr);
  }
  void TearDown() override { Mixer::install(nullptr); }
};

TEST_F(SdlSound, SeveralChannelsPlayAtOnceAndTakeTheirTransforms) {
  auto sound = platform::Sound::fromFile(kBeep);
  auto a = sound->play(-1, {0.2, -1});
  auto b = sound->play(-1, {0.8});
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(a->playing());
  EXPECT_TRUE(b->playing());

  a->setSoundTransform({0.5, 1});
  EXPECT_DOUBLE_EQ(a->soundTransform().volume, 0.5);
  EXPECT_DOUBLE_EQ(a->soundTransform().pan, 1);

  a->stop();
  EXPECT_FALSE(a->playing());
  EXPECT_TRUE(b->playing());
  b->stop();
}

TEST_F(SdlSound, AChannelThatPlayedOutLeavesItsVoiceToTheNextSound) {
  auto sound = platform::Sound::fromFile(kBeep);
  auto once = sound->play(0, {1});
  ASSERT_NE(once, nullptr);
  ASSERT_TRUE(sound_test::playedOut(once));

  auto next = sound->play(-1, {0.3});
  ASSERT_NE(next, nullptr);
  once->stop();
  once->setSoundTransform({1, -1});
  EXPECT_TRUE(next->playing());
  next->stop();
}

TEST_F(SdlSound, AChannelIsTweenedThroughItsTransform) {
  Clock::useVirtual();
  auto channel = platform::Sound::fromFile(kBeep)->play(-1, {0});
  ASSERT_NE(channel, nullptr);
  Actuate::transform(channel, 1).sound(0.6, 0.5).delay(0.5);
  Clock::advance(0.5);
  Actuate::update();
  EXPECT_DOUBLE_EQ(channel->soundTransform().volume, 0);
  Clock::advance(1.0);
  Actuate::update();
  EXPECT_DOUBLE_EQ(channel->soundTransform().volume, 0.6);
  EXPECT_DOUBLE_EQ(channel->soundTransform().pan, 0.5);
  channel->stop();
  Actuate::reset();
  Clock::useReal();
}

TEST_F(SdlSound, UnreadableFilesThrow) {
  for (const std::string path : {std::string("no/such/file.ogg"), std::string(ORVANEL_SOURCE_DIR "/CMakeLists.txt")}) {
    EXPECT_THROW(platform::Sound::fromFile(path), std::runtime_error) << path;
  }
}

// Runs in a fresh process: once a device is open in this one, SDL keeps its audio
// subsystem up and a new mixer would find it.
TEST(SoundWithoutDevice, RunsSilently) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        Mixer::install(nullptr);
        auto sound = platform::Sound::fromFile(kBeep);
        bool silent = sound && !sound->play(-1, {1});
        bool missingThrows = false;
        try {
          platform::Sound::fromFile("no/such/file.ogg");
        } catch (const std::runtime_error&) {
          missingThrows = true;
        }
        std::exit(silent && missingThrows ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
}  // namespace

namespace {

// The shipped effects and themes through the game's sound service on the dummy device.
TEST_F(SdlSound, TheShippedSoundsPlayAndAThemeFades) {
  Clock::useVirtual();
  Sound::reset();
  Sound::init(0.1, 0.05);
  for (auto effect : {&Sound::flame, &Sound::menu, &Sound::showmask, &Sound::haiku, &Sound::mean, &Sound::start,
                      &Sound::flameup, &Sound::lose})
    effect();
  EXPECT_EQ(Sound::soundBank.size(), 8u);

  Sound::playTheme("space_kanun", 0);
  ASSERT_TRUE(Sound::isPlayinTheme());
  auto theme = Sound::currentTheme;
  Sound::fadeInTheme();
  for (int i = 0; i < 4 * 62; ++i) {
    Clock::advance(1.0 / 62);
    Actuate::update();
  }
  EXPECT_DOUBLE_EQ(theme->soundTransform().volume, 0.1);
  EXPECT_TRUE(theme->playing());

  Sound::fadeOutTheme(true, 0.5);
  for (int i = 0; i < 62; ++i) {
    Clock::advance(1.0 / 62);
    Actuate::update();
  }
  EXPECT_FALSE(theme->playing());

  Sound::reset();
  Actuate::reset();
  Clock::useReal();
}

}  // namespace

namespace {

// Music is decoded as it plays. Two streamed themes play at once on the real device
// (the game cross-fades them); a stream played once ends by itself and frees its
// voice, one that loops plays on past its length.
TEST_F(SdlSound, StreamedThemesPlayTogetherAndEndLikeClips) {
  auto theme = platform::Sound::streamFromFile(kBeep);
  auto looped = theme->play(-1, {0.5, -0.5});
  auto once = theme->play(0, {1});
  ASSERT_NE(looped, nullptr);
  ASSERT_NE(once, nullptr);
  EXPECT_TRUE(looped->playing());
  EXPECT_TRUE(once->playing());
  looped->setSoundTransform({0.2, 0.5});
  EXPECT_TRUE(sound_test::playedOut(once)) << "a stream played once ends";
  EXPECT_TRUE(looped->playing()) << "a looping stream goes on";
  auto clip = platform::Sound::fromFile(kBeep);
  auto next = clip->play(-1, {0.3});
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->playing());
  looped->stop();
  EXPECT_FALSE(looped->playing());
  next->stop();

  EXPECT_THROW(platform::Sound::streamFromFile(ORVANEL_SOURCE_DIR "/CMakeLists.txt"), std::runtime_error);
  EXPECT_THROW(platform::Sound::streamFromFile("no/such/theme.ogg"), std::runtime_error);
}

// The service's cross-fade with streamed themes: the new theme plays while the old
// one fades away and then stops.
TEST_F(SdlSound, StreamedThemesCrossFade) {
  Clock::useVirtual();
  Sound::reset();
  Sound::init(0.4, 0.1);
  Sound::playTheme("main", 0);
  auto first = Sound::currentTheme;
  ASSERT_NE(first, nullptr);
  Sound::fadeInTheme();
  for (int i = 0; i < 4 * 62; ++i) {
    Clock::advance(1.0 / 62);
    Actuate::update();
  }
  EXPECT_DOUBLE_EQ(first->soundTransform().volume, 0.4);
  Sound::playTheme("space_kanun", 0);
  auto second = Sound::currentTheme;
  ASSERT_NE(second, nullptr);
  Sound::fadeInTheme(2, 0.5, 0);
  bool bothPlayed = false;
  for (int i = 0; i < 4 * 62; ++i) {
    Clock::advance(1.0 / 62);
    Actuate::update();
    if (i == 62) bothPlayed = first->playing() && second->playing();
  }
  EXPECT_TRUE(bothPlayed) << "the two themes overlap while they cross";
  EXPECT_FALSE(first->playing());
  EXPECT_TRUE(second->playing());
  EXPECT_DOUBLE_EQ(second->soundTransform().volume, 0.4);
  Sound::reset();
  Actuate::reset();
  Clock::useReal();
}

}  // namespace
