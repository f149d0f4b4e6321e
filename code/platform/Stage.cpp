#include "platform/Stage.h"

#include "platform/Callbacks.h"

namespace platform {

void Stage::clearListeners() {
  onEnterFrame.clear();
  onResize.clear();
  onActivate.clear();
  onDeactivate.clear();
  onKeyDown.clear();
  onKeyUp.clear();
  onMouseDown.clear();
  onMouseMove.clear();
  onMouseUp.clear();
  onJoyAxisMove.clear();
  onJoyButtonDown.clear();
  onJoyButtonUp.clear();
  onQuit = nullptr;
}

void Stage::dispatchEnterFrame() {
  // Collected first, so that listeners may change the tree while they run; the
  // vector keeps its capacity from frame to frame.
  frameTargets_.clear();
  for (const auto& child : children()) {
    forEachInTree(child, [this](const DisplayObjectPtr& o) {
      if (!o->enterFrame.empty()) frameTargets_.push_back(o);
    });
  }
  for (const auto& o : frameTargets_) {
    if (o->onStage()) Callbacks::run([&] { o->enterFrame.emit(); });
  }
  frameTargets_.clear();
  Callbacks::run([this] { onEnterFrame.emit(); });
}

}  // namespace platform
