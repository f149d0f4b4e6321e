/*
 * Drives the game's platform layer without a screen for tests. The constructor chooses dummy video
 * and audio drivers, a virtual clock and a forced window size before opening the stage; the
 * destructor reverses each choice. step() advances the virtual clock one frame at a time and runs
 * a frame, noting each input and rate change into an attached InputLog so a run can be replayed.
 * Key and quit inputs become pushed SDL events; gamepad input goes through a virtual joystick made
 * on first use. Free functions read frames back, compare images and keep golden copies.
 */
#include "Harness.h"

#include <SDL.h>
#include <stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "Save.h"
#include "platform/Clock.h"
#include "platform/DisplayObject.h"
#include "platform/Input.h"
#include "platform/PixelBounds.h"
#include "platform/Lib.h"
#include "platform/RenderContext.h"

namespace testing_support {

using platform::Clock;
using platform::Lib;

Harness::Harness(int width, int height, std::function<void()> onStage) {
  // The environment is set before Lib::open, so SDL finds these drivers when it starts.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
  // With a virtual clock, frame time passes only when step() advances it.
  Clock::useVirtual();
  Lib::forceWindowSize(width, height);
  // Frames are drawn when a test looks at them; drawing every frame in software
  // only slows the tests down.
  Lib::setDrawEveryFrame(false);
  Lib::open(onStage, 0, 0, 62.0, 0x000000, Lib::FULLSCREEN | Lib::HARDWARE, "Quillmere - Orvanel");
}

Harness::~Harness() {
  // The joystick is closed before its virtual device is detached.
  if (gamepad_) SDL_JoystickClose(static_cast<SDL_Joystick*>(gamepad_));
  if (joystickIndex_ >= 0) SDL_JoystickDetachVirtual(joystickIndex_);
  Lib::shutdown();
  // The forced size, per-frame drawing and real clock go back to their defaults for code run after
  // this harness.
  Lib::forceWindowSize(0, 0);
  Lib::setDrawEveryFrame(true);
  Clock::useReal();
}

void Harness::step(int frames, double fps) {
  for (int i = 0; i < frames && !closed(); ++i) {
    if (log_) {
      // A rate change is noted before the frame count rises, so it belongs to the frame it applies
      // to.
      if (fps != loggedRate_) note(InputLog::Kind::Rate, fps);
      loggedRate_ = fps;
      ++log_->frames;
    }
    // Each frame begins and ends with the save's file work done, unless a test
    // holds the disk back on purpose: frames never wait on it in the game either.
    Save::awaitFileWork();
    // Each frame advances game time by exactly 1/fps seconds.
    Clock::advance(1.0 / fps);
    Lib::runFrame();
    Save::awaitFileWork();
  }
}

void Harness::note(InputLog::Kind kind, double x, double y) {
  if (log_) log_->entries.push_back({log_->frames, kind, x, y, 0});
}

bool Harness::runUntil(const std::function<bool()>& done, double maxSeconds, double fps) {
  // Time is measured on the virtual clock: for example 2 seconds at 62 fps gives at most about 124
  // frames.
  const double end = Clock::now() + maxSeconds;
  while (Clock::now() < end && !closed()) {
    if (done()) return true;
    step(1, fps);
  }
  // done() is checked once more after time runs out or the game closes.
  return done();
}

void Harness::runFor(double seconds, double fps) {
  // Rounds to whole frames: 0.5 seconds at 62 fps runs 31 frames.
  int frames = int(std::lround(seconds * fps));
  step(frames, fps);
}

namespace {
void pushKey(Uint32 type, int keyCode) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = platform::sdlKeycodeFromKeyCode(keyCode);
  // The scancode is derived from the keycode, so both parts of the event agree.
  e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
  SDL_PushEvent(&e);
}
}  // namespace

void Harness::keyDown(int keyCode) {
  note(InputLog::Kind::KeyDown, keyCode);
  pushKey(SDL_KEYDOWN, keyCode);
}
void Harness::keyUp(int keyCode) {
  note(InputLog::Kind::KeyUp, keyCode);
  pushKey(SDL_KEYUP, keyCode);
}
void Harness::keyPress(int keyCode) {
  keyDown(keyCode);
  keyUp(keyCode);
}

void Harness::ensureGamepad() {
  // The virtual gamepad is made once and then reused.
  if (gamepad_) return;
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Virtual gamepad";
  joystickIndex_ = SDL_JoystickAttachVirtualEx(&desc);
  // Throws if SDL refuses the virtual device, with SDL's error text.
  if (joystickIndex_ < 0) throw std::runtime_error(std::string("virtual gamepad: ") + SDL_GetError());
  gamepad_ = SDL_JoystickOpen(joystickIndex_);
  if (!gamepad_) throw std::runtime_error(std::string("virtual gamepad: ") + SDL_GetError());
  // Lets the platform see the controller arrive, as with one plugged in while running.
  SDL_PumpEvents();
  Lib::pumpEvents();
}

void Harness::stick(double x, double y) {
  note(InputLog::Kind::Stick, x, y);
  ensureGamepad();
  auto* js = static_cast<SDL_Joystick*>(gamepad_);
  // Input is clamped to [-1, 1] and scaled: 0.5 becomes 16384 and -1 becomes -32767.
  auto v = [](double d) { return Sint16(std::lround(std::clamp(d, -1.0, 1.0) * 32767)); };
  SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTX, v(x));
  SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTY, v(y));
  // Pumping makes SDL take up the new axis values before the next frame.
  SDL_PumpEvents();
}

void Harness::buttonDown(int button) {
  note(InputLog::Kind::ButtonDown, button);
  ensureGamepad();
  SDL_JoystickSetVirtualButton(static_cast<SDL_Joystick*>(gamepad_), button, SDL_PRESSED);
  SDL_PumpEvents();
}

void Harness::buttonUp(int button) {
  note(InputLog::Kind::ButtonUp, button);
  ensureGamepad();
  SDL_JoystickSetVirtualButton(static_cast<SDL_Joystick*>(gamepad_), button, SDL_RELEASED);
  SDL_PumpEvents();
}

void Harness::button(int b) {
  buttonDown(b);
  buttonUp(b);
}

void Harness::quitEvent() {
  note(InputLog::Kind::Quit);
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

namespace {
void pushAudioDevice(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  e.adevice.which = type == SDL_AUDIODEVICEADDED ? 0 : 2;  // an index when added, an open device's id when removed
  e.adevice.iscapture = 0;
  SDL_PushEvent(&e);
}
}  // namespace

void Harness::audioDeviceRemoved() { pushAudioDevice(SDL_AUDIODEVICEREMOVED); }
void Harness::audioDeviceAdded() { pushAudioDevice(SDL_AUDIODEVICEADDED); }

std::string Harness::hint(const std::string& name) {
  const char* value = SDL_GetHint(name.c_str());
  // An unset hint reads as an empty string.
  return value ? value : "";
}

bool Harness::allowsHighDpi() const {
  // Without a render context or renderer there is no window, and the answer is false.
  SDL_Renderer* renderer = Lib::renderContext() ? Lib::renderContext()->renderer() : nullptr;
  SDL_Window* window = renderer ? SDL_RenderGetWindow(renderer) : nullptr;
  return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_ALLOW_HIGHDPI);
}

void Harness::outputSize(int& width, int& height) const {
  width = height = 0;
  // Both sizes stay 0 when there is no render context.
  if (Lib::renderContext()) SDL_GetRendererOutputSize(Lib::renderContext()->renderer(), &width, &height);
}

bool Harness::closed() const { return Lib::closed(); }

bool Harness::savePNG(const std::string& path) const { return Lib::savePNG(path); }

std::vector<uint32_t> Harness::pixels(int* width, int* height) const {
  // Frames are not drawn every step, so this one is drawn before its pixels are read.
  Lib::renderFrame(false);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  Lib::readPixels(px, w, h);
  if (width) *width = w;
  if (height) *height = h;
  return px;
}

uint32_t Harness::pixel(int x, int y) const {
  int w = 0, h = 0;
  auto px = pixels(&w, &h);
  // A point outside the frame reads as 0.
  if (x < 0 || y < 0 || x >= w || y >= h) return 0;
  return px[size_t(y) * w + x];
}

bool imagesClose(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance, double maxBadFraction) {
  if (a.size() != b.size()) return false;
  size_t bad = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    // Only the low three bytes are compared, so alpha is ignored; a pixel is bad once any one of
    // them differs by more than tolerance.
    for (int shift = 0; shift < 24; shift += 8) {
      int ca = (a[i] >> shift) & 0xFF, cb = (b[i] >> shift) & 0xFF;
      if (std::abs(ca - cb) > tolerance) {
        ++bad;
        break;
      }
    }
  }
  // For example 1000 pixels with maxBadFraction 0.01 allow at most 10 bad ones.
  return double(bad) <= maxBadFraction * double(a.size());
}

std::vector<uint32_t> enlarged(const std::vector<uint32_t>& pixels, int width, int height, int scale) {
  std::vector<uint32_t> out(size_t(width) * scale * size_t(height) * scale);
  // Nearest-neighbour scaling: each output pixel takes the source pixel at its coordinates divided
  // by scale.
  for (size_t y = 0; y < out.size() / (size_t(width) * scale); ++y)
    for (size_t x = 0; x < size_t(width) * scale; ++x)
      out[y * width * scale + x] = pixels[(y / scale) * width + x / scale];
  return out;
}

platform::Rectangle drawnBounds(const Harness& h, const std::function<void(bool)>& show, int tolerance) {
  int w = 0, ht = 0;
  const auto with = h.pixels(&w, &ht);
  // The frame is drawn once shown and once hidden, then shown again; the bounds cover the pixels
  // that differ between the two.
  show(false);
  const auto without = h.pixels();
  show(true);
  return platform::boundsWhere(w, ht, [&](int x, int y) {
    const size_t i = size_t(y) * w + x;
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(int((with[i] >> shift) & 0xFF) - int((without[i] >> shift) & 0xFF)) > tolerance) return true;
    return false;
  });
}

platform::Rectangle drawnBounds(const Harness& h, platform::DisplayObject& object, int tolerance) {
  const bool was = object.visible;
  // The object's own visibility is restored afterwards; if it was already hidden, both frames
  // match.
  return drawnBounds(h, [&](bool shown) { object.visible = shown && was; }, tolerance);
}

bool loadPNG(const std::string& path, std::vector<uint32_t>& pixels, int& width, int& height) {
  int n = 0;
  // stb_image is asked for four channels, RGBA, whatever the file holds.
  unsigned char* data = stbi_load(path.c_str(), &width, &height, &n, 4);
  if (!data) return false;
  pixels.resize(size_t(width) * height);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const unsigned char* p = data + i * 4;
    // Bytes are packed as ARGB, with alpha in the top byte.
    pixels[i] = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  }
  stbi_image_free(data);
  return true;
}

bool matchesGolden(const Harness& h, const std::string& name, int tolerance, double maxBadFraction) {
  namespace fs = std::filesystem;
  const fs::path golden = fs::path(ORVANEL_GOLDEN_DIR) / (name + ".png");
  const fs::path actual = fs::path(ORVANEL_BINARY_DIR) / "golden-actual" / (name + ".png");
  fs::create_directories(actual.parent_path());
  h.savePNG(actual.string());
  // With no golden image, or when updating is asked for in the environment, the new frame becomes
  // the golden one and the check passes.
  if (!fs::exists(golden) || std::getenv("ORVANEL_UPDATE_GOLDEN")) {
    fs::create_directories(golden.parent_path());
    fs::copy_file(actual, golden, fs::copy_options::overwrite_existing);
    return true;
  }
  std::vector<uint32_t> a, b;
  int aw, ah, bw, bh;
  if (!loadPNG(golden.string(), a, aw, ah) || !loadPNG(actual.string(), b, bw, bh)) return false;
  // Images of different sizes never match.
  if (aw != bw || ah != bh) return false;
  // Saved frames are opaque: compare colours only.
  for (auto& p : a) p |= 0xFF000000u;
  for (auto& p : b) p |= 0xFF000000u;
  return imagesClose(a, b, tolerance, maxBadFraction);
}

TempWorkDir::TempWorkDir() {
  namespace fs = std::filesystem;
  oldCwd_ = fs::current_path().string();
  if (const char* h = std::getenv("HOME")) oldHome_ = h;
  char tmpl[] = "/tmp/orvanel-test-XXXXXX";
  // mkdtemp replaces the X's with a unique name and creates the folder.
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
  fs::create_directories(fs::path(path_) / "home");
  std::error_code ec;
  // An error here is ignored; the assets link is left missing.
  fs::create_directory_symlink(fs::path(ORVANEL_RUN_DIR) / "assets", fs::path(path_) / "assets", ec);
  // HOME points at the empty home folder, so the game finds no save file there.
  setenv("HOME", (path_ + "/home").c_str(), 1);
  fs::current_path(path_);
}

TempWorkDir::~TempWorkDir() {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::current_path(oldCwd_, ec);
  // HOME is restored only if it was set before.
  if (!oldHome_.empty()) setenv("HOME", oldHome_.c_str(), 1);
  // The whole temporary tree goes, home folder included; errors are ignored.
  fs::remove_all(path_, ec);
}

}  // namespace testing_support
