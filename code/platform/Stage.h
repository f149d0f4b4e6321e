#pragma once

#include <functional>

#include "platform/DisplayObject.h"
#include "platform/Events.h"
#include "platform/Signal.h"

namespace platform {

enum class StageAlign { TOP_LEFT };
enum class StageScaleMode { NO_SCALE };

// The window's drawing surface and the root of the display list; it carries the
// window's frame and input events.
class Stage : public DisplayObjectContainer {
public:
  int stageWidth = 0;
  int stageHeight = 0;
  StageAlign align = StageAlign::TOP_LEFT;
  StageScaleMode scaleMode = StageScaleMode::NO_SCALE;

  // The stage's own listeners. Frame listeners run after the display objects'
  // own frame listeners (DisplayObject::enterFrame).
  Signal<> onEnterFrame;
  Signal<> onResize;
  Signal<> onActivate;
  Signal<> onDeactivate;
  Signal<const KeyboardEvent&> onKeyDown;
  Signal<const KeyboardEvent&> onKeyUp;
  Signal<const MouseEvent&> onMouseDown;
  Signal<const MouseEvent&> onMouseMove;
  Signal<const MouseEvent&> onMouseUp;
  Signal<const JoystickEvent&> onJoyAxisMove;
  Signal<const JoystickEvent&> onJoyButtonDown;
  Signal<const JoystickEvent&> onJoyButtonUp;
  // The window's close button (and SIGINT/SIGTERM).
  std::function<void()> onQuit;

  // Removes every listener (between runs of the platform in one process).
  void clearListeners();

  // Runs one frame event: display objects' frame listeners in tree order, then
  // the stage's frame listeners. An error escaping one object's listeners goes to
  // Callbacks' handler and the others still run.
  void dispatchEnterFrame();

private:
  std::vector<DisplayObjectPtr> frameTargets_;
};

}  // namespace platform
