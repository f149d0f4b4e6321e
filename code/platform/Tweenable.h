#pragma once

#include <memory>

namespace platform {

// The properties a tween can animate.
enum class TweenProp { Alpha, X, Y, ScaleX, ScaleY, Volume, Pan, Visible };

// Anything a tween can animate. Targets are held by shared pointers; a tween keeps
// only a weak reference, so a target that goes away ends its tweens silently.
class Tweenable : public std::enable_shared_from_this<Tweenable> {
public:
  virtual ~Tweenable() = default;
  virtual double tweenGet(TweenProp prop) const = 0;
  virtual void tweenSet(TweenProp prop, double value) = 0;
};

}  // namespace platform
