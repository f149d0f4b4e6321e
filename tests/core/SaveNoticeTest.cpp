// The notice that progress cannot be saved: readable in every language at the
// common stage sizes, above every screen through their switches, shown once at full
// opacity for its reading time and then faded out, in virtual time.
#include <gtest/gtest.h>

#include "App.h"
#include "AppStateStartGame.h"
#include "AppStateTitle.h"
#include "BlockedSave.h"
#include "GameHarness.h"
#include "Language.h"
#include "Save.h"
#include "SaveNotice.h"
#include "StageSizes.h"
#include "platform/Clock.h"

using testing_support::BlockedSave;
using testing_support::Blockage;
using testing_support::GameHarness;
using testing_support::StageSize;

namespace {

class SaveNoticeTest : public ::testing::TestWithParam<StageSize> {
protected:
  void SetUp() override {
    g.start();
    Save::settings().set("lang", "en");
    Save::saveSettings();
    ASSERT_TRUE(g.runUntilAt<AppStateTitle>(60));
  }
  GameHarness g{GetParam().width, GetParam().height};
};

TEST_P(SaveNoticeTest, EveryTextFitsTheStageOnItsBand) {
  const double stageWidth = g.app().stageWidth;
  for (const char* lang : {"en", "fr", "de"}) {
    Language::set(lang);
    for (auto trouble : {Save::WriteTrouble::ReadOnly, Save::WriteTrouble::DiskFull, Save::WriteTrouble::InTheWay,
                         Save::WriteTrouble::Other}) {
      SaveNotice notice(trouble, stageWidth, g.app().stageHeight, 0);
      const auto& txt = notice.textBox()->txt;
      SCOPED_TRACE(std::string(lang) + ": " + txt->text());
      EXPECT_EQ(txt->text().find("::"), std::string::npos) << "a placeholder was left";
      EXPECT_EQ(txt->numLines(), 2);
      // A margin on each side: the text never touches the stage's edges.
      EXPECT_LE(txt->textWidth(), stageWidth - 40);
      const auto band = notice.getChildAt(0)->getLocalBounds();
      const double textTop = notice.textBox()->y;
      EXPECT_EQ(band.y, 0);
      EXPECT_EQ(band.width, stageWidth);
      EXPECT_GT(textTop, 0);
      EXPECT_GE(band.bottom(), textTop + txt->numLines() * txt->font()->lineHeight());
      // Clear of the game screen's info line, which starts 60 px down.
      EXPECT_LE(band.bottom(), 60 + 12);
    }
  }
}

TEST_P(SaveNoticeTest, IsToldOnceAboveEveryScreenForItsReadingTime) {
  BlockedSave blocked(Blockage::FolderInTheWay);
  Save::settings().set("mute", true);
  Save::saveSettings();
  g.h().step();
  ASSERT_TRUE(g.app().saveNotice);
  const auto notice = g.app().saveNotice;
  const double reading = SaveNotice::readingTime(notice->textBox()->txt->text());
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

  // Told once in a run, whatever fails later.
  blocked.clear();
  Save::saveSettings();
  BlockedSave again(Blockage::FolderInTheWay);
  Save::saveSettings();
  g.h().runFor(1);
  EXPECT_FALSE(g.app().saveNotice);
}

INSTANTIATE_TEST_SUITE_P(, SaveNoticeTest, testing_support::commonStages(), testing_support::stageSizeName);

}  // namespace
