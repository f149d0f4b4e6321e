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
  // An error that reached the top: its call stack and "Error : " with its text on
  // standard error, an entry in the error log; the exit status, 1.
  static int topLevel(std::exception_ptr error);
  static void main();
  static Asset getAsset(const std::string& id);
};
