#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// Everything a headless run was given, frame by frame: the seed of the game's random
// source, the window size, each input with the number of frames run before it, and
// the frame count in all. Replaying it gives the same run, so a failure seen once can
// be watched again. Stored as text, one line per input:
//
//   orvanel input log 1
//   seed 1234
//   size 1280 720
//   at 40 key-down 38
//   at 40 key-up 38
//   at 90 stick 0.95 0
//   at 120 rate 30          (frames from here on last 1/30 s)
//   at 300 restart 5678     (the game started again with this seed, same home)
//   frames 420
struct InputLog {
  enum class Kind { KeyDown, KeyUp, ButtonDown, ButtonUp, Stick, Quit, Rate, Restart };
  struct Entry {
    int frame = 0;
    Kind kind = Kind::Quit;
    double x = 0;  // key code, button, stick x or frame rate
    double y = 0;  // stick y
    std::uint64_t seed = 0;  // a restart's seed
    bool operator==(const Entry&) const = default;
  };

  std::uint64_t seed = 0;
  int width = 1280;
  int height = 720;
  int frames = 0;
  std::vector<Entry> entries;

  bool operator==(const InputLog&) const = default;

  std::string text() const;
  // Throws std::runtime_error naming the line that is not understood.
  static InputLog parse(const std::string& text);
  void save(const std::string& path) const;
  static InputLog load(const std::string& path);
};

}  // namespace testing_support
