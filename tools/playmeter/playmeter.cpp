// Runs the game as its entry does (the real window, renderer and clock), waits at
// the title, then plays a level of the chapter game for a while, and prints what
// the process holds in memory and what each frame costs at the title and during
// play. The start-game menu is passed over: the level is opened the way that menu
// opens it, with a save slot of a player who has met every kind of mask.
//
//   playmeter [title seconds] [play seconds]
//
// Run it from the folder holding assets/, with a HOME of its own (it writes the
// save file there). tools/measure-play.sh runs it under a virtual display.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "App.h"
#include "AppStateGame.h"
#include "AppStateTitle.h"
#include "CellType.h"
#include "Chapter.h"
#include "Save.h"
#include "platform/Clock.h"
#include "platform/Events.h"
#include "platform/Lib.h"

namespace {

// The level played: chapter 2, level 1, whose two reds pair to open the timed
// gather phase.
constexpr int kChapter = 2;
constexpr int kLevel = 1;
// Keys that pair the reds from the start cell, then a walk along the bottom row
// that never activates the start cell.
const int kOpening[] = {platform::KeyCode::DOWN, platform::KeyCode::SPACE, platform::KeyCode::DOWN,
                        platform::KeyCode::SPACE};
const int kWalk[] = {platform::KeyCode::LEFT,  platform::KeyCode::SPACE, platform::KeyCode::RIGHT,
                     platform::KeyCode::RIGHT, platform::KeyCode::SPACE, platform::KeyCode::LEFT,
                     platform::KeyCode::UP,    platform::KeyCode::DOWN};

struct Memory {
  double rssMb = 0;
  double peakMb = 0;
};

Memory memory() {
  Memory m;
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) m.rssMb = std::stod(line.substr(6)) / 1024;
    if (line.rfind("VmHWM:", 0) == 0) m.peakMb = std::stod(line.substr(6)) / 1024;
  }
  return m;
}

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

void seasonedPlayer() {
  Save::slot().set("firstPlay", false);
  Save::slot().set("levelCount", 100);
  for (int k = 0; k < CellType::KIND_COUNT; ++k) {
    const auto kind = CellType::Index(k);
    if (kind == CellType::COLOR) Save::addMask(CellType::color("red"));
    else if (kind == CellType::TELEPORT) Save::addMask(CellType::teleport(1));
    else Save::addMask(kind);
  }
  Save::tutorial().set("seenStart", 20);
  Save::tutorial().set("firstStep", false);
  Save::saveSettings();
}

AppStateGame* game() { return App::instance ? dynamic_cast<AppStateGame*>(App::instance->state.get()) : nullptr; }

// One stretch of frames: CPU and wall time over it.
struct Window {
  double start = -1;
  double cpu0 = 0;
  long frames = 0;
  void begin() {
    start = platform::Clock::now();
    cpu0 = cpuSeconds();
    frames = 0;
  }
  void report(const char* what, const std::string& extra = "") const {
    const double wall = platform::Clock::now() - start;
    const double cpu = cpuSeconds() - cpu0;
    const Memory m = memory();
    std::printf("%-6s VmRSS %.1f MB  VmHWM %.1f MB  %.2f ms CPU a frame  %.1f frames/s  over %.1f s%s\n", what,
                m.rssMb, m.peakMb, frames ? cpu * 1e3 / double(frames) : 0.0, wall > 0 ? double(frames) / wall : 0.0,
                wall, extra.c_str());
    std::fflush(stdout);
  }
};

class Meter {
public:
  Meter(double titleSeconds, double playSeconds) : titleSeconds_(titleSeconds), playSeconds_(playSeconds) {}

  void frame() {
    const double now = platform::Clock::now();
    switch (phase_) {
      case Phase::ToTitle:
        if (App::instance && App::instance->state && dynamic_cast<AppStateTitle*>(App::instance->state.get())) {
          titleAt_ = now;
          phase_ = Phase::Title;
          seasonedPlayer();
        } else if (now - startAt_ > 60) {
          std::fprintf(stderr, "playmeter: the title never came\n");
          platform::Lib::close();
        }
        return;
      case Phase::Title:
        // The last five seconds (at most) of the wait are measured, after the intro.
        if (window_.start < 0 && now - titleAt_ >= std::max(0.0, titleSeconds_ - 5)) window_.begin();
        if (window_.start >= 0) ++window_.frames;
        if (now - titleAt_ >= titleSeconds_) {
          window_.report("title");
          window_ = {};
          openLevel();
          phase_ = Phase::Play;
          playAt_ = now;
        }
        return;
      case Phase::Play: {
        AppStateGame* g = game();
        if (window_.start < 0 && g && g->gathering) window_.begin();
        if (window_.start >= 0) ++window_.frames;
        if (g && g->timeUp) {
          if (g->state.is<AppStateGame::States::EndTimeUp>() || now - timeUpAt_ > 10) {
            openLevel();
          } else if (timeUpAt_ < playAt_) {
            timeUpAt_ = now;
          }
        } else if (g && g->state.is<AppStateGame::States::WaitText>()) {
          press(platform::KeyCode::SPACE);  // read: on with the level
        } else if (g && g->state.is<AppStateGame::States::ChooseMove>() && !g->currentlyPlayingAction) {
          steps_ = std::max(steps_, long(g->steps));
          press(key_ < std::size(kOpening) ? kOpening[key_] : kWalk[(key_ - std::size(kOpening)) % std::size(kWalk)]);
          ++key_;
        }
        if (window_.start < 0 && now - playAt_ > 60) {
          std::fprintf(stderr, "playmeter: the gather phase never started\n");
          platform::Lib::close();
        }
        if (window_.start >= 0 && now - window_.start >= playSeconds_) {
          window_.report("play", "  (" + std::to_string(levels_) + " level openings)");
          platform::Lib::close();
        }
        return;
      }
    }
  }

private:
  enum class Phase { ToTitle, Title, Play };

  void openLevel() {
    Chapter::use("chapters");
    Save::slot().set("curChapter", kChapter);
    Save::slot().set("curLevel", kLevel);
    Save::saveSettings();
    App::instance->setState<AppStateGame>();
    key_ = 0;
    ++levels_;
    timeUpAt_ = -1;
  }

  static void press(int code) {
    platform::KeyboardEvent e{code, 0};
    platform::Lib::stage().onKeyDown.emit(e);
    platform::Lib::stage().onKeyUp.emit(e);
  }

  double titleSeconds_;
  double playSeconds_;
  double startAt_ = platform::Clock::now();
  Phase phase_ = Phase::ToTitle;
  double titleAt_ = 0;
  double playAt_ = 0;
  double timeUpAt_ = -1;
  Window window_;
  size_t key_ = 0;
  long steps_ = 0;
  int levels_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const double titleSeconds = argc > 1 ? std::atof(argv[1]) : 10;
  const double playSeconds = argc > 2 ? std::atof(argv[2]) : 20;
  Meter meter(titleSeconds, playSeconds);
  try {
    platform::Lib::create(
        [&meter] {
          auto& stage = platform::Lib::stage();
          stage.align = platform::StageAlign::TOP_LEFT;
          stage.scaleMode = platform::StageScaleMode::NO_SCALE;
          App::main();
          // English, so the language chooser is passed.
          Save::settings().set("lang", "en");
          Save::saveSettings();
          stage.onEnterFrame.add([&meter] { meter.frame(); });
        },
        0, 0, 62.0, 0x000000, platform::Lib::FULLSCREEN | platform::Lib::HARDWARE, "Quillmere - Orvanel");
  } catch (const std::exception& e) {
    std::cerr << "playmeter: " << e.what() << std::endl;
    return 1;
  }
  return 0;
}
