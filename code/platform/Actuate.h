#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/Tweenable.h"

namespace platform {

using EaseFn = double (*)(double);

struct Linear { static double easeNone(double k); };
struct Quad { static double easeIn(double k); static double easeOut(double k); static double easeInOut(double k); };
struct Sine { static double easeIn(double k); static double easeOut(double k); static double easeInOut(double k); };
struct Quart { static double easeIn(double k); static double easeOut(double k); static double easeInOut(double k); };
struct Expo { static double easeIn(double k); static double easeOut(double k); static double easeInOut(double k); };

// End values of a tween; unset properties are not animated.
struct TweenProps {
  std::optional<double> alpha = std::nullopt, x = std::nullopt, y = std::nullopt, scaleX = std::nullopt,
                        scaleY = std::nullopt, volume = std::nullopt, pan = std::nullopt;
};

namespace detail {
struct Tween;
}

// A running tween, configured by chained calls.
class TweenHandle {
public:
  explicit TweenHandle(std::shared_ptr<detail::Tween> t) : t_(std::move(t)) {}
  TweenHandle& ease(EaseFn fn);
  TweenHandle& delay(double seconds);
  TweenHandle& onUpdate(std::function<void()> fn);
  TweenHandle& onComplete(std::function<void()> fn);
  // Repeats forever.
  TweenHandle& repeat();
  // Every other repetition runs backwards.
  TweenHandle& reflect();

private:
  std::shared_ptr<detail::Tween> t_;
};

// Builds a sound-channel tween: Actuate::transform(channel, d).sound(volume, pan).
class TransformBuilder {
public:
  TransformBuilder(std::shared_ptr<Tweenable> target, double duration) : target_(std::move(target)), duration_(duration) {}
  TweenHandle sound(std::optional<double> volume, std::optional<double> pan);

private:
  std::shared_ptr<Tweenable> target_;
  double duration_;
};

// Property tweens on the tween clock (the game's one clock), advanced once per frame.
//  - A tween with no ease uses Expo.easeOut.
//  - onUpdate runs after each step's values are set; onComplete once, after the end values.
//  - A duration of 0 or less stops the target's tweens of the same properties as stop()
//    does, then sets the end values at once; the new handle's callbacks never run.
//  - With `overwrite`, a new tween stops the target's running tweens that animate any of
//    the same properties, where they stand, without their callbacks.
//  - stop() ends the target's tweens where they stand and runs each one's onUpdate and
//    onComplete once.
//  - A tween of alpha also sets `visible` to alpha > 0 at every step.
//  - delay postpones the start; start values are taken when the tween starts.
class Actuate {
public:
  static TweenHandle tween(const std::shared_ptr<Tweenable>& target, double duration, const TweenProps& props,
                           bool overwrite = true);
  static TransformBuilder transform(const std::shared_ptr<Tweenable>& target, double duration) {
    return TransformBuilder(target, duration);
  }
  static void stop(const Tweenable* target);
  static void stop(const std::shared_ptr<Tweenable>& target) { stop(target.get()); }
  // Ends the target's tweens without running any callback (a screen going away).
  static void cancel(const Tweenable* target);
  static bool isActive(const Tweenable* target);
  static int activeCount();

  // Advances every tween to the clock's current time; called once per frame. An
  // error escaping a callback goes to Callbacks' handler and the other tweens go on.
  static void update();
  // Drops every tween without callbacks.
  static void reset();
};

}  // namespace platform
