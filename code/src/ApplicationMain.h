#pragma once

#include <exception>
#include <string>
#include <variant>

#include "platform/BitmapData.h"
#include "platform/Sound.h"

// The program's entry: opens the game's window and runs it until it closes.
class ApplicationMain {
public:
  // What a catalogued loose file gives, by its kind: bytes or text, a sound, an image;
  // nothing for an id outside the catalogue.
  using Asset = std::variant<std::monostate, std::string, platform::SoundPtr, platform::BitmapDataPtr>;

  // Runs the game; the process's exit status.
  static int run();
  // An error that reached the top: what the run holds written, then its call stack
  // and "Error : " with its text on standard error and an entry in the error log;
  // the exit status, 1.
  static int topLevel(std::exception_ptr error);
  // From here on, every ending the process lives to see writes what the run holds
  // first: exit() from anywhere (the X library's when the display goes away), the
  // return from main, and std::terminate. Each waits Save::QUIT_WAIT seconds at most
  // for a disk that does not answer, less when asked to end again meanwhile.
  static void watchEndings();
  static void main();
  static Asset getAsset(const std::string& id);

private:
  static void ending();
  [[noreturn]] static void terminating();
};
