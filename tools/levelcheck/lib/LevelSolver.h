#pragma once

#include "Chapter.h"
#include "Map.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// What the solver needs to know of a level beyond its grid.
struct SolverRules {
  int requiredFire = 0;  // the fire a start cell asks for before it wins
  bool special = false;  // a rainbow or shadow labyrinth: no colours, no gathering, an exit wins
};

// A moment of play, as the game screen holds it. Cells are named by their index in the
// grid (`CellRecord::idx`).
struct PlayPosition {
  int cell = -1;          // the cell the mask stands on
  int storedCell = -1;    // during a weird detour: the real cell the mask returns to (cell is then ignored)
  int pendingCell = -1;   // a colour cell waiting for its twin
  std::vector<std::string> confirmedColours;
  bool gathering = false;
  std::vector<int> fireTaken;   // mean cells whose fire is gathered
  bool standingOnMean = false;  // the current cell is mean and still holds its fire
  bool weirdMode = false;
  std::vector<int> brokenRemoved;  // broken cells already left, so gone from the grid
  double timeLeft = std::numeric_limits<double>::infinity();
};

enum class SolverAction { Left, Right, Up, Down, Activate };

// One input of a plan. `random` marks an input whose outcome depends on chance (a
// weird detour, an automatic cell, a mad teleport, a back-to-start cell, the weird
// cell's draw): the caller plays it and plans again from where the mask ends up.
// `expectedCell` is where the mask stands afterwards when chance does its worst (-1 once
// the level is won).
struct PlanStep {
  SolverAction action;
  int expectedCell;
  bool random;
};

struct SolverPlan {
  bool winnable = false;  // whatever chance does from here, a win stays within reach
  std::vector<PlanStep> steps;
  int moves = 0;               // moves of the plan, chance at its worst
  double gatherSeconds = 0;    // the timed part of the plan, chance at its worst
  bool fitsTime = false;       // gatherSeconds within the position's timeLeft
};

// What the level check learns from one start cell.
struct StartReport {
  int cell = -1;
  bool winnable = false;
  int moves = -1;          // the fastest plan's moves, chance at its worst
  int luckyMoves = -1;     // the fewest moves of any win, chance at its best
  double gatherSeconds = -1;
  int budget = 0;          // seconds, keyboard
  int padBudget = 0;       // seconds, gamepad (95 %)
};

struct LevelReport {
  std::vector<StartReport> starts;
  std::vector<std::string> faults;
  bool timed = false;
  size_t states = 0;
};

// Proves a level winnable by the game's rules. The level is explored as a game between
// the player, who chooses moves and activations, and chance, which draws the random
// cells' outcomes:
//  - a level is winnable from a start when the player can play so that, whatever chance
//    draws, a win stays within reach (eject cells end the attempt, so the player never
//    steps on one and chance must never throw the mask onto one);
//  - dead ends a player can walk into are faults of their own: an automatic cell left
//    with no open direction, automatic cells that only lead to one another, and any
//    place, outside a running timer, from which no win can be reached at all;
//  - the fastest plan is the one whose gather phase is shortest when each random cell
//    draws its worst outcome (a weird detour costs one move there and back; an outcome
//    that only leads back round a loop is taken to let the mask through the next time).
// A won gather phase is timed at the animations' pace: a move 0.5 s, a rising flame
// 0.3 s (0.5 s for the last), a teleport 1.3 s, back-to-start 2.0 s, an automatic move
// 0.7 s before its slide, 2 s more to leave an iron cell; a pause cell holds the timer
// for 5 s or until the next rising flame ends, at most once per fire.
class LevelSolver {
public:
  LevelSolver(const std::string& data, SolverRules rules);
  ~LevelSolver();

  // The rules a level of a chapter file is played by at medium difficulty.
  static SolverRules rulesOf(const LevelRecord& level, bool special);
  // The time budget the game screen gives the level for the start `grid` drew last: from the
  // level record ("t" × 1.1) or the grid's own, 95 % of it rounded up with a gamepad.
  static int budget(const LevelRecord& level, Map& grid, bool gamepad, bool easy = false);

  // Every start cell: winnable, fastest plan, budget; and the level's dead ends.
  LevelReport check(const LevelRecord& level);
  // The plan from a moment of play.
  SolverPlan plan(const PlayPosition& from);

  Map& grid();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
