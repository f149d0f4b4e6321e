/*
 * Checks the game's Sound service against a RecordingMixer in virtual time: each test plays
 * through Sound, then reads back the paths, loops, volumes and pans the mixer was handed. Fades
 * and volume tweens move only when runFor advances the clock and updates Actuate, so timings come
 * in whole frames of 1/62 s. TearDown resets Sound and Actuate before uninstalling the mixer, so
 * no tween or banked sound carries into the next test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "RecordingMixer.h"
#include "Sound.h"
#include "platform/Actuate.h"
#include "platform/Clock.h"

using platform::Actuate;
using platform::Clock;

namespace {

class SoundService : public ::testing::Test {
protected:
  void SetUp() override {
    Clock::useVirtual();
    Actuate::reset();
    platform::Mixer::install(mixer);
    Sound::reset();
    Sound::init(0.1, 0.05);
  }
  void TearDown() override {
    Sound::reset();
    Actuate::reset();
    platform::Mixer::install(nullptr);
    Clock::useReal();
  }
  // Runs frames of 1/62 s for this much time.
  void runFor(double seconds) {
    // The loop runs on a floating sum, so it stops at the first whole frame count that reaches
    // seconds: 0.12 gives 8 frames, 0.129 s of clock.
    for (double t = 0; t < seconds; t += 1.0 / 62) {
      Clock::advance(1.0 / 62);
      Actuate::update();
    }
  }
  // Valid only once the test has played something, because plays starts empty.
  const RecordingMixer::Play& last() const { return mixer->plays.back(); }

  std::shared_ptr<RecordingMixer> mixer = std::make_shared<RecordingMixer>();
};

TEST_F(SoundService, VolumeOfAPlayFollowsTheGivenVolumeOrTheKindsVolume) {
  struct Case {
    const char* what;
    double volume;
    bool music;
    double expected;
    const char* path;
  };
  // A volume of -1 asks for the kind's volume. Any other value, 0 and 0.7 included, reaches the
  // mixer unchanged.
  const Case cases[] = {
      {"effect at the effect volume", -1, false, 0.05, "assets/sounds/menu.ogg"},
      {"music at the music volume", -1, true, 0.1, "assets/music/main.ogg"},
      {"0 counts as a given volume", 0, false, 0, "assets/sounds/menu.ogg"},
      {"a given volume beyond MAX", 0.7, false, 0.7, "assets/sounds/menu.ogg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(Sound::play(c.music ? "main" : "menu", c.volume, 0, c.music), nullptr);
    EXPECT_EQ(last().path, c.path);
    EXPECT_DOUBLE_EQ(last().volume, c.expected);
    EXPECT_DOUBLE_EQ(last().pan, 0);
    EXPECT_EQ(last().loops, 0);
  }
}

TEST_F(SoundService, NamedEffectsPlayTheirFilesAtTheEffectVolume) {
  const std::pair<void (*)(), const char*> effects[] = {
      {&Sound::flame, "flame"}, {&Sound::menu, "menu"},     {&Sound::showmask, "ShowMask"},
      {&Sound::haiku, "haiku"}, {&Sound::mean, "mean"},     {&Sound::start, "start"},
      {&Sound::flameup, "flameup"}, {&Sound::lose, "lose"},
  };
  for (const auto& [effect, file] : effects) {
    effect();
    EXPECT_EQ(last().path, std::string("assets/sounds/") + file + ".ogg");
    EXPECT_DOUBLE_EQ(last().volume, Sound::LOW);
  }
}

TEST_F(SoundService, ASoundIsTakenFromTheBankOnceLoaded) {
  Sound::menu();
  ASSERT_EQ(Sound::soundBank.count("assets/sounds/menu.ogg"), 1u);
  // The banked entry is swapped for one whose clip path is "banked", so the second menu() shows a
  // lookup in the bank rather than a fresh load.
  Sound::soundBank["assets/sounds/menu.ogg"] =
      std::make_shared<platform::Sound>(std::make_shared<RecordingMixer::Clip>("banked"));
  Sound::menu();
  EXPECT_EQ(last().path, "banked");
}

TEST_F(SoundService, SoundsOutsideTheCatalogueFailWithoutLoading) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(Sound::play("no_such_effect"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Cannot load assets/sounds/no_such_effect.ogg\nSOUND assets/sounds/no_such_effect.oggFAILED TO PLAY\n");
  // Nothing reached the mixer: the unknown name fails before any load is tried.
  EXPECT_TRUE(mixer->loads.empty());
}

TEST_F(SoundService, WhileMutedNothingLoadsPlaysOrFades) {
  Sound::init(0.1, 0.05, true);
  EXPECT_EQ(Sound::play("menu"), nullptr);
  Sound::playTheme("main");
  EXPECT_FALSE(Sound::isPlayinTheme());
  Sound::fadeInTheme();
  Sound::fadeOutTheme(true);
  Sound::up();
  // 3.5 s outlasts the default fade-in, so anything deferred would have had time to load or play.
  runFor(3.5);
  EXPECT_TRUE(mixer->loads.empty());
  EXPECT_TRUE(mixer->plays.empty());
}

TEST_F(SoundService, AFailedSoundWritesTwoTraceLinesAndGivesNoChannel) {
  // load throws for this path, which gives the two trace lines; the failed sound is then left out
  // of the bank.
  mixer->failing.insert("assets/music/end_of_war.ogg");
  testing::internal::CaptureStdout();
  Sound::playTheme("end_of_war");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Cannot load assets/music/end_of_war.ogg\nSOUND assets/music/end_of_war.oggFAILED TO PLAY\n");
  EXPECT_FALSE(Sound::isPlayinTheme());
  EXPECT_EQ(Sound::soundBank.count("assets/music/end_of_war.ogg"), 0u);
}

TEST_F(SoundService, PlayThemeLoopsMusicWithoutEndAndCapsItsVolume) {
  // 0.5 is capped to 0.25, the same top the volume keys stop at. With no volume given, the theme
  // takes the music volume, 0.1.
  Sound::playTheme("main", 0.5);
  EXPECT_TRUE(Sound::isPlayinTheme());
  EXPECT_EQ(last().path, "assets/music/main.ogg");
  EXPECT_EQ(last().loops, -1);
  EXPECT_DOUBLE_EQ(last().volume, 0.25);

  Sound::playTheme("main");
  EXPECT_DOUBLE_EQ(last().volume, 0.1);
}

TEST_F(SoundService, VolumeKeysStepBothVolumesWithinZeroAndMax) {
  struct Case {
    double from;
    void (*key)();
    double expected;
  };
  // Keys step by 0.01 and clamp: 0.245 + 0.01 = 0.255 stops at 0.25, and 0.005 - 0.01 stops at 0.
  const Case cases[] = {{0.245, &Sound::up, 0.25}, {0.1, &Sound::up, 0.11}, {0.005, &Sound::down, 0},
                        {0.1, &Sound::down, 0.09}};
  for (const auto& c : cases) {
    Sound::init(c.from, c.from);
    c.key();
    EXPECT_DOUBLE_EQ(Sound::currentMusicVolume, c.expected) << c.from;
    EXPECT_DOUBLE_EQ(Sound::currentSoundVolume, c.expected) << c.from;
  }
}

TEST_F(SoundService, TheThemeFollowsTheVolumeKeysWithinATenthOfASecond) {
  Sound::playTheme("main");
  Sound::up();
  // 0.12 s is 8 frames, and the theme is expected at 0.11 by then; two downs then give 0.11 - 0.02
  // = 0.09.
  runFor(0.12);
  EXPECT_DOUBLE_EQ(last().volume, 0.11);
  Sound::down();
  Sound::down();
  runFor(0.12);
  EXPECT_DOUBLE_EQ(last().volume, 0.09);
  EXPECT_DOUBLE_EQ(last().pan, 0.5);
  EXPECT_TRUE(Sound::isPlayinTheme());
}

TEST_F(SoundService, FadeInWaitsForItsDelayThenReachesTheMusicVolumeAndMovesThePan) {
  Sound::playTheme("main", 0);
  Sound::fadeInTheme();
  // Through 0.9 s nothing has moved. By 2.1 s the volume lies between 0 and 0.1, and by 3.1 s it
  // is at 0.1 with pan 0.5.
  runFor(0.9);
  EXPECT_DOUBLE_EQ(last().volume, 0);
  EXPECT_DOUBLE_EQ(last().pan, 0);
  runFor(1.2);
  EXPECT_GT(last().volume, 0);
  EXPECT_LT(last().volume, 0.1);
  runFor(1.0);
  EXPECT_DOUBLE_EQ(last().volume, 0.1);
  EXPECT_DOUBLE_EQ(last().pan, 0.5);
}

TEST_F(SoundService, FadeOutWithoutRemoveKeepsTheThemeCurrentAndPlaying) {
  Sound::playTheme("main");
  // Going by the expectations, over 1 s the volume goes to 0.02 and the pan to -0.5, and with
  // remove false the theme stays current.
  Sound::fadeOutTheme(false, 1, -0.5, 0.02);
  runFor(1.1);
  EXPECT_TRUE(Sound::isPlayinTheme());
  EXPECT_TRUE(last().playing);
  EXPECT_DOUBLE_EQ(last().volume, 0.02);
  EXPECT_DOUBLE_EQ(last().pan, -0.5);

  Sound::fadeTheme(0.07, 0.5);
  runFor(0.6);
  EXPECT_DOUBLE_EQ(last().volume, 0.07);
  EXPECT_DOUBLE_EQ(last().pan, 0.5);
}

TEST_F(SoundService, AThemeLetGoPlaysOnThroughItsFadeAndThenStops) {
  Sound::playTheme("main");
  // Letting go takes the theme out of isPlayinTheme at once, while its voice plays through the 0.5
  // s fade and is stopped after it.
  Sound::fadeOutTheme(true, 0.5);
  EXPECT_FALSE(Sound::isPlayinTheme());
  runFor(0.25);
  EXPECT_TRUE(last().playing);
  EXPECT_GT(last().volume, 0);
  runFor(0.3);
  EXPECT_DOUBLE_EQ(last().volume, 0);
  EXPECT_FALSE(last().playing);
}

TEST_F(SoundService, AReplacedThemeFadesOutUnderTheNewFadeInAndThenStops) {
  Sound::playTheme("space_kanun", 0);
  Sound::fadeInTheme();
  runFor(3.1);
  Sound::playTheme("space_kanun", 0);
  Sound::fadeInTheme(1, 0, 0.5);
  // Playing the same name again opens a second voice rather than reusing the first: plays[0] is
  // the old theme and plays[1] the new.
  ASSERT_EQ(mixer->plays.size(), 2u);
  // These references into plays hold only while the vector does not grow, and no further play
  // follows in this test.
  const auto& old = mixer->plays[0];
  const auto& fresh = mixer->plays[1];

  // At 0.4 s neither voice has moved, so the old theme's fade-out waits along with the new
  // fade-in.
  runFor(0.4);
  EXPECT_DOUBLE_EQ(old.volume, 0.1);
  EXPECT_DOUBLE_EQ(fresh.volume, 0);
  runFor(0.6);
  EXPECT_TRUE(old.playing);
  EXPECT_LT(old.volume, 0.1);
  EXPECT_GT(fresh.volume, 0);
  runFor(0.6);
  EXPECT_FALSE(old.playing);
  EXPECT_TRUE(fresh.playing);
  EXPECT_DOUBLE_EQ(fresh.volume, 0.1);
  EXPECT_EQ(mixer->running().size(), 1u);
}

TEST_F(SoundService, RemoveThemeForgetsWithoutStopping) {
  Sound::playTheme("main");
  Sound::removeTheme();
  // With the theme forgotten, this fade-out finds no current theme, so the voice plays on at 0.1.
  Sound::fadeOutTheme(true, 0.1);
  runFor(0.5);
  EXPECT_FALSE(Sound::isPlayinTheme());
  EXPECT_TRUE(last().playing);
  EXPECT_DOUBLE_EQ(last().volume, 0.1);
}

}  // namespace
