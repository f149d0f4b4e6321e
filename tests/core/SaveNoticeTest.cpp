// The notices about the save (progress cannot be saved; a save file that could not
// be read was set aside): readable in every language at every
// common desktop screen, above every screen through their switches, shown once at
// full opacity for its reading time and then faded out, in virtual time.
#include <gtest/gtest.h>

#include "App.h"
#include "AppStateGame.h"
#include "AppStateStartGame.h"
#include "AppStateTitle.h"
#include "BlockedSave.h"
#include "DesktopSizes.h"
#include "Chapter.h"
#include "GameHarness.h"
#include "Harness.h"
#include "Language.h"
#include "Save.h"
#include "SaveNotice.h"
#include "SharedObject.h"
#include "StageSizes.h"
#include "platform/Clock.h"
#include "platform/Events.h"

using testing_support::BlockedSave;
using testing_support::Blockage;
using testing_support::DesktopSize;
using testing_support::GameHarness;
using testing_support::StageSize;

namespace {

using AppGameStates = AppStateGame::States;

template <class Size>
class OnTheTitle : public ::testing::TestWithParam<Size> {
protected:
  void SetUp() override {
    g.start();
    Save::settings().set("lang", "en");
    Save::saveSettings();
    ASSERT_TRUE(g.runUntilAt<AppStateTitle>(60));
  }
  GameHarness g{this->GetParam().width, this->GetParam().height};
};

using SaveNoticeTest = OnTheTitle<StageSize>;
using SaveNoticeLayout = OnTheTitle<DesktopSize>;

// Every notice, in every language, stands on its band within the stage and clear of
// what the game screen shows at the top: the goal icon and the line at the top.
TEST_P(SaveNoticeLayout, EveryTextFitsOnItsBandClearOfTheGameScreensTop) {
  for (const char* counter : {"seenStart", "seenNeutral", "seenColor", "seenMean"}) Save::tutorial().set(counter, 30);
  Save::tutorial().set("firstStep", false);
  Save::slot().set("firstPlay", false);
  Save::slot().set("levelCount", 10);
  Save::saveSettings();
  Chapter::use("chapters");
  g.app().setState<AppStateGame>();
  ASSERT_TRUE(g.h().runUntil(
      [this] {
        auto* game = dynamic_cast<AppStateGame*>(App::instance->state.get());
        if (game && game->state.is<AppStateGame::States::WaitText>()) g.h().keyPress(platform::KeyCode::SPACE);
        return game && game->state.is<AppStateGame::States::ChooseMove>();
      },
      40));
  auto& game = dynamic_cast<AppStateGame&>(*g.app().state);
  const platform::Rectangle goal{game.target_1->x - game.target_1->width() / 2,
                                 game.target_1->y - game.target_1->height() / 2, game.target_1->width(),
                                 game.target_1->height()};
  // The line at the top starts where the screen writes it, whatever it says.
  game.state = AppGameStates::DisplayInfo{"A new mask for your gallery", AppGameStates::ChooseMove{}, 0};
  g.h().step();
  const double lineTop = game.timeBox->y;

  const double stageWidth = g.app().stageWidth;
  for (const char* lang : {"en", "fr", "de"}) {
    Language::set(lang);
    std::vector<std::string> messages;
    for (auto trouble : {Save::WriteTrouble::ReadOnly, Save::WriteTrouble::DiskFull, Save::WriteTrouble::InTheWay,
                         Save::WriteTrouble::Other, Save::WriteTrouble::Unreadable, Save::WriteTrouble::Unopened,
                         Save::WriteTrouble::NoAnswer, Save::WriteTrouble::TooLarge})
      messages.push_back(SaveNotice::text(trouble));
    for (bool startsAnew : {true, false})
      messages.push_back(
          SaveNotice::setAsideText(SharedObject::getFilePath(Save::name) + ".unreadable-12", startsAnew));
    for (const std::string& message : messages) {
      SaveNotice notice(message, stageWidth, g.app().stageHeight, 0);
      const auto& box = *notice.textBox();
      const auto& txt = box.txt;
      SCOPED_TRACE(std::string(lang) + ": " + txt->text());
      EXPECT_EQ(txt->text().find("::"), std::string::npos) << "a placeholder was left";
      const auto bandBox = notice.getChildAt(0)->getLocalBounds();
      const platform::Rectangle band{notice.getChildAt(0)->x, 0, bandBox.width, bandBox.height};
      const double textWidth = box.scaleX * txt->textWidth();
      const double textLeft = box.x + box.scaleX * (txt->fieldWidth() - txt->textWidth()) / 2;
      // The text within its band, the band within the stage, a margin on each side.
      EXPECT_GE(band.x, 8);
      EXPECT_LE(band.right(), stageWidth - 8);
      EXPECT_LE(band.x, textLeft - 8);
      EXPECT_GE(band.right(), textLeft + textWidth + 8);
      EXPECT_GT(box.y, 0);
      EXPECT_GE(band.bottom(), box.y + box.scaleY * txt->numLines() * txt->font()->lineHeight());
      // At a size that reads: the smaller of the game's two fonts for hints, shrunk
      // to no less than 0.8.
      EXPECT_GE(txt->font()->lineHeight(), game.curTargetText->font->lineHeight());
      EXPECT_GE(box.scaleY, 0.8);
      // Clear of the goal icon and of the line at the top.
      EXPECT_TRUE(band.right() <= goal.x || band.x >= goal.right() || band.bottom() <= goal.y)
          << "band " << band.x << "-" << band.right() << " x 0-" << band.bottom() << ", goal " << goal.x << "-"
          << goal.right() << " x " << goal.y;
      EXPECT_LE(band.bottom(), lineTop) << "the line at the top starts at " << lineTop;
    }
  }
  Language::set("en");
}

TEST_P(SaveNoticeTest, IsToldOnceAboveEveryScreenForItsReadingTime) {
  BlockedSave blocked(Blockage::FolderInTheWay);
  Save::settings().set("mute", true);
  Save::saveSettings();
  g.h().step();
  ASSERT_TRUE(g.app().saveNotice);
  const auto notice = g.app().saveNotice;
  const double reading = SaveNotice::readingTime(notice->message());
  EXPECT_GE(reading, 1.5 + 0.05 * 60) << "a two-line notice reads in more than a few seconds";

  double firstFull = -1, lastFull = -1, gone = -1;
  bool switched = false;
  int notices = 0;
  std::shared_ptr<SaveNotice> seen;
  g.h().runUntil(
      [&] {
        const double now = platform::Clock::now();
        if (g.app().saveNotice != seen) {
          seen = g.app().saveNotice;
          notices += seen != nullptr;
        }
        if (!seen) {
          gone = now;
          return true;
        }
        // The notice stays on top of whatever screen is entered meanwhile.
        EXPECT_EQ(g.app().getChildAt(g.app().numChildren() - 1).get(), seen.get());
        if (seen->alpha >= 1) {
          if (firstFull < 0) firstFull = now;
          lastFull = now;
        }
        if (!switched && firstFull >= 0 && now - firstFull > 1) {
          switched = true;
          Save::saveSettings();  // fails again: not told again
          g.app().setState<AppStateStartGame>();
        }
        return false;
      },
      60);
  ASSERT_GE(firstFull, 0);
  ASSERT_GE(gone, 0) << "the notice never faded out";
  EXPECT_TRUE(switched);
  EXPECT_TRUE(g.at<AppStateStartGame>());
  EXPECT_EQ(notices, 1);
  const double frame = 1.0 / 62;
  EXPECT_NEAR(lastFull - firstFull, reading, 2 * frame);
  EXPECT_NEAR(gone - lastFull, SaveNotice::FADE_OUT, 2 * frame);

  // Once a save has worked, a trouble that comes back is told again, once.
  blocked.clear();
  Save::saveSettings();
  BlockedSave again(Blockage::FolderInTheWay);
  Save::saveSettings();
  Save::saveSettings();
  g.h().step();
  EXPECT_TRUE(g.app().saveNotice);
  EXPECT_NE(g.app().saveNotice, seen);
  EXPECT_EQ(Save::takeWriteNotice(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(, SaveNoticeTest, testing_support::commonStages(), testing_support::stageSizeName);
INSTANTIATE_TEST_SUITE_P(, SaveNoticeLayout, ::testing::ValuesIn(testing_support::kDesktopSizes),
                         [](const auto& info) { return testing_support::desktopSizeName(info.param); });

}  // namespace
