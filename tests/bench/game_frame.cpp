// What one frame of the game screen costs while a level is played: the real game,
// started from its packs, on a shipped level at 1920 x 1080, past the opening and
// into the timed gather phase (the mask with its flame, the timer bar with its
// flame, the overlays, the colour bar and the fire counter), the player moving as
// fast as the game takes keys, through injected key presses, or standing still.
// Everything is drawn by SDL's software renderer into the dummy driver's window
// surface, off screen. Real figures come from a Release build.
//
// Each frame's time is split in two. SDL's share is the time spent inside the SDL
// calls the game makes (every render, texture, event and mixer call is wrapped
// below and timed); ours is the rest: input handling, the screen's update,
// tweens, particles and walking the display list into vertices. All times are the
// thread's CPU time.
// The counters, per frame unless said otherwise:
//   ours_ms          our own work: update_ms + draw_ms - sdl_ms - clock_ms
//   ours_worst_ms    our own work in the dearest frame of the run
//   update_ms        events, enter-frame listeners (particles included) and tweens
//   draw_ms          walking the display list and handing it to SDL, SDL included
//   sdl_ms           inside SDL's calls (rasterising, uploads, presenting, events,
//                    the mixer's volumes and plays)
//   clock_ms         reading the clock around SDL's calls, which neither side owns
//   sdl_calls        SDL calls made
//   allocs           allocations through operator new
//   allocs_per_step  the same per step of the mask, with the activations between
//   steps, levels    steps the mask took in the run; level openings (time runs out)
// The floor replays one frame's SDL calls, as recorded, straight into the
// renderer: what drawing that frame costs with none of our work (recorded with
// everything left to SDL, see direct below).
//
// Beside the game screen, the title screen as a player sees it once its intro is
// over (the menu, the breathing mask, the paper over everything). Both are set
// against the floor of any frame that shows the whole screen: one opaque picture
// of the window's size copied over it and presented, 1920 x 1080 through the same
// renderer. Each measured frame is followed by one of the floor, so both see the
// machine alike; vs_floor is the screen's CPU time over the floor's.
//   direct:1  the software renderer's pixels cleared only where something is
//             drawn, and stretched and mirrored pictures drawn straight into
//             them, as the game draws them
//   direct:0  both left to SDL: the whole target cleared, and each stretched
//             picture copied through a surface of its size made for it
#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "App.h"
#include "AppStateGame.h"
#include "AppStateTitle.h"
#include "CellType.h"
#include "Chapter.h"
#include "GameHarness.h"
#include "HeldScreen.h"
#include "Save.h"
#include "platform/Clock.h"
#include "platform/Events.h"
#include "platform/Lib.h"
#include "platform/RenderContext.h"

// --- Allocations: every operator new in the program is counted ---

namespace {
std::atomic<uint64_t> allocations{0};

void* counted(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* countedAligned(std::size_t n, std::align_val_t al) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t a = std::max(std::size_t(al), sizeof(void*));
  if (void* p = std::aligned_alloc(a, (n + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
void* operator new(std::size_t n, std::align_val_t al) { return countedAligned(n, al); }
void* operator new[](std::size_t n, std::align_val_t al) { return countedAligned(n, al); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

// --- SDL's share: the SDL calls the game makes, timed ---
//
// A definition in the program takes the place of the shared library's for every
// call the game's code makes; each one times the library's own function, found
// with dlsym. Calls SDL makes to itself are not seen, so nothing is counted twice.

namespace {
double threadCpu() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

double sdlSeconds = 0;
uint64_t sdlCalls = 0;

template <class F>
F realFunction(const char* name) {
  void* f = dlsym(RTLD_NEXT, name);
  if (!f) {
    std::fprintf(stderr, "no %s in SDL\n", name);
    std::abort();
  }
  return reinterpret_cast<F>(f);
}

struct InSdl {
  double start = threadCpu();
  ~InSdl() {
    sdlSeconds += threadCpu() - start;
    ++sdlCalls;
  }
};

// What reading the thread's CPU clock costs: each timed call reads it twice, about
// one read falling inside the call's span and one outside.
double clockReadCost() {
  static const double cost = [] {
    constexpr int kReads = 20000;
    const double t0 = threadCpu();
    for (int i = 0; i < kReads; ++i) benchmark::DoNotOptimize(threadCpu());
    return (threadCpu() - t0) / kReads;
  }();
  return cost;
}

// One frame's drawing as SDL received it, for the floor.
struct SetBlend { SDL_Texture* t; SDL_BlendMode m; };
struct SetScale { SDL_Texture* t; SDL_ScaleMode m; };
struct SetColorMod { SDL_Texture* t; Uint8 r, g, b; };
struct SetAlphaMod { SDL_Texture* t; Uint8 a; };
struct SetDrawBlend { SDL_BlendMode m; };
struct SetDrawColor { Uint8 r, g, b, a; };
struct Clear {};
struct FillRect { SDL_FRect r; };
struct Copy { SDL_Texture* t; SDL_Rect src; bool hasSrc; SDL_Rect dst; bool hasDst; };
struct CopyEx { SDL_Texture* t; SDL_Rect src; bool hasSrc; SDL_FRect dst; SDL_RendererFlip flip; };
struct Geometry { SDL_Texture* t; std::vector<SDL_Vertex> v; std::vector<int> i; };
using Command = std::variant<SetBlend, SetScale, SetColorMod, SetAlphaMod, SetDrawBlend, SetDrawColor, Clear, FillRect,
                             Copy, CopyEx, Geometry>;
std::vector<Command>* recording = nullptr;

}  // namespace

#define TIMED_SDL(ret, name, params, args)                                  \
  extern "C" ret name params {                                              \
    static const auto real = realFunction<decltype(&name)>(#name);          \
    InSdl timed;                                                            \
    return real args;                                                       \
  }
#define RECORDED_SDL(ret, name, params, args, command)                      \
  extern "C" ret name params {                                              \
    static const auto real = realFunction<decltype(&name)>(#name);          \
    if (recording) recording->emplace_back(command);                        \
    InSdl timed;                                                            \
    return real args;                                                       \
  }

RECORDED_SDL(int, SDL_RenderCopy, (SDL_Renderer * r, SDL_Texture* t, const SDL_Rect* src, const SDL_Rect* dst),
             (r, t, src, dst), (Copy{t, src ? *src : SDL_Rect{}, src != nullptr, dst ? *dst : SDL_Rect{}, dst != nullptr}))
TIMED_SDL(int, SDL_PollEvent, (SDL_Event * e), (e))
TIMED_SDL(void, SDL_RenderPresent, (SDL_Renderer * r), (r))
TIMED_SDL(SDL_Texture*, SDL_CreateTexture, (SDL_Renderer * r, Uint32 f, int a, int w, int h), (r, f, a, w, h))
TIMED_SDL(int, SDL_UpdateTexture, (SDL_Texture * t, const SDL_Rect* rect, const void* p, int pitch), (t, rect, p, pitch))
TIMED_SDL(void, SDL_DestroyTexture, (SDL_Texture * t), (t))
// Sound: theme fades set volumes every frame, moves start clips.
TIMED_SDL(int, Mix_PlayChannel, (int ch, Mix_Chunk* chunk, int loops), (ch, chunk, loops))
TIMED_SDL(int, Mix_Volume, (int ch, int volume), (ch, volume))
TIMED_SDL(int, Mix_SetPanning, (int ch, Uint8 left, Uint8 right), (ch, left, right))
TIMED_SDL(int, Mix_Playing, (int ch), (ch))
TIMED_SDL(int, Mix_HaltChannel, (int ch), (ch))
RECORDED_SDL(int, SDL_RenderClear, (SDL_Renderer * r), (r), Clear{})
RECORDED_SDL(int, SDL_SetRenderDrawColor, (SDL_Renderer * r, Uint8 cr, Uint8 cg, Uint8 cb, Uint8 ca),
             (r, cr, cg, cb, ca), (SetDrawColor{cr, cg, cb, ca}))
RECORDED_SDL(int, SDL_SetRenderDrawBlendMode, (SDL_Renderer * r, SDL_BlendMode m), (r, m), SetDrawBlend{m})
RECORDED_SDL(int, SDL_SetTextureBlendMode, (SDL_Texture * t, SDL_BlendMode m), (t, m), (SetBlend{t, m}))
RECORDED_SDL(int, SDL_SetTextureScaleMode, (SDL_Texture * t, SDL_ScaleMode m), (t, m), (SetScale{t, m}))
RECORDED_SDL(int, SDL_SetTextureColorMod, (SDL_Texture * t, Uint8 r, Uint8 g, Uint8 b), (t, r, g, b),
             (SetColorMod{t, r, g, b}))
RECORDED_SDL(int, SDL_SetTextureAlphaMod, (SDL_Texture * t, Uint8 a), (t, a), (SetAlphaMod{t, a}))
RECORDED_SDL(int, SDL_RenderFillRectF, (SDL_Renderer * r, const SDL_FRect* rect), (r, rect), FillRect{*rect})
RECORDED_SDL(int, SDL_RenderCopyExF,
             (SDL_Renderer * r, SDL_Texture* t, const SDL_Rect* src, const SDL_FRect* dst, double angle,
              const SDL_FPoint* center, SDL_RendererFlip flip),
             (r, t, src, dst, angle, center, flip),
             (CopyEx{t, src ? *src : SDL_Rect{}, src != nullptr, *dst, flip}))
RECORDED_SDL(int, SDL_RenderGeometry,
             (SDL_Renderer * r, SDL_Texture* t, const SDL_Vertex* v, int nv, const int* idx, int ni),
             (r, t, v, nv, idx, ni),
             (Geometry{t, std::vector<SDL_Vertex>(v, v + nv), std::vector<int>(idx, idx + ni)}))

namespace {

using testing_support::GameHarness;
using S = AppStateGame::States;

// One opaque picture of the window's size copied over it and presented, as the
// cheapest frame that shows the whole screen.
class FullScreenCopy {
public:
  FullScreenCopy() {
    renderer_ = platform::Lib::renderContext() ? platform::Lib::renderContext()->renderer() : nullptr;
    int w = 0, h = 0;
    if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) throw std::runtime_error("no renderer");
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!picture_) throw std::runtime_error("no texture");
    SDL_UpdateTexture(picture_, nullptr, pixels.data(), w * 4);
    SDL_SetTextureBlendMode(picture_, SDL_BLENDMODE_NONE);
  }
  ~FullScreenCopy() { SDL_DestroyTexture(picture_); }
  // The thread's CPU seconds for one such frame.
  double frame() {
    const double t0 = threadCpu();
    SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    return threadCpu() - t0;
  }

private:
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_ = nullptr;
};

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// Chapter 2, level 1 of the shipped chapter game: two red cells to pair, then
// neutral cells to gather fire from against the timer.
constexpr int kChapter = 2;
constexpr int kLevel = 1;
// Frames run before measuring, so the gather phase's announcement is gone, the
// flames have grown to their size and every texture has been made.
constexpr int kWarmFrames = 120;
// Along the bottom row and back, taking the fire of the neutral cells there,
// never activating the start cell (which would end the level).
const int kMoves[] = {platform::KeyCode::LEFT,  platform::KeyCode::SPACE, platform::KeyCode::RIGHT,
                      platform::KeyCode::RIGHT, platform::KeyCode::SPACE, platform::KeyCode::LEFT,
                      platform::KeyCode::UP,    platform::KeyCode::DOWN};

AppStateGame* screen() { return testing_support::screen<AppStateGame>(); }

bool playing(const AppStateGame* s) { return s && s->gathering && !s->timeUp; }

// The game, started once per benchmark, with a player who has met every kind of
// mask and read every start hint, so a level opens with its number and curtain.
class Game {
public:
  Game() {
    AppStateGame::replay = false;
    AppStateGame::playRainbow = false;
    AppStateGame::random = [](int) { return 0; };
    game_.start();
    Save::settings().set("lang", "en");
    Save::saveSettings();
    if (!game_.runUntilAt<AppStateTitle>(60)) throw std::runtime_error("the title never came");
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
  }
  ~Game() {
    game_.stop();
    AppStateGame::random = nullptr;
  }

  // Opens the level and plays it into the gather phase with the timer running.
  void enterGather() {
    Chapter::use("chapters");
    Save::slot().set("curChapter", kChapter);
    Save::slot().set("curLevel", kLevel);
    Save::saveSettings();
    App::instance->setState<AppStateGame>();
    App::instance->enterNextState();
    if (!screen()) throw std::runtime_error("the game screen did not open");
    screen()->bypassTexts = true;
    if (!until([] { return screen() && screen()->state.is<S::ChooseMove>(); }, 20))
      throw std::runtime_error("the level's opening never ended");
    // Down and activate twice pairs the two reds; the gather phase follows.
    for (int k : {platform::KeyCode::DOWN, platform::KeyCode::SPACE, platform::KeyCode::DOWN, platform::KeyCode::SPACE}) {
      game_.h().keyPress(k);
      game_.h().step();
      until([] { return screen() && screen()->state.is<S::ChooseMove>(); }, 5);
    }
    if (!until([] { return playing(screen()) && screen()->state.is<S::ChooseMove>(); }, 10))
      throw std::runtime_error("the gather phase never started");
    key_ = 0;
  }

  // What one frame cost, split between us and SDL.
  struct Cost {
    double update = 0;  // thread CPU seconds in events, listeners and tweens
    double draw = 0;    // thread CPU seconds in drawing, SDL included
    double sdl = 0;     // inside SDL's calls, the clock's reads taken out
    double calls = 0;   // SDL calls
    double allocs = 0;  // operator new calls
    double steps = 0;   // steps the mask took
    double ours() const { return update + draw - sdl - 2 * calls * clockReadCost(); }
    Cost& operator+=(const Cost& o) {
      update += o.update, draw += o.draw, sdl += o.sdl, calls += o.calls, allocs += o.allocs, steps += o.steps;
      return *this;
    }
  };

  // One frame as the game's loop runs it, the player pressing a key every few
  // frames when `moving`.
  Cost frame(bool moving) {
    // The next key as soon as the game takes one: a slide lasts about half a second.
    if (moving && screen() && screen()->state.is<S::ChooseMove>() && !screen()->currentlyPlayingAction)
      game_.h().keyPress(kMoves[key_++ % std::size(kMoves)]);
    const int steps = screen() ? screen()->steps : 0;
    platform::Clock::advance(1.0 / 62);
    const double sdl0 = sdlSeconds;
    const uint64_t calls0 = sdlCalls, allocs0 = allocations.load();
    const double t0 = threadCpu();
    platform::Lib::runFrame();
    const double t1 = threadCpu();
    platform::Lib::renderFrame(true);
    const double t2 = threadCpu();
    Cost c;
    c.allocs = double(allocations.load() - allocs0);
    c.update = t1 - t0;
    c.draw = t2 - t1;
    c.calls = double(sdlCalls - calls0);
    c.sdl = sdlSeconds - sdl0 - c.calls * clockReadCost();
    c.steps = screen() ? std::max(0, screen()->steps - steps) : 0;
    return c;
  }

  bool inPlay() const { return playing(screen()); }

private:
  bool until(const std::function<bool()>& done, double seconds) { return game_.h().runUntil(done, seconds); }

  GameHarness game_{kWidth, kHeight};
  size_t key_ = 0;
};

void BM_GameFrame(benchmark::State& state) {
  const bool moving = state.range(0) != 0;
  clockReadCost();
  Game game;
  platform::Lib::renderContext()->drawDirectly(state.range(1) != 0);
  FullScreenCopy floor;
  double floorSeconds = 0;
  auto enter = [&] {
    game.enterGather();
    for (int i = 0; i < kWarmFrames; ++i) game.frame(moving);
  };
  enter();
  Game::Cost total;
  double worst = 0;
  int levels = 1;
  for (auto _ : state) {
    if (!game.inPlay()) {
      // Time ran out: the level again, outside the measure.
      state.PauseTiming();
      enter();
      ++levels;
      state.ResumeTiming();
    }
    const Game::Cost c = game.frame(moving);
    worst = std::max(worst, c.ours());
    total += c;
    floorSeconds += floor.frame();
  }
  const double n = double(std::max<int64_t>(state.iterations(), 1));
  state.counters["frame_ms"] = (total.update + total.draw) * 1e3 / n;
  state.counters["floor_ms"] = floorSeconds * 1e3 / n;
  state.counters["vs_floor"] = floorSeconds > 0 ? (total.update + total.draw) / floorSeconds : 0;
  state.counters["ours_ms"] = total.ours() * 1e3 / n;
  state.counters["ours_worst_ms"] = worst * 1e3;
  state.counters["update_ms"] = total.update * 1e3 / n;
  state.counters["draw_ms"] = total.draw * 1e3 / n;
  state.counters["sdl_ms"] = total.sdl * 1e3 / n;
  state.counters["clock_ms"] = 2 * total.calls * clockReadCost() * 1e3 / n;
  state.counters["sdl_calls"] = total.calls / n;
  state.counters["allocs"] = total.allocs / n;
  if (moving) state.counters["allocs_per_step"] = total.steps > 0 ? total.allocs / total.steps : 0;
  state.counters["steps"] = total.steps;
  state.counters["levels"] = levels;
}
// moving 1: the player moves as fast as the game allows; 0: the player stands still while
// the flames burn and the timer runs.
BENCHMARK(BM_GameFrame)
    ->ArgNames({"moving", "direct"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond);

// The title once its intro is over, its menu shown and its mask breathing.
void BM_TitleFrame(benchmark::State& state) {
  GameHarness game{kWidth, kHeight};
  game.start(1);
  Save::settings().set("lang", "en");
  Save::settings().set("hasSeenIntro", true);
  Save::saveSettings();
  auto* title = [&]() -> AppStateTitle* {
    if (!game.runUntilAt<AppStateTitle>(60)) return nullptr;
    game.h().keyPress(platform::KeyCode::ENTER);  // the intro skipped
    auto in = [] { return testing_support::screen<AppStateTitle>(); };
    if (!game.h().runUntil([&] { return in() && in()->state.is<TitleStates::Play>(); }, 40)) return nullptr;
    return in();
  }();
  if (!title) {
    state.SkipWithError("the title's menu never came");
    return;
  }
  platform::Lib::renderContext()->drawDirectly(state.range(0) != 0);
  FullScreenCopy floor;
  auto frame = [] {
    platform::Clock::advance(1.0 / 62);
    const double t0 = threadCpu();
    platform::Lib::runFrame();
    platform::Lib::renderFrame(true);
    return threadCpu() - t0;
  };
  for (int i = 0; i < kWarmFrames; ++i) frame();
  double titleSeconds = 0, floorSeconds = 0;
  for (auto _ : state) {
    titleSeconds += frame();
    floorSeconds += floor.frame();
  }
  const double n = double(std::max<int64_t>(state.iterations(), 1));
  state.counters["frame_ms"] = titleSeconds * 1e3 / n;
  state.counters["floor_ms"] = floorSeconds * 1e3 / n;
  state.counters["vs_floor"] = floorSeconds > 0 ? titleSeconds / floorSeconds : 0;
}
BENCHMARK(BM_TitleFrame)->ArgName("direct")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The floor: one frame of play, recorded as SDL received it, replayed straight into
// the renderer and presented. The same pixels with none of our work.
void BM_GameFrameSdlOnly(benchmark::State& state) {
  Game game;
  game.enterGather();
  for (int i = 0; i < kWarmFrames; ++i) game.frame(false);
  // Every pixel through SDL's calls, so the replay draws the whole frame.
  platform::Lib::renderContext()->drawDirectly(false);
  std::vector<Command> commands;
  recording = &commands;
  platform::Lib::renderFrame(false);
  recording = nullptr;
  SDL_Renderer* r = platform::Lib::renderContext() ? platform::Lib::renderContext()->renderer() : nullptr;
  if (!r) {
    state.SkipWithError("no renderer");
    return;
  }
  struct Replay {
    SDL_Renderer* r;
    void operator()(const SetBlend& c) const { SDL_SetTextureBlendMode(c.t, c.m); }
    void operator()(const SetScale& c) const { SDL_SetTextureScaleMode(c.t, c.m); }
    void operator()(const SetColorMod& c) const { SDL_SetTextureColorMod(c.t, c.r, c.g, c.b); }
    void operator()(const SetAlphaMod& c) const { SDL_SetTextureAlphaMod(c.t, c.a); }
    void operator()(const SetDrawBlend& c) const { SDL_SetRenderDrawBlendMode(r, c.m); }
    void operator()(const SetDrawColor& c) const { SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a); }
    void operator()(const Clear&) const { SDL_RenderClear(r); }
    void operator()(const FillRect& c) const { SDL_RenderFillRectF(r, &c.r); }
    void operator()(const Copy& c) const {
      SDL_RenderCopy(r, c.t, c.hasSrc ? &c.src : nullptr, c.hasDst ? &c.dst : nullptr);
    }
    void operator()(const CopyEx& c) const {
      SDL_RenderCopyExF(r, c.t, c.hasSrc ? &c.src : nullptr, &c.dst, 0.0, nullptr, c.flip);
    }
    void operator()(const Geometry& c) const {
      SDL_RenderGeometry(r, c.t, c.v.data(), int(c.v.size()), c.i.data(), int(c.i.size()));
    }
  };
  for (auto _ : state) {
    for (const Command& c : commands) std::visit(Replay{r}, c);
    SDL_RenderPresent(r);
  }
  state.counters["sdl_calls"] = double(commands.size() + 1);
}
BENCHMARK(BM_GameFrameSdlOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
