// Losing the audio device while the game runs (a headset unplugged): play goes on in
// silence, and when SDL offers a device again the music that loops comes back on it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Harness.h"
#include "platform/Mixer.h"
#include "platform/Sound.h"
#include "PlayedOut.h"

using platform::Mixer;
using testing_support::Harness;

namespace {

const std::string kBeep = ORVANEL_SOURCE_DIR "/tests/sound/data/beep.ogg";

class AudioDevice : public ::testing::Test {
protected:
  void SetUp() override { Mixer::install(nullptr); }
  void TearDown() override { Mixer::install(nullptr); }
  Harness h{320, 200};
};

TEST_F(AudioDevice, LostThenOfferedAgainBringsBackTheEndlessSounds) {
  auto sound = platform::Sound::fromFile(kBeep);
  auto theme = sound->play(-1, {0.3, 0.5});
  auto effect = sound->play(0, {1});
  ASSERT_NE(theme, nullptr);
  ASSERT_NE(effect, nullptr);

  h.audioDeviceRemoved();
  h.step();
  EXPECT_EQ(sound->play(0, {1}), nullptr) << "nothing starts without a device";
  theme->setSoundTransform({0.2, 0.5});  // the volume keys still work

  h.audioDeviceAdded();
  h.step();
  EXPECT_TRUE(theme->playing()) << "the looping theme resumes on the new device";
  EXPECT_FALSE(effect->playing()) << "a one-off effect cut by the loss is not replayed";
  EXPECT_DOUBLE_EQ(theme->soundTransform().volume, 0.2);
  auto next = sound->play(0, {1});
  ASSERT_NE(next, nullptr) << "sounds play again";
  EXPECT_TRUE(next->playing());

  h.audioDeviceAdded();  // another device while ours works: nothing changes
  h.step();
  EXPECT_TRUE(theme->playing());
  theme->stop();
  EXPECT_FALSE(theme->playing());
}

TEST_F(AudioDevice, AStoppedLoopStaysStoppedWhenTheDeviceComesBack) {
  auto sound = platform::Sound::fromFile(kBeep);
  auto loop = sound->play(-1, {0.3});
  ASSERT_NE(loop, nullptr);
  h.audioDeviceRemoved();
  h.step();
  loop->stop();
  h.audioDeviceAdded();
  h.step();
  EXPECT_FALSE(loop->playing());
  sound.reset();  // the clip goes while nothing plays it
  h.audioDeviceRemoved();
  h.audioDeviceAdded();
  h.step();
}

}  // namespace

namespace {

// A streamed theme keeps being decoded onto its voice after the device comes back:
// one played a few times still ends by itself (a voice left looping its silence
// would never end), one that loops plays on at the volume set meanwhile.
TEST_F(AudioDevice, StreamedThemesPlayOnWhenTheDeviceComesBack) {
  auto music = platform::Sound::streamFromFile(kBeep);
  auto looped = music->play(-1, {0.3, -0.5});
  auto thrice = music->play(2, {1});
  auto stopped = music->play(-1, {1});
  ASSERT_NE(looped, nullptr);
  ASSERT_NE(thrice, nullptr);
  ASSERT_NE(stopped, nullptr);

  h.audioDeviceRemoved();
  h.step();
  EXPECT_EQ(music->play(-1, {1}), nullptr) << "no theme starts without a device";
  looped->setSoundTransform({0.2, -0.5});
  stopped->stop();

  h.audioDeviceAdded();
  h.step();
  EXPECT_TRUE(looped->playing());
  EXPECT_TRUE(thrice->playing());
  EXPECT_FALSE(stopped->playing());
  EXPECT_DOUBLE_EQ(looped->soundTransform().volume, 0.2);
  EXPECT_TRUE(sound_test::playedOut(thrice)) << "the theme played out on the new device";
  EXPECT_TRUE(looped->playing());
  auto next = music->play(0, {1});
  ASSERT_NE(next, nullptr) << "themes start again";
  EXPECT_TRUE(next->playing());
  looped->stop();
  EXPECT_FALSE(looped->playing());
}

}  // namespace
