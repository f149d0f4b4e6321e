#pragma once

#include <functional>
#include <string>
#include <vector>

#include "InputLog.h"
#include "platform/Events.h"
#include "platform/Geometry.h"

namespace platform {
class DisplayObject;
}

namespace testing_support {

// Runs the real platform headless: SDL's dummy video and audio drivers, a window of
// a chosen size, and the virtual clock. Input goes through SDL's event queue, the
// same path the platform delivers real input on.
class Harness {
public:
  // Opens the window (not full-screen) at the given size and calls `onStage`, as the
  // game's entry does once the stage exists.
  explicit Harness(int width = 1280, int height = 720, std::function<void()> onStage = nullptr);
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // Runs `frames` frames, moving the virtual clock by 1/fps before each.
  void step(int frames = 1, double fps = 62.0);
  // Runs frames until `done` answers true or `maxSeconds` of virtual time pass;
  // true when `done` was reached.
  bool runUntil(const std::function<bool()>& done, double maxSeconds, double fps = 62.0);
  // Runs frames for this much virtual time.
  void runFor(double seconds, double fps = 62.0);

  // Key codes as the game sees them (letters as upper-case codes, KeyCode::...).
  void keyDown(int keyCode);
  void keyUp(int keyCode);
  void keyPress(int keyCode);  // down then up, delivered at the next frame
  // Gamepad: a virtual controller is attached on first use.
  void stick(double x, double y);
  void buttonDown(int button);
  void buttonUp(int button);
  void button(int button);  // down then up
  void quitEvent();
  // An audio output device going away (a headset unplugged) or appearing, as SDL
  // reports it; delivered at the next frame.
  void audioDeviceRemoved();
  void audioDeviceAdded();

  // What the window was opened with: SDL's value of a hint ("" when unset), and
  // whether the window draws in real pixels on a high-density screen.
  static std::string hint(const std::string& name);
  bool allowsHighDpi() const;
  // The renderer's size in pixels.
  void outputSize(int& width, int& height) const;

  // From now on every input and frame is appended to `log` (nullptr: no more).
  void recordInto(InputLog* log) { log_ = log; }

  bool closed() const;
  // Draws the current display list and saves it.
  bool savePNG(const std::string& path) const;
  // The current frame's pixels, 0xAARRGGBB.
  std::vector<uint32_t> pixels(int* width = nullptr, int* height = nullptr) const;
  uint32_t pixel(int x, int y) const;

private:
  void ensureGamepad();
  void note(InputLog::Kind kind, double x = 0, double y = 0);
  InputLog* log_ = nullptr;
  double loggedRate_ = 62.0;
  int joystickIndex_ = -1;
  void* gamepad_ = nullptr;
};

// Compares two images; true when every channel of every pixel differs by at most
// `tolerance` and no more than `maxBadFraction` of pixels differ at all beyond it.
bool imagesClose(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance,
                 double maxBadFraction = 0.0);
// An image of width × height made `scale` times larger, each pixel repeated.
std::vector<uint32_t> enlarged(const std::vector<uint32_t>& pixels, int width, int height, int scale);
// Where something is seen on the stage: the box of the pixels that change when
// `show(false)` takes it away, between two drawings of the frame as it stands (no
// time passes; `show(true)` puts it back). A channel changing by no more than
// `tolerance` does not count, so the faint tail of a fading picture is not seen.
// Empty when nothing changes.
platform::Rectangle drawnBounds(const Harness& h, const std::function<void(bool)>& show, int tolerance = 12);
// The same for a display object, taken away by hiding it.
platform::Rectangle drawnBounds(const Harness& h, platform::DisplayObject& object, int tolerance = 12);
// Loads a PNG as 0xAARRGGBB pixels; false when it cannot be read.
bool loadPNG(const std::string& path, std::vector<uint32_t>& pixels, int& width, int& height);
// Compares the harness's current frame with a golden PNG in tests/golden/. When the
// golden file is missing, or ORVANEL_UPDATE_GOLDEN is set, writes it and passes.
bool matchesGolden(const Harness& h, const std::string& name, int tolerance = 3, double maxBadFraction = 0.001);

// A fresh working directory for one test: `assets` links to the built assets,
// HOME points inside it, and the old directory and HOME come back afterwards.
class TempWorkDir {
public:
  TempWorkDir();
  ~TempWorkDir();
  const std::string& path() const { return path_; }

private:
  std::string path_;
  std::string oldCwd_;
  std::string oldHome_;
};

}  // namespace testing_support
