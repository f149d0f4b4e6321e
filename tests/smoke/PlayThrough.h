#pragma once

// The real game played through from a fresh home folder, with injected input only:
// keys everywhere, the gamepad for a stretch. Moves in a level come from the level
// solver, planned from what the live screen holds and planned again after every
// random cell. Between stages the save file and "errors.log" are checked.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "App.h"
#include "AppStateChooseLanguage.h"
#include "AppStateCredits.h"
#include "AppStateError.h"
#include "AppStateGallery.h"
#include "AppStateGame.h"
#include "AppStateReplay.h"
#include "AppStateStartGame.h"
#include "AppStateTitle.h"
#include "AppStateWinGame.h"
#include "Chapter.h"
#include "Com.h"
#include "GameHarness.h"
#include "HeldScreen.h"
#include "Joystick.h"
#include "Language.h"
#include "LevelSolver.h"
#include "LevelTimer.h"
#include "MenuChoice.h"
#include "Save.h"
#include "SharedObject.h"
#include "platform/Events.h"

namespace playthrough {

using testing_support::GameHarness;
using testing_support::HeldScreen;
using GameScreen = HeldScreen<AppStateGame>;
using S = AppStateGame::States;
using Json = nlohmann::ordered_json;
namespace Keys = platform::KeyCode;

inline AppStateGame* game() {
  return App::instance ? dynamic_cast<AppStateGame*>(App::instance->state.get()) : nullptr;
}

// The slot as the save file holds it.
inline Json savedSlot() {
  Save::awaitFileWork();  // what the game has asked to write is written
  auto text = SharedObject::restore(Save::name);
  return text ? Json::parse(*text) : Json();
}

inline const char* actionName(SolverAction a) {
  switch (a) {
    case SolverAction::Left: return "left";
    case SolverAction::Right: return "right";
    case SolverAction::Up: return "up";
    case SolverAction::Down: return "down";
    case SolverAction::Activate: return "activate";
  }
  return "?";
}

// What the live game screen holds, as the solver reads a moment of play.
inline PlayPosition positionOf(AppStateGame& s) {
  PlayPosition p;
  if (s.storedCell) p.storedCell = s.storedCell->idx;
  else p.cell = s.curCell->idx;
  p.pendingCell = s.lastActivated ? s.lastActivated->idx : -1;
  p.gathering = s.gathering;
  p.weirdMode = s.weirdMode;
  std::set<std::string> confirmed;
  for (const CellRecord* c : s.map->getCells()) {
    if (!c) continue;
    if (c->type == CellType::COLOR && c->state.ok) confirmed.insert(c->pic);
    if (c->type == CellType::MEAN && c->state.active) p.fireTaken.push_back(c->idx);
    if (c->type == CellType::BROKEN && !s.map->indexTable.count(c->idx)) p.brokenRemoved.push_back(c->idx);
  }
  p.confirmedColours.assign(confirmed.begin(), confirmed.end());
  p.standingOnMean = s.gathering && !s.storedCell && s.curCell->type == CellType::MEAN && !s.curCell->state.active;
  if (s.gathering && s.requiredFire > 0 && s.timer) p.timeLeft = s.timer->seconds;
  return p;
}

class PlayThrough : public ::testing::Test {
protected:
  // The game on a screen of this size.
  explicit PlayThrough(int width = 1280, int height = 720) : g(width, height) {}

  void SetUp() override {
    // The one place a run's draws are seeded; a recorded run sets its own.
    if (const char* text = std::getenv("ORVANEL_E2E_SEED")) seed = unsigned(std::strtoul(text, nullptr, 10));
    rng.seed(seed);
    AppStateGame::random = [this](int bound) { return int(rng() % unsigned(bound)); };
    wallStart = std::chrono::steady_clock::now();
  }

  void TearDown() override {
    g.stop();
    AppStateGame::random = {};
    AppStateGame::replay = false;
    AppStateGame::playRainbow = false;
    AppStateGame::levelIdx = 0;
    std::cout << "run: " << frames << " frames, "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count()
              << " s wall time (" << planSeconds << " s planning), seed " << seed << ", " << chanceVisits << " random cells sought out, "
              << timeLosses << " levels lost on time" << std::endl;
    for (const std::string& d : disagreements) std::cout << "disagreement: " << d << std::endl;
  }

  // --- Frames and input ---

  void step(int n = 1) {
    for (int i = 0; i < n && !g.h().closed(); ++i) {
      g.h().step();
      ++frames;
      if (g.at<AppStateError>()) {
        ADD_FAILURE() << "an error screen appeared";
        throw std::runtime_error("error screen");
      }
    }
  }
  void run(double seconds) { step(int(seconds * 62)); }
  // Frames until `done`; false when `seconds` of virtual time pass first.
  template <class F>
  bool until(F done, double seconds) {
    const int limit = int(seconds * 62);
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      if (g.h().closed()) return false;
      step();
    }
    return done();
  }
  template <class T>
  void reach(double seconds) {
    if (!until([this] { return g.at<T>(); }, seconds)) {
      ADD_FAILURE() << "did not reach " << typeid(T).name() << ", at " << typeid(*g.app().state).name();
      throw std::runtime_error("screen not reached");
    }
  }
  void key(int code, double after = 0.3) {
    g.h().keyPress(code);
    run(after);
  }
  void button(int id, double after = 0.3) {
    g.h().button(id);
    run(after);
  }
  // One stick push and its release.
  void stick(double x, double y) {
    g.h().stick(x, y);
    step(2);
    g.h().stick(0, 0);
    step(1);
  }

  // The save file and the error log after a stage.
  void checkClean(const std::string& stage) {
    EXPECT_FALSE(std::filesystem::exists("errors.log")) << "errors were logged by " << stage;
    EXPECT_FALSE(g.at<AppStateError>()) << stage;
  }

  // --- Screens ---

  // A first start in an empty home folder: the loading and the language chooser
  // (the keyboard picks English), up to the title.
  void startAndChooseEnglish() {
    g.start();
    reach<AppStateChooseLanguage>(60);
    run(1.0);
    key(Keys::DOWN);  // English is the third language listed
    key(Keys::DOWN);
    key(Keys::ENTER, 2);
    reach<AppStateTitle>(10);
  }

  // The same, then the whole title intro, up to the main menu.
  void firstStart() {
    startAndChooseEnglish();
    run(45);
    EXPECT_EQ(savedSlot()["settings"]["lang"], "en");
    checkClean("the first start");
  }

  // A later start on the same save: the loading, then the title with its intro
  // skipped.
  void restart() {
    g.stop();
    g.start();
    reach<AppStateTitle>(60);
    key(Keys::ENTER);
    run(15);
  }

  // From the title's main menu to the start-game menu.
  void titleToStartGame() {
    key(Keys::ENTER);
    reach<AppStateStartGame>(10);
    until([] { return startGame() && startGame()->state.is<StartGameStates::WaitChoice>(); }, 5);
  }

  static AppStateStartGame* startGame() {
    return App::instance ? dynamic_cast<AppStateStartGame*>(App::instance->state.get()) : nullptr;
  }

  // Steps along the start-game menu's row to the choice whose state `wanted` accepts
  // and takes it, by keyboard or gamepad.
  template <class F>
  void choose(F wanted, bool gamepad = false) {
    AppStateStartGame* menu = startGame();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(until([menu] { return menu->state.is<StartGameStates::WaitChoice>(); }, 5));
    for (size_t i = 0; i <= menu->menu.size() && !wanted(menu->curEntry->nextState); ++i) {
      if (gamepad) stick(1, 0);
      else key(Keys::RIGHT);
      run(0.3);
    }
    ASSERT_TRUE(wanted(menu->curEntry->nextState)) << "the start-game menu offers no such choice";
    if (gamepad) button(Joystick::XBOX_A);
    else key(Keys::ENTER);
  }
  void launch(const std::string& file, bool gamepad = false) {
    choose(
        [file](const StartGameStates& s) {
          const auto* l = s.get<StartGameStates::LaunchGame>();
          return l && l->file == file;
        },
        gamepad);
  }

  // --- Levels ---

  struct LevelResult {
    bool won = false;
    bool lostOnTime = false;
    bool weird = false;  // weird mode was on: the time a plan takes was left to chance
    int steps = 0;
    int chapter = 0;
    int level = 0;
  };

  // Runs the screen until it takes a move (texts read on the way) or is left.
  bool settle(const GameScreen& screen, double seconds = 30) {
    return until(
        [this, screen] {
          if (!screen.onStage()) return true;
          AppStateGame* s = screen.get();
          lastSteps = s->steps;
          lastTimeUp = s->timeUp;
          lastWeird = s->weirdMode;
          if (s->state.is<S::WaitText>()) {
            if (gamepad) g.h().button(Joystick::XBOX_A);
            else g.h().keyPress(Keys::SPACE);
          }
          return s->state.is<S::ChooseMove>();
        },
        seconds);
  }

  void input(SolverAction a) {
    if (gamepad) {
      switch (a) {
        case SolverAction::Left: stick(-1, 0); break;
        case SolverAction::Right: stick(1, 0); break;
        case SolverAction::Up: stick(0, -1); break;
        case SolverAction::Down: stick(0, 1); break;
        case SolverAction::Activate: g.h().button(Joystick::XBOX_A); step(2); break;
      }
      return;
    }
    const int code = a == SolverAction::Left    ? Keys::LEFT
                     : a == SolverAction::Right ? Keys::RIGHT
                     : a == SolverAction::Up    ? Keys::UP
                     : a == SolverAction::Down  ? Keys::DOWN
                                                : Keys::SPACE;
    g.h().keyPress(code);
    step(2);
  }

  // Plays the level on screen to its win, from its opening to the screen that
  // follows. `waste` first walks to a neighbour and back, two moves more than needed.
  // With `curious`, the player first walks to the nearest cell whose outcome is left
  // to chance, so the plans that follow start from what chance made of it.
  LevelResult playLevel(bool waste = false, bool curious = false) {
    LevelResult result;
    if (!until([] { return game() != nullptr; }, 20)) {
      ADD_FAILURE() << "no game screen";
      return result;
    }
    const auto screen = GameScreen::current();
    if (!settle(screen, 60) || !screen.onStage()) {
      ADD_FAILURE() << "the level never began";
      return result;
    }
    result.chapter = screen->chapter.key.value_or(-1);
    result.level = screen->curLevel.key.value_or(-1);
    const std::string where = (AppStateGame::playRainbow ? std::string(Chapter::currentFile.value_or("?")) + " "
                                                        : std::string(AppStateGame::replay ? "replay " : "")) +
                              "chapter " + std::to_string(result.chapter) + " level " + std::to_string(result.level);
    SolverRules rules;
    rules.special = AppStateGame::playRainbow;
    rules.requiredFire = rules.special ? 0 : screen->requiredFire;
    LevelSolver solver(screen->curLevel.data, rules);
    if (!rules.special && screen->map->useTime()) ++timedLevels;
    if (!rules.special && screen->map->useTime() && !screen->timer->started) {
      // The budget the screen grants, from the start cell it drew and the input mode.
      const bool easy = Save::settings().getInt("difficultyLevel") == Com::EASY;
      EXPECT_EQ(screen->timer->seconds, LevelSolver::budget(screen->curLevel, *screen->map, App::USING_JOYSTICK, easy))
          << where << (App::USING_JOYSTICK ? " on the gamepad" : " on the keyboard");
    }

    if (waste) wasteTwoMoves(screen);
    if (curious) walkToChance(screen);

    int inputs = 0;
    while (screen.onStage() && inputs < 400) {
      noteMask(*screen);
      const PlayPosition from = positionOf(*screen);
      const auto planStart = std::chrono::steady_clock::now();
      const SolverPlan plan = solver.plan(from);
      planSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - planStart).count();
      if (!plan.winnable || plan.steps.empty()) {
        ADD_FAILURE() << where << ": the solver finds no win from cell " << from.cell << " (stored "
                      << from.storedCell << ")";
        return result;
      }
      EXPECT_TRUE(plan.fitsTime) << where << ": the plan takes " << plan.gatherSeconds << " s, "
                                 << from.timeLeft << " s left";
      if (std::getenv("ORVANEL_E2E_TRACE")) {
        std::cout << where << " from " << from.cell << "/" << from.storedCell << " gathering " << from.gathering
                  << " fire " << from.fireTaken.size() << " mean " << from.standingOnMean << ":";
        for (const PlanStep& st : plan.steps)
          std::cout << " " << actionName(st.action) << "->" << st.expectedCell << (st.random ? "?" : "");
        std::cout << std::endl;
      }
      for (size_t k = 0; k < plan.steps.size() && screen.onStage(); ++k) {
        const PlanStep& st = plan.steps[k];
        const int before = screen->curCell->idx;
        const bool onIron = screen->curCell->type == CellType::IRON && !screen->storedCell;
        input(st.action);
        ++inputs;
        if (!settle(screen)) {
          ADD_FAILURE() << where << ": play did not come back after " << actionName(st.action) << " (state "
                        << screen->state.name() << ")";
          return result;
        }
        if (!screen.onStage()) break;
        // An iron cell holds the mask on the first try; the way on opens after a wait.
        if (onIron && st.action != SolverAction::Activate && screen->curCell->idx == before) {
          input(st.action);
          if (!settle(screen)) return result;
          if (!screen.onStage()) break;
        }
        if (st.random) break;  // chance decided: plan again from here
        const int at = screen->storedCell ? -2 : screen->curCell->idx;
        if (st.expectedCell >= 0 && at != st.expectedCell) {
          std::ostringstream text;
          text << where << ", input " << inputs << " (" << actionName(st.action) << " from cell " << before
               << "): the solver expects cell " << st.expectedCell << ", the screen shows " << at << " in state "
               << screen->state.name();
          disagreements.push_back(text.str());
          ADD_FAILURE() << text.str();
          break;
        }
        if (st.expectedCell < 0) {
          // The plan's last input wins: the screen must be on its way out.
          if (!until([screen] { return !screen.onStage() || !screen->state.is<S::ChooseMove>(); }, 2) ||
              (screen.onStage() && screen->state.is<S::ChooseMove>())) {
            std::ostringstream text;
            text << where << ": the plan's winning " << actionName(st.action) << " on cell " << at
                 << " did not end the level (gathering " << screen->gathering << ", fire taken "
                 << positionOf(*screen).fireTaken.size() << " of " << screen->requiredFire << ")";
            disagreements.push_back(text.str());
            ADD_FAILURE() << text.str();
            return result;
          }
        }
      }
    }
    if (screen.onStage() && inputs >= 400) {
      ADD_FAILURE() << where << ": no win after " << inputs << " inputs";
      return result;
    }
    result.steps = lastSteps;
    if (screen.onStage()) {
      // The win's texts, read one by one, until the screen is left.
      until([this, screen] {
        if (!screen.onStage()) return true;
        if (screen->state.is<S::WaitText>()) g.h().keyPress(Keys::SPACE);
        return false;
      }, 60);
    }
    result.lostOnTime = lastTimeUp;
    result.weird = lastWeird;
    result.won = !screen.onStage() && !lastTimeUp;
    return result;
  }

  // The shortest walk over plain cells to a weird, automatic or back-to-start cell,
  // taken with the same input as the plans'.
  void walkToChance(const GameScreen& screen) {
    const auto plain = [](CellType t) {
      return t == CellType::START || t == CellType::NEUTRAL || t == CellType::COLOR || t == CellType::ROTATE;
    };
    const auto chance = [](CellType t) {
      return t == CellType::WEIRD || t == CellType::AUTO || t == CellType::BACKTOSTART;
    };
    std::map<int, std::pair<int, SolverAction>> cameFrom;  // cell: previous cell, input
    std::vector<int> todo{screen->curCell->idx};
    cameFrom[todo[0]] = {-1, SolverAction::Activate};
    int found = -1;
    for (size_t k = 0; k < todo.size() && found < 0; ++k) {
      const NeighbourEntry* e = screen->map->getCell(todo[k]);
      if (!e) continue;
      const std::pair<int, SolverAction> sides[] = {{e->left, SolverAction::Left},
                                                    {e->right, SolverAction::Right},
                                                    {e->up, SolverAction::Up},
                                                    {e->down, SolverAction::Down}};
      for (const auto& [t, a] : sides) {
        const NeighbourEntry* n = t >= 0 ? screen->map->getCell(t) : nullptr;
        if (!n || cameFrom.count(t)) continue;
        cameFrom[t] = {todo[k], a};
        if (chance(n->cell->type)) {
          found = t;
          break;
        }
        if (plain(n->cell->type)) todo.push_back(t);
      }
    }
    if (found < 0) return;
    std::vector<SolverAction> walk;
    for (int c = found; cameFrom[c].first >= 0; c = cameFrom[c].first) walk.insert(walk.begin(), cameFrom[c].second);
    for (SolverAction a : walk) {
      input(a);
      if (!settle(screen) || !screen.onStage()) return;
    }
    ++chanceVisits;
  }

  // A neighbour that acts on nobody's arrival, walked to and back.
  void wasteTwoMoves(const GameScreen& screen) {
    AppStateGame& s = *screen;
    const NeighbourEntry* entry = s.map->getCell(s.curCell->idx);
    if (!entry) return;
    const std::pair<int, std::pair<SolverAction, SolverAction>> sides[] = {
        {entry->left, {SolverAction::Left, SolverAction::Right}},
        {entry->right, {SolverAction::Right, SolverAction::Left}},
        {entry->up, {SolverAction::Up, SolverAction::Down}},
        {entry->down, {SolverAction::Down, SolverAction::Up}}};
    for (const auto& [target, there] : sides) {
      const NeighbourEntry* n = target >= 0 ? s.map->getCell(target) : nullptr;
      if (!n) continue;
      const CellType t = n->cell->type;
      if (t != CellType::COLOR && t != CellType::NEUTRAL && t != CellType::START) continue;
      input(there.first);
      settle(screen);
      input(there.second);
      settle(screen);
      return;
    }
  }

  void noteMask(const AppStateGame& s) {
    if (!s.storedCell && !s.curCell->state.isFake) metKinds.insert(Save::galleryKey(s.curCell->type));
  }

  // The chapter game's level to play next, from the save file.
  std::pair<int, int> savedPlace() {
    const Json slot = savedSlot();
    return {slot.value("curChapter", 1), slot.value("curLevel", 1)};
  }

  // The place the chapter file stores after a win of (chapter, level).
  static std::pair<int, int> placeAfter(int chapterKey, int levelKey, std::pair<int, int> unchanged) {
    const std::string previous = Chapter::currentFile.value_or("chapters");
    Chapter::use("chapters");
    const ChapterRecord chapter = Chapter::load(chapterKey);
    std::pair<int, int> next = unchanged;
    if (!Chapter::isLastLevel(chapter, levelKey)) {
      next = {chapterKey, Chapter::getNextLevelKey(chapter, levelKey)};
    } else {
      for (const ChapterRecord& c : Chapter::allChapters["chapters"])
        if (c.key && *c.key == chapterKey + 1) next = {*c.key, c.firstLevel.value_or(-1)};
    }
    Chapter::use(previous);
    return next;
  }

  // Plays the chapter game's level on screen and checks what the save holds after it.
  LevelResult playChapterLevel(bool waste = false, bool curious = true) {
    const Json before = savedSlot();
    const int count = before.value("levelCount", 0);
    const std::pair<int, int> place = savedPlace();
    LevelResult r = playLevel(waste, curious && !waste);
    // In weird mode every move may be a detour, so a plan's time is only a guess:
    // a level lost on time is played again from the start-game menu, as a player would.
    for (int retry = 0; r.lostOnTime && retry < 3; ++retry) {
      EXPECT_TRUE(r.weird) << "chapter " << r.chapter << " level " << r.level
                           << " was lost on time though its plans fitted and nothing was left to chance";
      reach<AppStateStartGame>(20);
      const Json lost = savedSlot();
      EXPECT_EQ(lost["levelCount"], count) << "a level lost on time was counted";
      EXPECT_EQ(lost["record"], before["record"]);
      EXPECT_EQ(savedPlace(), place);
      checkClean("a level lost on time");
      ++timeLosses;
      launch("chapters", gamepad);
      r = playLevel(false, false);
    }
    EXPECT_TRUE(r.won) << "chapter " << r.chapter << " level " << r.level;
    if (!r.won) throw std::runtime_error("level not won");
    EXPECT_EQ(std::make_pair(r.chapter, r.level), place) << "the screen plays another level than the saved one";
    const Json after = savedSlot();
    const std::string where = "after chapter " + std::to_string(r.chapter) + " level " + std::to_string(r.level);
    EXPECT_EQ(after["levelCount"], count + 1) << where;
    EXPECT_EQ(after["record"].size(), size_t(count + 1)) << where;
    if (!after["record"].empty()) EXPECT_EQ(after["record"].back(), r.steps) << where;
    if (count + 1 < Com::SHADOW_COST)
      EXPECT_EQ(savedPlace(), placeAfter(r.chapter, r.level, place)) << where;
    for (const std::string& kind : metKinds)
      EXPECT_NE(std::find(after["maskGallery"].begin(), after["maskGallery"].end(), kind), after["maskGallery"].end())
          << where << ": the gallery lacks " << kind;
    checkClean(where);
    return r;
  }

  // Leaves the level on screen through the escape menu's second entry.
  void abandon() {
    ASSERT_TRUE(until([] { return game() != nullptr; }, 20));
    const auto screen = GameScreen::current();
    ASSERT_TRUE(screen && settle(screen));
    key(Keys::ESCAPE, 0.1);
    ASSERT_TRUE(until([screen] { return screen->state.is<S::WaitExitMenu>(); }, 5));
    key(Keys::DOWN);
    key(Keys::ENTER);
    reach<AppStateStartGame>(10);
  }

  // The replay picker on its saved level, that level played to a better result, and
  // back to the start-game menu.
  void betterReplay() {
    choose([](const StartGameStates& s) { return s.is<StartGameStates::LaunchReplay>(); });
    reach<AppStateReplay>(10);
    auto* picker = dynamic_cast<AppStateReplay*>(g.app().state.get());
    ASSERT_TRUE(until([picker] { return picker->state == AppStateReplay::States::Wait; }, 5));
    const int idx = picker->curIdx;
    const Json before = savedSlot();
    const int recorded = before["record"][size_t(idx)].get<int>();
    key(Keys::ENTER);
    LevelResult r = playLevel();
    ASSERT_TRUE(r.won);
    reach<AppStateReplay>(20);
    const Json after = savedSlot();
    EXPECT_LT(after["record"][size_t(idx)].get<int>(), recorded) << "the replay did not better the record";
    EXPECT_EQ(after["levelCount"], before["levelCount"]);
    EXPECT_EQ(after["curChallenge"], idx);
    EXPECT_FALSE(AppStateGame::replay);
    checkClean("the replay");
    auto* back = dynamic_cast<AppStateReplay*>(g.app().state.get());
    ASSERT_TRUE(until([back] { return back->state == AppStateReplay::States::Wait; }, 5));
    key(Keys::ESCAPE);
    reach<AppStateStartGame>(10);
  }

  // The gallery stepped through every mask it holds, then left.
  void wholeGallery() {
    choose([](const StartGameStates& s) { return s.is<StartGameStates::LaunchGallery>(); });
    reach<AppStateGallery>(10);
    auto* gallery = dynamic_cast<AppStateGallery*>(g.app().state.get());
    const auto waiting = [gallery] { return gallery->state == AppStateGallery::States::WaitChoice; };
    ASSERT_TRUE(until(waiting, 5));
    const Json keys = savedSlot()["maskGallery"];
    ASSERT_EQ(size_t(gallery->galleryLength), keys.size());
    std::set<std::string> shown;
    for (int i = 0; i < gallery->galleryLength; ++i) {
      shown.insert(Save::galleryKey(gallery->getCurrentMaskType()));
      key(Keys::RIGHT);
      ASSERT_TRUE(until(waiting, 5));
    }
    EXPECT_EQ(gallery->index, 0) << "the gallery did not wrap round";
    EXPECT_EQ(shown.size(), keys.size());
    key(Keys::ESCAPE);
    reach<AppStateStartGame>(10);
    checkClean("the gallery");
  }

  GameHarness g;
  unsigned seed = 20261214;
  std::mt19937 rng;
  bool gamepad = false;
  int lastSteps = 0;
  bool lastTimeUp = false;
  bool lastWeird = false;
  int chanceVisits = 0;
  int timeLosses = 0;  // levels lost on time to weird detours, then played again
  double planSeconds = 0;  // wall time spent planning
  int timedLevels = 0;  // levels played with a gather phase against the timer  // random cells sought out on purpose  // the move count of the level on screen, last seen
  long frames = 0;
  std::chrono::steady_clock::time_point wallStart;
  std::set<std::string> metKinds;
  std::vector<std::string> disagreements;
};

}  // namespace playthrough
