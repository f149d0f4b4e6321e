#pragma once

#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ElapsedInstance.h"
#include "GameError.h"
#include "StateClass.h"
#include "platform/Events.h"
#include "platform/SparrowTilesheet.h"
#include "platform/Sprite.h"

class AppState;
class SaveNotice;

// The single application object: the root display container of the game, owner of
// the current screen and the only listener on the stage. It measures the frame
// rate, switches screens at the start of a frame, forwards input to the current
// screen, turns the gamepad stick into directions and sends unexpected errors to
// the error handler.
class App : public platform::Sprite {
public:
  static App* instance;
  static double TMOD;
  static constexpr int BASE_FPS = 60;
  static int FPS;
  static constexpr double JOY_TIMER = 0.21;
  static bool HD;
  static bool loaded;
  static bool USING_JOYSTICK;
  // The process's exit status: non-zero once an error ended the program.
  static int exitStatus;

  // Loads the language tables and the save slot, registers the languages, hides
  // the pointer and builds the application object, which enters the loading screen.
  static void main();
  static void setLocale();
  // Builds the application object, puts it on the stage and enters `first`.
  static std::shared_ptr<App> create(const StateClass& first);
  // Takes the application object off the stage (between runs in one process).
  static void destroy();

  explicit App(const StateClass& first);
  ~App() override;

  ElapsedInstance joy_elapsed{JOY_TIMER};
  std::vector<double> times;
  bool foundError = false;
  double centerY = 0;
  double centerX = 0;
  double stageHeight = 0;
  double stageWidth = 0;
  std::map<std::string, platform::SparrowTilesheetPtr> tsheets;
  StateClass nextState;
  std::unique_ptr<AppState> state;
  // How many screens have been entered: each switch counts one, so a new screen is
  // told from the old one even when it is built at the old one's address.
  int screensEntered = 0;
  // The run's notice that progress cannot be saved, while it shows: above every
  // screen, through their switches.
  std::shared_ptr<SaveNotice> saveNotice;

  virtual void quit();
  virtual void handleError(const std::exception& error);
  // The same for an error caught as it flew (any type).
  void handleCaught(std::exception_ptr error);
  virtual void onMouseDown(const platform::MouseEvent& e);
  virtual void onMouseMove(const platform::MouseEvent& e);
  virtual void onMouseUp(const platform::MouseEvent& e);
  virtual void onDeactivate() {}
  virtual void onActivate() {}
  virtual void onResize() {}
  virtual void onJoyButtonUp(const platform::JoystickEvent& e) {}
  virtual void onJoyButtonDown(const platform::JoystickEvent& e);
  virtual void onJoyAxisMove(const platform::JoystickEvent& e);
  virtual void onKeydown(const platform::KeyboardEvent& e);
  virtual void onKeyup(const platform::KeyboardEvent& e);
  virtual void onEnterFrame();
  virtual void enterNextState();
  virtual void setState(const StateClass& cls);
  template <class T>
  void setState() { setState(StateClass::of<T>()); }
  // The coordinate that centres an object of `size` on the stage (horizontally
  // unless told otherwise), truncated toward zero.
  virtual int centerAsset(double size, bool horizontal = true) const;
  virtual platform::SparrowTilesheetPtr getTileSheet(const std::string& name) const;
  virtual void addTileSheet(const std::string& name, platform::SparrowTilesheetPtr sheet);

  // The screen class entered first: the loading screen.
  static StateClass firstState();

private:
  void start();
  // The current screen once its `init` has finished: a screen whose `init` failed
  // is half-built and gets no frames and no input until the error screen replaces it.
  AppState* ready() const;
  StateClass pendingFirst_;
  // Set while a new screen is being built: a switch it asks for then waits for the
  // next frame, even when there is no current screen yet.
  bool entering_ = false;
  // The error screen is being entered or is the current screen.
  bool showingError_ = false;
  // The player reads the game in a language of their choice.
  bool languageChosen_ = false;
  // The game is ending: since when (the game's clock) it waits for the last write.
  bool ending_ = false;
  double endingSince_ = 0;

  template <class Fn>
  void guarded(Fn&& fn);
  // Shows the notice of a failed save once the player has a language to read it in,
  // and fades it out when its time is up.
  void stepSaveNotice(double now);
};
