/*
 * Holds the one window, renderer and stage of the process, and runs the frames that feed input to
 * the stage and draw it. open() starts SDL, sizes the window and stage from the desktop or a
 * forced size, and adds a fresh root sprite. Each runFrame() then pumps events, runs enter-frame
 * listeners and tweens, and draws. create() repeats runFrame at a fixed rate until close() sets
 * the closing flag, which every step rechecks, and then calls shutdown(), which tears everything
 * down in reverse. SIGHUP, SIGINT and SIGTERM are stored by a handler and turned into a window
 * close at the next pump.
 */
#include "platform/Lib.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <map>
#include <stdexcept>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/Actuate.h"
#include "platform/Callbacks.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/Mixer.h"
#include "platform/RenderContext.h"
#include "platform/StageFit.h"

namespace platform {
namespace {

// x and y hold the last left-stick values, each from -1 to 1, so that every axis event can report
// both.
struct Controller {
  SDL_GameController* handle = nullptr;
  double x = 0;
  double y = 0;
};

// open is false before open() and again after shutdown(). closing is set by close() and is cleared
// only by the next open().
struct State {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<RenderContext> ctx;
  std::shared_ptr<Stage> stage = std::make_shared<Stage>();
  std::shared_ptr<Sprite> current;
  double fps = 60;
  uint32_t background = 0;
  bool open = false;
  bool closing = false;
  int forcedWidth = 0;
  int forcedHeight = 0;
  bool drawEveryFrame = true;
  StageFit fit;
  std::map<SDL_JoystickID, Controller> controllers;
  Lib::Package package;
};

// A function-local static, built on first use and shared by every Lib call.
State& S() {
  static State s;
  return s;
}

// The signals that ask a program to end: the terminal closed (SIGHUP), Ctrl-C
// (SIGINT), the session ending (SIGTERM). Each becomes a close of the window at the
// next pump of events, so the game ends its own way. A signal the program was started
// ignoring (nohup) stays ignored.
constexpr int kQuitSignals[] = {SIGHUP, SIGINT, SIGTERM};
// Written only by the signal handler and read and cleared in pumpEvents and quitAsked, hence
// volatile sig_atomic_t.
volatile std::sig_atomic_t quitSignal = 0;
// Both arrays are indexed like kQuitSignals and record the handler to restore and whether this
// code installed one.
struct sigaction previousAction[std::size(kQuitSignals)];
bool caught[std::size(kQuitSignals)] = {};

// Only stores the signal number: all real work waits for the game thread.
extern "C" void onQuitSignal(int signal) { quitSignal = signal; }

void catchQuitSignals() {
  quitSignal = 0;
  for (size_t i = 0; i < std::size(kQuitSignals); ++i) {
    struct sigaction current {};
    // A signal whose handler is not the default one is left alone, whether ignored or already
    // handled. A failed query also leaves the signal alone.
    if (sigaction(kQuitSignals[i], nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    // Marked as caught only when installing succeeded, so release restores only what was replaced.
    caught[i] = sigaction(kQuitSignals[i], &action, &previousAction[i]) == 0;
  }
}

void releaseQuitSignals() {
  for (size_t i = 0; i < std::size(kQuitSignals); ++i) {
    // The flags are cleared, so a second release does nothing.
    if (caught[i]) sigaction(kQuitSignals[i], &previousAction[i], nullptr);
    caught[i] = false;
  }
}

// -32768 divided by 32767 is just under -1, and the clamp brings it back to -1.
double axisValue(Sint16 v) { return std::clamp(v / 32767.0, -1.0, 1.0); }

// Skips joysticks SDL cannot treat as game controllers. The map is keyed by instance id, so a pad
// seen by the startup scan and again by an added event lands on one entry, and an older, different
// handle is closed.
void openController(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
  if (!gc) return;
  SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
  auto& c = S().controllers[id];
  if (c.handle && c.handle != gc) SDL_GameControllerClose(c.handle);
  c.handle = gc;
}

// Ids never opened, such as non-controller joysticks, are ignored.
void closeController(SDL_JoystickID id) {
  auto it = S().controllers.find(id);
  if (it == S().controllers.end()) return;
  if (it->second.handle) SDL_GameControllerClose(it->second.handle);
  S().controllers.erase(it);
}

// A mouse position in window points, in stage pixels.
MouseEvent onStage(int x, int y) { return {x * S().fit.pointX, y * S().fit.pointY}; }

void dispatch(const SDL_Event& e) {
  Stage& st = *S().stage;
  switch (e.type) {
    case SDL_QUIT:
      // A stage onQuit handler replaces the default close, so the game can delay or refuse ending.
      if (st.onQuit) st.onQuit(); else Lib::close();
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      KeyboardEvent k{keyCodeFromSDL(e.key.keysym.sym), charCodeFromSDL(e.key.keysym.sym)};
      if (e.type == SDL_KEYDOWN) st.onKeyDown.emit(k); else st.onKeyUp.emit(k);
      break;
    }
    case SDL_MOUSEBUTTONDOWN: st.onMouseDown.emit(onStage(e.button.x, e.button.y)); break;
    case SDL_MOUSEBUTTONUP: st.onMouseUp.emit(onStage(e.button.x, e.button.y)); break;
    case SDL_MOUSEMOTION: st.onMouseMove.emit(onStage(e.motion.x, e.motion.y)); break;
    case SDL_CONTROLLERDEVICEADDED: openController(e.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: closeController(e.cdevice.which); break;
    case SDL_CONTROLLERAXISMOTION: {
      auto it = S().controllers.find(e.caxis.which);
      if (it == S().controllers.end()) break;
      Controller& c = it->second;
      // Stores only the left stick's axes. The event carries both stored values, and other axes
      // emit nothing.
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) c.x = axisValue(e.caxis.value);
      else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) c.y = axisValue(e.caxis.value);
      else break;  // only the left stick steers
      st.onJoyAxisMove.emit({int(e.caxis.which), int(e.caxis.axis), c.x, c.y});
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      // Button events carry zero for both axis values.
      JoystickEvent j{int(e.cbutton.which), int(e.cbutton.button), 0, 0};
      if (e.type == SDL_CONTROLLERBUTTONDOWN) st.onJoyButtonDown.emit(j); else st.onJoyButtonUp.emit(j);
      break;
    }
    // Output devices only: the game records nothing.
    case SDL_AUDIODEVICEADDED:
      if (!e.adevice.iscapture) Mixer::audioDeviceChanged(true);
      break;
    case SDL_AUDIODEVICEREMOVED:
      if (!e.adevice.iscapture) Mixer::audioDeviceChanged(false);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: st.onActivate.emit(); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: st.onDeactivate.emit(); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: st.onResize.emit(); break;
        default: break;
      }
      break;
    default: break;
  }
}

}  // namespace

void Lib::setPackage(const std::string& company, const std::string& file, const std::string& packageId,
                     const std::string& version) {
  S().package = {company, file, packageId, version};
}

const Lib::Package& Lib::package() { return S().package; }

void Lib::forceWindowSize(int width, int height) {
  S().forcedWidth = width;
  S().forcedHeight = height;
}

// Throws if already open. Forced sizes must be set before this call, as they are read here.
void Lib::open(const std::function<void()>& onStage, int width, int height, double fps, uint32_t background, int flags,
               const std::string& title, const BitmapDataPtr& icon) {
  State& s = S();
  if (s.open) throw std::logic_error("the window is already open");
#if defined(__GLIBC__)
  // Pictures, packs and sounds come and go in blocks of hundreds of kilobytes to
  // megabytes. glibc raises its mapping threshold after the first such block is
  // freed and serves later ones from the heap, where freed memory mostly stays with
  // the process; fixed thresholds give each big block back when it is freed.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
  // Before SDL's own, which it then leaves alone: SDL knows no hang-up.
  catchQuitSignals();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) throw std::runtime_error(std::string("SDL_Init: ") + SDL_GetError());
  // Gamepads are optional: a machine without them still runs the game.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

  // A full-screen game that minimises whenever another window takes the focus is in
  // the way of Alt-Tab and workspaces; the environment variable still overrides it.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // On a high-density screen the renderer draws in real pixels, and the stage takes
  // the renderer's size in pixels, not the window's in points.
  Uint32 wflags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
  // A forced size also rules out full-screen, since the full-screen flag is added only in the
  // other branch.
  if (s.forcedWidth > 0 && s.forcedHeight > 0) {
    width = s.forcedWidth;
    height = s.forcedHeight;
  } else if (flags & FULLSCREEN) {
    wflags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  // Any size of zero or less takes display 0's desktop mode, or 1280 by 720 when that query fails.
  if (width <= 0 || height <= 0) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
      width = mode.w;
      height = mode.h;
    } else {
      width = 1280;
      height = 720;
    }
  }
  if (flags & BORDERLESS) wflags |= SDL_WINDOW_BORDERLESS;
  if (flags & RESIZABLE) wflags |= SDL_WINDOW_RESIZABLE;
  s.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, wflags);
  if (!s.window) throw std::runtime_error(std::string("SDL_CreateWindow: ") + SDL_GetError());
  if (icon) {
    // The surface borrows the icon's ARGB pixels with a pitch of width times 4 and is freed right
    // after it is set.
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(icon->pixels().data()), icon->width(),
                                                           icon->height(), 32, icon->width() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surf) {
      SDL_SetWindowIcon(s.window, surf);
      SDL_FreeSurface(surf);
    }
  }
  Uint32 rflags = (flags & HARDWARE) ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE;
  if (flags & VSYNC) rflags |= SDL_RENDERER_PRESENTVSYNC;
  s.renderer = SDL_CreateRenderer(s.window, -1, rflags);
  // If the requested renderer cannot be made, a plain software renderer without vsync is tried
  // before giving up.
  if (!s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  if (!s.renderer) throw std::runtime_error(std::string("SDL_CreateRenderer: ") + SDL_GetError());
  s.ctx = std::make_unique<RenderContext>(s.renderer);

  // The window's size is in points and the renderer's output is in real pixels. StageFit::of takes
  // both, and the stage size and mouse factors come from it.
  int windowWidth = width, windowHeight = height;
  SDL_GetWindowSize(s.window, &windowWidth, &windowHeight);
  int w = windowWidth, h = windowHeight;
  SDL_GetRendererOutputSize(s.renderer, &w, &h);
  s.fit = StageFit::of(w, h, windowWidth, windowHeight);
  // Everything drawn goes through the renderer's scale: pictures, text, particles
  // and fills are laid out in stage pixels and land on scale × scale real ones.
  if (s.fit.scale > 1) SDL_RenderSetScale(s.renderer, float(s.fit.scale), float(s.fit.scale));
  s.stage->stageWidth = s.fit.width;
  s.stage->stageHeight = s.fit.height;
  // A frame rate of zero or below falls back to 60.
  s.fps = fps > 0 ? fps : 60;
  s.background = background;
  s.closing = false;
  s.open = true;
  // Each open gets a fresh root sprite, and shutdown removes it again.
  s.current = std::make_shared<Sprite>();
  s.stage->addChild(s.current);
  // Pads already connected at start produce no added event, so they are opened here.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) openController(i);
  // Called last, once the stage, renderer and root sprite all exist.
  if (onStage) onStage();
}

void Lib::create(const std::function<void()>& onStage, int width, int height, double fps, uint32_t background, int flags,
                 const std::string& title, const BitmapDataPtr& icon) {
  open(onStage, width, height, fps, background, flags, title, icon);
  // At 60 fps the period is about 0.0167 s. Each frame moves next on by one period. After a slow
  // frame, next restarts one period after now, so no burst of frames follows.
  const double period = 1.0 / S().fps;
  double next = Clock::now();
  while (!closed()) {
    double now = Clock::now();
    if (now >= next) {
      runFrame();
      next += period;
      if (next < now) next = now + period;  // fell behind: do not try to catch up
    } else {
      // Sleeps at most 4 ms at a time, so the time is rechecked often.
      Clock::sleep(std::min(next - now, 0.004));
    }
  }
  shutdown();
}

void Lib::pumpEvents() {
  // The flag is cleared before dispatching, so a signal arriving meanwhile is kept for the next
  // pump. The synthetic quit follows the same path as a window close, including onQuit.
  if (quitSignal) {
    quitSignal = 0;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Callbacks::run([&] { dispatch(quit); });
  }
  SDL_Event e;
  while (!S().closing && SDL_PollEvent(&e)) Callbacks::run([&] { dispatch(e); });
}

bool Lib::runFrame() {
  State& s = S();
  // Closing is rechecked after every step, since any listener or tween may call close().
  if (!s.open || s.closing) return false;
  pumpEvents();
  if (s.closing) return false;
  s.stage->dispatchEnterFrame();
  if (s.closing) return false;
  Actuate::update();
  if (s.drawEveryFrame) renderFrame(true);
  return !s.closing;
}

void Lib::renderFrame(bool present) {
  State& s = S();
  if (!s.renderer) return;
  s.ctx->beginFrame(s.background);
  s.stage->render(*s.ctx, Transform{});
  s.ctx->endFrame();
  if (present) SDL_RenderPresent(s.renderer);
}

bool Lib::readPixels(std::vector<uint32_t>& pixels, int& width, int& height) {
  State& s = S();
  if (!s.renderer) return false;
  // The size is the renderer output in real pixels, not stage pixels.
  SDL_GetRendererOutputSize(s.renderer, &width, &height);
  pixels.assign(size_t(width) * height, 0);
  return SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) == 0;
}

bool Lib::savePNG(const std::string& path) {
  // Draws without presenting, so the pixels read are this frame's.
  renderFrame(false);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  if (!readPixels(px, w, h)) return false;
  std::vector<unsigned char> rgba(px.size() * 4);
  for (size_t i = 0; i < px.size(); ++i) {
    // ARGB becomes RGBA bytes with alpha forced opaque. For example, 0xFF336699 becomes 0x33,
    // 0x66, 0x99, 0xFF.
    rgba[i * 4 + 0] = (px[i] >> 16) & 0xFF;
    rgba[i * 4 + 1] = (px[i] >> 8) & 0xFF;
    rgba[i * 4 + 2] = px[i] & 0xFF;
    rgba[i * 4 + 3] = 0xFF;
  }
  return stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
}

void Lib::shutdown() {
  State& s = S();
  // Tweens go first, then controllers and the display list. The render context, built on the
  // renderer, is dropped before the renderer, and the renderer before the window. Signal handlers
  // are restored last.
  Actuate::reset();
  for (auto& [id, c] : s.controllers)
    if (c.handle) SDL_GameControllerClose(c.handle);
  s.controllers.clear();
  if (s.current) {
    s.current->removeChildren();
    if (s.stage->contains(s.current.get())) s.stage->removeChild(s.current);
  }
  s.current.reset();
  s.stage->removeChildren();
  s.stage->clearListeners();
  s.ctx.reset();
  if (s.renderer) SDL_DestroyRenderer(s.renderer);
  if (s.window) SDL_DestroyWindow(s.window);
  s.renderer = nullptr;
  s.window = nullptr;
  // closing is left as it is, but open turns false, so closed() stays true until the next open().
  s.fit = {};
  s.open = false;
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  releaseQuitSignals();
}

void Lib::setDrawEveryFrame(bool on) { S().drawEveryFrame = on; }

// Only sets the flag: the frame in progress stops at its next check, and create's loop ends after
// it.
void Lib::close() { S().closing = true; }
// True from a signal's arrival until the next pumpEvents turns it into a close.
bool Lib::quitAsked() { return quitSignal != 0; }
bool Lib::closed() { return S().closing || !S().open; }
bool Lib::isOpen() { return S().open; }
Stage& Lib::stage() { return *S().stage; }
const std::shared_ptr<Sprite>& Lib::current() { return S().current; }
double Lib::frameRate() { return S().fps; }
uint32_t Lib::background() { return S().background; }
RenderContext* Lib::renderContext() { return S().ctx.get(); }

void Mouse::hide() { SDL_ShowCursor(SDL_DISABLE); }
void Mouse::show() { SDL_ShowCursor(SDL_ENABLE); }

}  // namespace platform
