#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "StateClass.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Events.h"
#include "platform/Sprite.h"

namespace platform {
class TileLayer;
class SparrowTilesheet;
}

class App;
class ASParticleSystem;
class TextBox;

// Base of every screen. A screen owns one display container, its layer, which it
// puts on the application object when it is built and takes off in dispose().
// The default input handlers only keep track of the input device in use.
//
// Screens are built in two steps: the C++ constructor (which only sets fields),
// then construct(), which runs init() and lays the paper texture; App does both
// when it switches screens, so init() runs with the full derived object.
class AppState {
public:
  explicit AppState(App* app);
  virtual ~AppState();
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  bool initDone = false;
  int keyboardIndex = 0;
  int gamepadIndex = 0;
  bool keypressed = false;
  platform::SpritePtr layer;
  App* app;

  // Runs init() (an error there goes to the error handler: the screen stays as far
  // as init got), then, once loading is done, lays the paper texture (an error
  // there is thrown on).
  void construct();

  virtual void useJoystick();
  virtual void onButton(int id) { useJoystick(); }
  virtual void onDown() { useJoystick(); }
  virtual void onUp() { useJoystick(); }
  virtual void onRight() { useJoystick(); }
  virtual void onLeft() { useJoystick(); }
  virtual void onMouseUp(const platform::MouseEvent& e) {}
  virtual void onMouseDown(const platform::MouseEvent& e) {}
  virtual void onMouseMove(const platform::MouseEvent& e) {}
  virtual void onKeyUp(const platform::KeyboardEvent& e) {}
  virtual void onKeyDown(const platform::KeyboardEvent& e);
  virtual void onResize() {}
  // Takes the layer off the application object.
  virtual void dispose();
  virtual void update() {}
  virtual void init() {}

  // Switches to `cls` through the interlude (0.1 s of paper background).
  void next(const StateClass& cls);
  template <class T>
  void next() { next(StateClass::of<T>()); }

  // The raw bytes of the pack entry "media/gfx/" + name.
  std::string getBitmapData(const std::string& name);
  void updateKeys();
  void soundUp();
  void soundDown();
  std::shared_ptr<ASParticleSystem> getParticlesystem(const std::string& name);
  void removeChild(const platform::DisplayObjectPtr& object);
  void addChild(const platform::DisplayObjectPtr& object);
  void loadBackground();
  // A picture of one colour over the whole stage at `alpha`: the screens' black
  // curtain and the game's white flash (drawn as a filled rectangle).
  platform::BitmapPtr stageCover(uint32_t argb, double alpha) const;
  // A line across the stage at `y` in the small font, or in the smaller one where
  // the small font would come closer than LINE_AIR to the stage's sides.
  std::shared_ptr<TextBox> smallLine(const std::string& text, double y) const;
  static constexpr double LINE_AIR = 20;
  // The atlas "<path>.png" with its description "<path>.xml" from the packs.
  static std::shared_ptr<platform::SparrowTilesheet> loadSheet(const std::string& path);
  // The masks' sprite sheet of the current resolution ("hd" or "sd").
  static std::shared_ptr<platform::SparrowTilesheet> spriteSheet();

  // dispose(), then silences every tween still running on the layer's objects, so
  // their callbacks never reach a screen that is gone. Runs once.
  void disposeScreen();
  bool disposed() const { return disposed_; }

private:
  bool disposed_ = false;
  // Keeps the paper texture's tile tree alive as long as the screen.
  std::shared_ptr<platform::DisplayObject> paperLayer_;
};
