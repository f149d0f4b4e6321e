// A run recorded as an input log (seed, inputs by frame, restarts) and played back
// from the file: the title, its options and the credits end in exactly the same
// place, with the same save file and the same picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <typeinfo>
#include <vector>

#include "App.h"
#include "AppStateChooseLanguage.h"
#include "AppStateCredits.h"
#include "AppStateTitle.h"
#include "GameHarness.h"
#include "Harness.h"
#include "InputLog.h"
#include "ASMacros.h"
#include "Joystick.h"
#include "Language.h"
#include "RandomSource.h"
#include "Save.h"
#include "SharedObject.h"
#include "platform/Events.h"

using testing_support::GameHarness;
using testing_support::InputLog;
namespace Keys = platform::KeyCode;

namespace {

// Where a run ended.
struct Outcome {
  std::string screen;
  std::string save;
  std::vector<uint32_t> frame;
};

Outcome outcome(GameHarness& g) {
  Outcome o;
  o.screen = App::instance && App::instance->state ? typeid(*App::instance->state).name() : "none";
  Save::awaitFileWork();
  o.save = SharedObject::restore(Save::name).value_or("");
  o.frame = g.h().pixels();
  return o;
}

// A first start through the language chooser with the gamepad, the options with the
// keyboard (and the frame rate dropping for a while), then a second start on the same
// save into the credits and back.
void play(GameHarness& g) {
  g.start(20261214);
  auto& h = g.h();
  ASSERT_TRUE(g.runUntilAt<AppStateChooseLanguage>(60));
  h.runFor(1.5);
  h.stick(0.2, 0.95);
  h.runFor(0.3);
  h.stick(0, 0);
  h.runFor(0.3);
  h.button(Joystick::XBOX_A);
  ASSERT_TRUE(g.runUntilAt<AppStateTitle>(10));
  h.runFor(45);  // the whole first intro
  h.keyPress(Keys::DOWN);
  h.runFor(0.3, 30);
  h.keyPress(Keys::ENTER);  // options
  h.runFor(2, 30);
  h.keyPress(Keys::ENTER);  // difficulty
  h.runFor(2);
  h.keyPress(Keys::ENTER);  // easy
  h.runFor(2);

  g.stop();
  g.start(77);
  auto& h2 = g.h();
  ASSERT_TRUE(g.runUntilAt<AppStateTitle>(60));
  h2.keyPress(Keys::ENTER);  // the intro was seen: on to the menu
  h2.runFor(15);
  for (int key : {Keys::DOWN, Keys::DOWN, Keys::ENTER}) {
    h2.keyPress(key);
    h2.runFor(0.3);
  }
  ASSERT_TRUE(g.runUntilAt<AppStateCredits>(5)) << typeid(*App::instance->state).name() << " " << SharedObject::restore(Save::name).value_or("");
  h2.runFor(4.2);
  h2.button(Joystick::XBOX_B);
  ASSERT_TRUE(g.runUntilAt<AppStateTitle>(5));
  h2.runFor(3);  // the smoke's particles drift over the title
}

TEST(RecordedRun, PlaysBackFromItsFileToTheSameEnd) {
  const std::string file = std::string(ORVANEL_BINARY_DIR) + "/recorded-run-test.inputs";
  InputLog recorded;
  Outcome first;
  {
    GameHarness g;
    ASSERT_NO_FATAL_FAILURE(play(g));
    first = outcome(g);
    recorded = g.inputLog();
    recorded.save(file);
  }
  ASSERT_EQ(first.screen, typeid(AppStateTitle).name());
  ASSERT_NE(first.save.find("\"difficultyLevel\":0"), std::string::npos) << first.save;
  EXPECT_EQ(recorded.seed, 20261214u);
  EXPECT_EQ(InputLog::parse(recorded.text()), recorded);

  GameHarness again;
  again.replay(InputLog::load(file));
  const Outcome second = outcome(again);
  EXPECT_EQ(again.inputLog(), recorded) << again.inputLog().text() << "\nwas\n" << recorded.text();
  EXPECT_EQ(second.screen, first.screen);
  EXPECT_EQ(second.save, first.save);
  EXPECT_TRUE(second.frame == first.frame) << "the last frames differ";
  EXPECT_EQ(RandomSource::seed(), 77u) << "the restart's seed was handed to the game";
  std::filesystem::remove(file);
}

// The screens recorded above draw nothing by chance; the game's chance (texts picked
// at random, particles, the grid's picks) all comes from the one seeded source.
TEST(RecordedRun, TheGamesChanceFollowsTheSeed) {
  Language::load({{"en", "cheer=a,b,c,d,e,f,g,h\ncheer-a=A\ncheer-b=B\ncheer-c=C\ncheer-d=D\ncheer-e=E\n"
                         "cheer-f=F\ncheer-g=G\ncheer-h=H\n"}});
  auto draw = [] {
    std::string out;
    for (int i = 0; i < 16; ++i) {
      out += Language::getRandomValue("cheer").value_or("?");
      out += std::to_string(ASMacros::RANDOM_0_1()) + std::to_string(RandomSource::below(1000)) + ";";
    }
    return out;
  };
  RandomSource::seed(42);
  const std::string first = draw();
  RandomSource::seed(43);
  const std::string other = draw();
  RandomSource::seed(42);
  EXPECT_EQ(draw(), first);
  EXPECT_NE(other, first);
  EXPECT_EQ(RandomSource::seed(), 42u);
  Language::langs.clear();
  Language::currentLanguage.reset();
}

TEST(RecordedRun, ADamagedLogIsRefusedWithItsLine) {
  const std::string head = "orvanel input log 1\nseed 5\nsize 1280 720\n";
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"", "empty"},
      {"orvanel input log 2\nframes 0\n", "line 1"},
      {head + "at 4 key-down 38\nat 3 key-up 38\nframes 9\n", "line 5: inputs out of frame order"},
      {head + "at 4 jump 38\nframes 9\n", "line 4: unknown input"},
      {head + "at 4 stick 0.5\nframes 9\n", "line 4: wrong numbers"},
      {head + "at 4 quit 1\nframes 9\n", "line 4: wrong numbers"},
      {head + "at 4 rate 0\nframes 9\n", "frame rate must be positive"},
      {head + "at 4 key-down 38\n", "cut short"},
      {head + "at 40 key-down 38\nframes 9\n", "fewer frames"},
      {"orvanel input log 1\nsize 0 720\nframes 0\n", "size must be positive"},
      {head + "frames 9\nat 10 quit\n", "after the frame count"},
  };
  for (const Case& c : cases) {
    try {
      InputLog::parse(c.text);
      ADD_FAILURE() << "accepted:\n" << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
