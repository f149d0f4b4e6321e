#include "ApplicationMain.h"

#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "App.h"
#include "Assets.h"
#include "ErrorLog.h"
#include "Save.h"
#include "platform/Lib.h"

ApplicationMain::Asset ApplicationMain::getAsset(const std::string& id) {
  const auto kind = Assets::kindOf(id);
  if (!kind) return {};
  if (*kind == "binary") {
    if (auto bytes = Assets::getBytes(id)) return *bytes;
  } else if (*kind == "sound" || *kind == "music") {
    if (auto sound = Assets::getSound(id)) return sound;
  } else if (*kind == "image") {
    if (auto image = Assets::getBitmapData(id)) return image;
  } else if (*kind == "text") {
    if (auto text = Assets::getText(id)) return *text;
  }
  return {};
}

void ApplicationMain::main() {
  platform::Lib::setPackage("Quillmere", "orvanel", "com.quillmere.tavik", "1.0.3");
  // The catalogue holds no icon, so the window opens without one.
  const Asset icon = getAsset("icon.png");
  const auto* iconImage = std::get_if<platform::BitmapDataPtr>(&icon);
  platform::Lib::create(
      [] {
        auto& stage = platform::Lib::stage();
        stage.align = platform::StageAlign::TOP_LEFT;
        stage.scaleMode = platform::StageScaleMode::NO_SCALE;
        App::main();
      },
      0, 0, 62.0, 0x000000, platform::Lib::FULLSCREEN | platform::Lib::HARDWARE, "Quillmere - Orvanel",
      iconImage ? *iconImage : nullptr);
}

void ApplicationMain::ending() { Save::endRunNow(platform::Lib::quitAsked); }

[[noreturn]] void ApplicationMain::terminating() {
  Save::endRunNow(platform::Lib::quitAsked);
  std::abort();
}

void ApplicationMain::watchEndings() {
  // The X library ends the program with exit(1) when the display goes away; any
  // other exit() and the return from main come here too.
  std::atexit(&ApplicationMain::ending);
  std::set_terminate(&ApplicationMain::terminating);
}

int ApplicationMain::run() {
  // Under a file-size limit (ulimit -f) a write that would pass it fails with EFBIG
  // instead of ending the game, whoever writes: a save, the error log, or a library
  // filling a cache before the game has begun. A write to a pipe whose reader has
  // gone (standard error led to a log viewer since closed) fails instead of ending
  // the game with what it holds.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  watchEndings();
  try {
    main();
  } catch (...) {
    return topLevel(std::current_exception());
  }
  return App::exitStatus;
}

int ApplicationMain::topLevel(std::exception_ptr error) {
  std::string text = "unknown error";
  std::string stack;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    text = ErrorLog::describe(e);
    stack = ErrorLog::stackOf(&e);
  } catch (...) {
    stack = ErrorLog::stackOf(nullptr);
  }
  // What the run holds is written before anything is said: saying it may fail.
  Save::endRunNow(platform::Lib::quitAsked);
  // Printed for whoever started the game from a terminal, logged for everyone else.
  std::cerr << stack << "\nError : " << text << std::endl;
  ErrorLog::append(text, stack);
  return 1;
}
