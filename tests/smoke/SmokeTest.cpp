// A recorded run through everything the game offers so far, from a fresh home
// folder, with keyboard and gamepad: no error may be logged or shown on the way.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "App.h"
#include "AppStateChooseLanguage.h"
#include "AppStateCredits.h"
#include "AppStateError.h"
#include "AppStateStartGame.h"
#include "AppStateTitle.h"
#include "GameHarness.h"
#include "Joystick.h"
#include "Language.h"
#include "Save.h"
#include "TitleOptions.h"
#include "platform/Events.h"

using testing_support::GameHarness;
namespace Keys = platform::KeyCode;

namespace {

class Smoke : public ::testing::Test {
protected:
  // Runs frames, failing at once if an error screen appears.
  void run(double seconds) {
    const int frames = int(seconds * 62);
    for (int i = 0; i < frames && !g.h().closed(); ++i) {
      g.h().step();
      ASSERT_FALSE(g.at<AppStateError>()) << "an error screen appeared";
    }
  }
  template <class T>
  void reach(double seconds) {
    ASSERT_TRUE(g.h().runUntil([this] { return g.at<T>() || g.at<AppStateError>(); }, seconds))
        << "did not reach " << typeid(T).name() << ", at " << typeid(*g.app().state).name();
    ASSERT_TRUE(g.at<T>()) << "an error screen appeared";
  }
  void key(int code, double after = 0.3) {
    g.h().keyPress(code);
    run(after);
  }
  GameHarness g{1280, 720};
};

TEST_F(Smoke, FirstRunThroughEveryScreenAndOut) {
  g.start();
  reach<AppStateChooseLanguage>(60);
  run(1.0);
  // The gamepad picks the third language.
  run(0.3);
  g.h().stick(0, 1);
  run(0.3);
  g.h().stick(0, 0);
  run(0.3);
  g.h().stick(0, 1);
  run(0.3);
  g.h().stick(0, 0);
  g.h().button(Joystick::XBOX_A);
  reach<AppStateTitle>(5);
  EXPECT_EQ(Language::currentLanguage, "en");

  // The whole first intro, then every option from the menu.
  run(45);
  smoke::chooseOptions([this](int code, double after) { key(code, after); });
  key(Keys::PAGE_UP);
  key(Keys::PAGE_DOWN);
  const auto settings = Save::settings();
  EXPECT_EQ(settings.getInt("difficultyLevel"), 0);
  EXPECT_EQ(settings.getInt("visualMode"), 2);
  EXPECT_EQ(settings.getString("lang"), Language::currentLanguage);

  g.stop();
  g.start();  // a second start on the same save: straight to the title
  reach<AppStateTitle>(60);
  key(Keys::ENTER);  // the intro was seen: skip to the mask
  run(15);
  key(Keys::DOWN);
  key(Keys::DOWN);
  key(Keys::ENTER);
  reach<AppStateCredits>(5);
  run(12);
  g.h().button(Joystick::XBOX_B);
  reach<AppStateTitle>(5);
  run(3);

  // Play leads on to the start-game menu.
  key(Keys::ENTER);
  reach<AppStateStartGame>(5);

  EXPECT_FALSE(std::filesystem::exists("errors.log"));
}

TEST_F(Smoke, EscapeOnTheTitleEndsTheProgramCleanly) {
  g.start();
  reach<AppStateChooseLanguage>(60);
  run(1.0);
  key(Keys::ENTER, 2);
  reach<AppStateTitle>(5);
  run(2);
  g.h().keyPress(Keys::ESCAPE);
  ASSERT_TRUE(g.h().runUntil([this] { return g.h().closed(); }, 5));
  EXPECT_EQ(App::exitStatus, 0);
  EXPECT_FALSE(std::filesystem::exists("errors.log"));
}

}  // namespace
