// The states of play proper and of the level's end: the rising flame after an
// activation and the end of the colour phase, the teleport's jump, the gather
// phase's announcement and start, winning with what it saves, and the end of time.

#include "AppStateGame.h"

#include <climits>

#include "App.h"
#include "AppStateReplay.h"
#include "AppStateStartGame.h"
#include "AppStateWinGame.h"
#include "ColorBar.h"
#include "Com.h"
#include "Flame.h"
#include "Language.h"
#include "LevelTimer.h"
#include "ParticleSystem.h"
#include "Save.h"
#include "SmallMap.h"
#include "Sound.h"
#include "StepsBar.h"
#include "TextBox.h"
#include "platform/Actuate.h"

using platform::Actuate;
using platform::Quad;
using S = AppStateGame::States;

namespace {

// Fewer than SHOW_MESSAGE levels won: shorter fades and extra texts.
bool beginner() {
  const auto slot = Save::slot();
  return !slot.isNull("levelCount") && slot.getInt("levelCount") < Com::SHOW_MESSAGE;
}

std::string text(const std::string& key) { return Language::get(key).value_or(""); }

std::string withCount(const std::string& key, int n) {
  return Language::format(text(key), Language::Values{{"n", std::to_string(n)}});
}

// The slot's move-count list, made a list first if it is not one.
Save::Json& records() {
  if (!Save::curSlot.is_object()) Save::curSlot = Save::Json::object();
  Save::Json& list = Save::curSlot["record"];
  if (!list.is_array()) list = Save::Json::array();
  return list;
}

// The best count stored for a level; 0 (no level is won in 0 moves) when none.
int recordAt(int position) {
  const Save::Json& list = records();
  if (position < 0 || size_t(position) >= list.size() || !list[size_t(position)].is_number()) return 0;
  const double value = list[size_t(position)].get<double>();
  return value >= INT_MAX ? INT_MAX : value <= 0 ? 0 : int(value);
}

// The chapter after `key` in the chapter file in use, if there is one.
std::optional<ChapterRecord> chapterAfter(const std::optional<int>& key) {
  if (!key || *key == INT_MAX || !Chapter::currentFile) return std::nullopt;
  const auto file = Chapter::allChapters.find(*Chapter::currentFile);
  if (file == Chapter::allChapters.end()) return std::nullopt;
  for (const ChapterRecord& chapter : file->second)
    if (chapter.key == *key + 1) return chapter;
  return std::nullopt;
}

}  // namespace

void AppStateGame::runFlameUp(const States::FlameUp& s) {
  updateSmallMap();
  state = S::DoNothing{};
  auto proxy = addProxy();
  proxy->y = flame->y;
  const auto rec = ParticleSystem::get(curCell->particleSystem);
  const double h = rec ? rec->activeY.value_or(0) : 0;
  const bool confirmed = s.confirmed;
  const S::Next next = s.next;
  Actuate::tween(proxy, 0.3, {.y = curMask->y + h})
      .ease(Quad::easeIn)
      .onUpdate([this, proxy] {
        if (!timeUp) flame->y = proxy->y;
      })
      .onComplete([this, proxy, confirmed, next] {
        removeChild(proxy);
        if (timeUp) return;
        colorBar->update(curCell->state.active, curCell->pic);
        uilayer->render();
        if (confirmed) {
          clearHelp();
          if (colorBar->checkWin()) {
            if (map->useTime()) {
              state = S::Gather{text("gather")};
              return;
            }
            // No neutral cell, no timer: gathering starts at once.
            state = S::DoNothing{};
            gathering = true;
            if (beginner()) {
              Actuate::tween(hide, 0.5, {.alpha = 1}).ease(Quad::easeIn).onComplete([this] {
                state = S::NextIntro{std::vector<std::string>{text("backtostart")},
                                     S::RemoveCurtain{S::Continue{S::ChooseMove{}}, 0.4}};
              });
            } else {
              state = S::Continue{S::ChooseMove{}};
            }
            return;
          }
        }
        if (gathering) timer->resume();
        state = S::Continue{next};
      });
}

void AppStateGame::runTeleport(const States::Teleport& s) {
  curCell = map->getTeleport(s.number);
  smallMap->reset();
  state = S::BlankFlash{[this] {
    if (timeUp) return;
    removeCurrentFlame();
    drawCell();
    updateSmallMap();
    Actuate::tween(blank, 0.3, {.alpha = 0}).ease(Quad::easeOut).delay(0.1).onComplete([this] {
      if (!timeUp) state = S::ChooseMove{};
    });
  }};
}

void AppStateGame::runGather(const States::Gather& s) {
  state = S::DoNothing{};
  Sound::fadeOutTheme(true, 1.2);
  const bool shortFade = beginner();
  const std::string announcement = s.text;
  Actuate::tween(hide, shortFade ? 0.3 : 1.2, {.alpha = 1})
      .ease(Quad::easeOut)
      .onComplete([this, shortFade, announcement] {
        haikuPlayed = true;
        if (shortFade) state = S::ShowText{announcement, S::StartGather{}};
        else state = S::StartGather{};
        Sound::playTheme("time_to_wake_up", 0);
      });
}

void AppStateGame::runStartGather() {
  state = S::DoNothing{};
  Sound::fadeInTheme();
  Actuate::tween(hide, 0.5, {.alpha = 0})
      .ease(Quad::easeIn)
      .onUpdate([this] { timer->alpha = 1 - hide->alpha; })
      .onComplete([this] {
        gathering = true;
        if (requiredFire > 0) {
          stepsBar->visible = true;
          timer->start();
        }
        currentlyPlayingAction = false;
        state = S::Continue{S::ChooseMove{}};
      });
}

void AppStateGame::runWin() {
  if (timeUp) return;
  clearHelp();
  state = S::VoidState{};

  if (replay) {
    const int s = steps;
    const int r = recordAt(levelIdx);
    std::string result;
    if (levelIdx >= 0 && (r == 0 || s < r)) {
      // A first result for this level (0 stands for none) or a better one.
      Save::Json& list = records();
      while (list.size() <= size_t(levelIdx)) list.push_back(0);
      list[size_t(levelIdx)] = s;
      Save::saveSettings();
      result = r == 0 ? withCount("performance_current", s) : withCount("performance_better", r - s);
    } else if (s == r) {
      result = text("performance_same");
    } else {
      result = withCount("performance_worse", s - r);
    }
    state = S::DoNothing{};
    Actuate::tween(hide, 0.5, {.alpha = 1}).ease(Quad::easeIn).onComplete([this, result] {
      replay = false;
      levelIdx = -1;
      state = S::NextIntro{std::vector<std::string>{result}, S::EndGame{StateClass::of<AppStateReplay>()}};
    });
    return;
  }

  if (playRainbow) {
    if (playingShadow()) {
      Save::shadowDone();
      state = S::NextIntro{Language::getArray("outro_shadow"), S::EndGame{StateClass::of<AppStateWinGame>()}};
    } else {
      Save::rainbowDone();
      state = S::NextIntro{Language::getArray("outro_rainbow"), S::EndGame{StateClass::of<AppStateStartGame>()}};
    }
    return;
  }

  // The chapter game: the win, its move count and the place to continue go into the
  // slot together and are written once, so no later write of the slot takes the
  // old place back.
  const auto slot = Save::slot();
  const int won = slot.getInt("levelCount");
  const int levelCount = won == INT_MAX ? won : won + 1;
  slot.set("levelCount", levelCount);
  records().push_back(steps);
  if (levelCount < Com::SHADOW_COST) {
    const int key = curLevel.key.value_or(0);
    if (!Chapter::isLastLevel(chapter, key)) {
      slot.set("curChapter", chapter.key.value_or(Chapter::FIRSTCHAPTER));
      slot.set("curLevel", Chapter::getNextLevelKey(chapter, key));
    } else if (const auto following = chapterAfter(chapter.key)) {
      slot.set("curChapter", following->key.value_or(Chapter::FIRSTCHAPTER));
      slot.set("curLevel", following->firstLevel.value_or(-1));
    }
    // After the last level of the last chapter the stored place stays as it was.
  }

  state = S::DoNothing{};
  if (levelCount == Com::RAINBOW_COST || levelCount >= Com::SHADOW_COST) {
    Save::grantRainbowAccess();
    Actuate::tween(hide, 0.5, {.alpha = 1}).ease(Quad::easeIn).onComplete([this] {
      state = S::NextIntro{std::vector<std::string>{text(Save::isShadow() ? "access_shadow" : "access_rainbow")},
                           S::EndGame{StateClass::of<AppStateStartGame>()}};
    });
    return;
  }
  Save::saveSettings();
  Actuate::tween(hide, 0.5, {.alpha = 1}).ease(Quad::easeIn).onComplete([this] {
    std::vector<std::string> texts = Language::getArray(curLevel.outro).value_or(std::vector<std::string>{});
    texts.push_back(Language::getRandomValue("win").value_or(""));
    state = S::NextIntro{std::move(texts), S::EndGame{StateClass::of<AppStateGame>()}};
  });
}

void AppStateGame::runTimeUp() {
  if (launchedTimeUp) return;
  rqText->write("");
  curTargetText->write("");
  launchedTimeUp = true;
  timeBox->visible = false;
  help->visible = false;
  timer->stop();
  keypressed = false;
  haikuPlayed = true;
  Sound::lose();
  cleanup();
  hide->alpha = 1;
  // A teleport's or back-to-start's flash on its way would cover the text.
  Actuate::cancel(blank.get());
  blank->alpha = 0;
  writeOnBlack(text("timeup"));
  textBox->alpha = 1;
  textBox->update();
  state = S::EndTimeUp{};
}

void AppStateGame::runEndTimeUp() {
  state = S::DoNothing{};
  auto proxy = addProxy(1);
  Actuate::tween(proxy, 0.7, {.alpha = 0})
      .ease(Quad::easeIn)
      .delay(3)
      .onUpdate([this, proxy] {
        textBox->alpha = proxy->alpha;
        textBox->update();
      })
      .onComplete([this, proxy] {
        removeChild(proxy);
        replay = false;
        state = S::EndGame{StateClass::of<AppStateStartGame>()};
      });
}
