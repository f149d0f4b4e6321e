#include "App.h"

#include <csignal>
#include <iostream>

#include "AppState.h"
#include "AppStateError.h"
#include "AppStateInit.h"
#include "AppStateStartGame.h"
#include "EmbeddedTexts.h"
#include "ErrorLog.h"
#include "Language.h"
#include "Locale.h"
#include "Save.h"
#include "SaveNotice.h"
#include "StringTools.h"
#include "platform/Callbacks.h"
#include "platform/Clock.h"
#include "platform/Lib.h"

App* App::instance = nullptr;
double App::TMOD = 1.0;
int App::FPS = 60;
bool App::HD = false;
bool App::loaded = false;
bool App::USING_JOYSTICK = false;
int App::exitStatus = 0;

StateClass App::firstState() { return StateClass::of<AppStateInit>(); }

std::shared_ptr<App> App::create(const StateClass& first) {
  auto app = std::make_shared<App>(first);
  platform::Lib::current()->addChild(app);
  // Tween callbacks and the display objects' frame listeners run outside
  // onEnterFrame; their errors take the same way as the frame's.
  platform::Callbacks::setErrorHandler([raw = app.get()](std::exception_ptr error) { raw->handleCaught(error); });
  app->start();
  return app;
}

void App::destroy() {
  if (!instance) return;
  App* app = instance;
  if (app->state && !app->state->disposed()) app->state->disposeScreen();
  app->state.reset();
  // The stage's listeners point at this object, which goes away with its parent.
  platform::Lib::stage().clearListeners();
  platform::Callbacks::clearErrorHandler();
  if (app->parent()) app->parent()->removeChild(app);
  instance = nullptr;
}

App::App(const StateClass& first) {
  using platform::Lib;
  auto& stage = Lib::stage();
  stage.align = platform::StageAlign::TOP_LEFT;
  stage.scaleMode = platform::StageScaleMode::NO_SCALE;
  stage.onEnterFrame.add([this] { onEnterFrame(); });
  stage.onResize.add([this] { onResize(); });
  stage.onActivate.add([this] { onActivate(); });
  stage.onDeactivate.add([this] { onDeactivate(); });
  stage.onKeyDown.add([this](const platform::KeyboardEvent& e) { onKeydown(e); });
  stage.onKeyUp.add([this](const platform::KeyboardEvent& e) { onKeyup(e); });
  stage.onMouseMove.add([this](const platform::MouseEvent& e) { onMouseMove(e); });
  stage.onMouseDown.add([this](const platform::MouseEvent& e) { onMouseDown(e); });
  stage.onMouseUp.add([this](const platform::MouseEvent& e) { onMouseUp(e); });
  stage.onJoyAxisMove.add([this](const platform::JoystickEvent& e) { onJoyAxisMove(e); });
  stage.onJoyButtonDown.add([this](const platform::JoystickEvent& e) { onJoyButtonDown(e); });
  stage.onJoyButtonUp.add([this](const platform::JoystickEvent& e) { onJoyButtonUp(e); });
  instance = this;
  stage.onQuit = [this] { quit(); };
  stageWidth = stage.stageWidth;
  stageHeight = stage.stageHeight;
  centerX = stageWidth * 0.5;
  centerY = stageHeight * 0.5;
  HD = stageWidth >= 1600 && stageHeight >= 1000;
  times.clear();
  times.reserve(256);
  joy_elapsed.start(JOY_TIMER);
  tsheets.clear();
  // The screen's layer is added to this object, so it must be on the stage first;
  // the caller adds it to the root container before the first screen is entered.
  pendingFirst_ = first;
}

App::~App() {
  if (instance == this) {
    instance = nullptr;
    platform::Callbacks::clearErrorHandler();
  }
}

void App::start() {
  setState(pendingFirst_);
}

void App::main() {
  // Under a file-size limit (ulimit -f) a save that would pass it must fail with
  // EFBIG, as on a full disk, instead of ending the game; a line written to a pipe
  // nobody reads any more fails instead of ending it.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  Language::init();
  // The file is read by the save's own thread; the loading screen waits for it.
  Save::load();
  Save::selectSavedLanguage();
  setLocale();
  // What a notice about the save needs is at hand before a trouble can come (one
  // may be that no file can be opened any more).
  SaveNotice::preload();
  platform::Mouse::hide();
  create(firstState());
}

void App::setLocale() {
  Locale::setSupported(StringTools::split(EmbeddedTexts::get("locale").value_or(""), '\n'));
}

void App::quit() {
  // Every way out of the game comes here: the title's and the escape menu's quit,
  // the gamepad's B on the title, the window closed, and the session's end
  // (SIGTERM, SIGINT, SIGHUP), which the platform turns into a close. The last
  // write is asked for and frames go on until it is done, or for QUIT_WAIT seconds
  // of a disk that does not answer; asked again meanwhile (a second Ctrl-C), the
  // game ends at once.
  if (!ending_) {
    ending_ = true;
    endingSince_ = platform::Clock::now();
    Save::endRun();
    if (!Save::runEnded()) return;
  }
  Save::finishRun();
  platform::Lib::close();
}

void App::handleError(const std::exception& error) {
  if (foundError) return;
  foundError = true;
  const std::string text = ErrorLog::describe(error);
  // A log that cannot be written (the entry then goes to standard error) must not
  // leave the guard set: every later error would then be ignored.
  ErrorLog::append(text, ErrorLog::stackOf(&error));
  foundError = false;

  if (!loaded) {
    // Before loading has finished the screens that could show the error (and the
    // key bindings the start-game menu needs) do not exist yet: end the program.
    std::cerr << "Error : " << text << std::endl;
    exitStatus = 1;
    quit();
    return;
  }
  // An error while the error screen is being entered or shown would only open the
  // same screen again, and again if it is the error screen that fails: go on to
  // where the error screen leads instead.
  if (showingError_) {
    setState<AppStateStartGame>();
    return;
  }
  setState<AppStateError>();
}

void App::handleCaught(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    handleError(e);
  } catch (...) {
    handleError(std::runtime_error("unknown error"));
  }
}

template <class Fn>
void App::guarded(Fn&& fn) {
  try {
    fn();
  } catch (...) {
    handleCaught(std::current_exception());
  }
}

AppState* App::ready() const { return !ending_ && state && state->initDone ? state.get() : nullptr; }

void App::onMouseDown(const platform::MouseEvent& e) {
  if (!ready()) return;
  guarded([&] { state->onMouseDown(e); });
}

void App::onMouseMove(const platform::MouseEvent& e) {
  if (!ready()) return;
  try {
    state->onMouseMove(e);
  } catch (...) {
  }
}

void App::onMouseUp(const platform::MouseEvent& e) {
  if (!ready()) return;
  try {
    state->onMouseUp(e);
  } catch (...) {
  }
}

void App::onJoyButtonDown(const platform::JoystickEvent& e) {
  if (!ready()) return;
  guarded([&] { state->onButton(e.id); });
}

void App::onJoyAxisMove(const platform::JoystickEvent& e) {
  guarded([&] {
    if (!joy_elapsed.done()) return;
    void (AppState::*direction)() = nullptr;
    if (e.x < -0.9) direction = &AppState::onLeft;
    else if (e.x > 0.9) direction = &AppState::onRight;
    else if (e.y < -0.9) direction = &AppState::onUp;
    else if (e.y > 0.9) direction = &AppState::onDown;
    if (!direction) return;
    joy_elapsed.start(JOY_TIMER);
    if (AppState* screen = ready()) (screen->*direction)();
  });
}

void App::onKeydown(const platform::KeyboardEvent& e) {
  if (!ready()) return;
  guarded([&] { state->onKeyDown(e); });
}

void App::onKeyup(const platform::KeyboardEvent& e) {
  if (!ready()) return;
  try {
    state->onKeyUp(e);
  } catch (const std::exception& err) {
    std::cout << "App.onKeyup: " << err.what() << std::endl;
  } catch (...) {
    std::cout << "App.onKeyup: unknown error" << std::endl;
  }
}

void App::onEnterFrame() {
  if (ending_) {
    // Only the last write is waited for, on the game's clock.
    if (Save::runEnded() || platform::Clock::now() - endingSince_ >= Save::QUIT_WAIT) quit();
    return;
  }
  guarded([] { Save::poll(); });
  guarded([&] {
    if (nextState) enterNextState();
    const double now = platform::Clock::now();
    times.push_back(now);
    size_t old = 0;
    while (old < times.size() && times[old] < now - 1.0) ++old;
    times.erase(times.begin(), times.begin() + old);
    FPS = int(times.size());
    TMOD = double(BASE_FPS) / double(FPS);
    if (AppState* screen = ready()) screen->update();
  });
  guarded([&] { stepSaveNotice(platform::Clock::now()); });
}

void App::stepSaveNotice(double now) {
  // Before the loading has finished, or while a first-time player has not chosen a
  // language yet, the notice waits: it is told in the player's own language. Once
  // chosen, that language stays the game's for the run, even after an erase clears
  // the slot's.
  if (!Save::settings().isNull("lang")) languageChosen_ = true;
  if (!saveNotice && loaded && languageChosen_) {
    // A file set aside was met first; a trouble saving follows once it has been read.
    std::string message;
    if (const auto kept = Save::takeSetAsideNotice()) message = SaveNotice::setAsideText(kept->keptAs, kept->startsAnew);
    else if (const auto trouble = Save::takeWriteNotice()) message = SaveNotice::text(*trouble);
    if (!message.empty()) {
      saveNotice = std::make_shared<SaveNotice>(std::move(message), stageWidth, stageHeight, now);
      addChild(saveNotice);
    }
  }
  if (saveNotice && !saveNotice->step(now)) {
    removeChild(saveNotice);
    saveNotice.reset();
  }
}

void App::enterNextState() {
  // A screen whose dispose already ran (a switch that failed half-way) is not
  // disposed again.
  if (state && !state->disposed()) state->disposeScreen();
  StateClass cls = nextState;
  nextState = {};
  if (!cls) return;
  showingError_ = cls.is<AppStateError>();
  std::unique_ptr<AppState> next = cls.create(this);
  entering_ = true;
  try {
    next->construct();
  } catch (...) {
    entering_ = false;
    if (next->layer && contains(next->layer.get())) removeChild(next->layer);
    throw;
  }
  entering_ = false;
  state = std::move(next);
  ++screensEntered;
  if (saveNotice) addChild(saveNotice);
}

void App::setState(const StateClass& cls) {
  nextState = cls;
  if (!state && !entering_) enterNextState();
}

int App::centerAsset(double size, bool horizontal) const {
  return int((horizontal ? centerX : centerY) - size * 0.5);
}

platform::SparrowTilesheetPtr App::getTileSheet(const std::string& name) const {
  auto it = tsheets.find(name);
  if (it == tsheets.end()) throw GameError("Unknown tilesheet " + StringTools::quote(name));
  return it->second;
}

void App::addTileSheet(const std::string& name, platform::SparrowTilesheetPtr sheet) { tsheets[name] = std::move(sheet); }
