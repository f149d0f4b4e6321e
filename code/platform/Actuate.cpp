/*
 * Runs property tweens from one process-wide list: Actuate::tween adds to it, and update advances
 * it once per frame against Clock::now. Each tween holds only a weak reference to its target plus
 * a raw pointer used for identity, so a destroyed target ends its tweens silently. Stopping a
 * tween only marks it done; sweep erases done tweens at the end of update, which keeps the list
 * and the snapshot walkable while callbacks start or stop tweens. Ease functions map progress k in
 * 0..1 to a position on a curve, and apply forces exact end values rather than relying on the
 * curve.
 */
#include "platform/Actuate.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Callbacks.h"
#include "platform/Clock.h"

namespace platform {

double Linear::easeNone(double k) { return k; }
double Quad::easeIn(double k) { return k * k; }
double Quad::easeOut(double k) { return -k * (k - 2); }
// Both halves give 0.5 at k = 0.5, so the curve has no jump in the middle.
double Quad::easeInOut(double k) { return k < 0.5 ? 2 * k * k : -2 * k * (k - 2) - 1; }
double Sine::easeIn(double k) { return 1 - std::cos(k * M_PI / 2); }
double Sine::easeOut(double k) { return std::sin(k * M_PI / 2); }
double Sine::easeInOut(double k) { return -(std::cos(M_PI * k) - 1) / 2; }
double Quart::easeIn(double k) { return k * k * k * k; }
double Quart::easeOut(double k) { k -= 1; return -(k * k * k * k - 1); }
double Quart::easeInOut(double k) {
  if (k < 0.5) return 8 * k * k * k * k;
  k -= 1;
  return -8 * k * k * k * k + 1;
}
// The formula gives 2^-10, about 0.001, at k = 0, so 0 is returned explicitly.
double Expo::easeIn(double k) { return k == 0 ? 0 : std::pow(2, 10 * (k - 1)); }
// The formula gives about 0.999 at k = 1, so 1 is returned explicitly.
double Expo::easeOut(double k) { return k == 1 ? 1 : 1 - std::pow(2, -10 * k); }
double Expo::easeInOut(double k) {
  if (k == 0 || k == 1) return k;
  if (k < 0.5) return 0.5 * std::pow(2, 20 * k - 10);
  return 1 - 0.5 * std::pow(2, -20 * k + 10);
}

namespace detail {

// One animated property: `start` is read from the target when the tween starts, and `end` comes
// from TweenProps.
struct Channel {
  TweenProp prop;
  double start = 0;
  double end = 0;
};

struct Tween {
  std::weak_ptr<Tweenable> target;
  const Tweenable* key = nullptr;  // identity of the target, valid while `target` lives
  double created = 0;
  double duration = 0;
  double delay = 0;
  EaseFn ease = &Expo::easeOut;
  std::function<void()> onUpdate;
  std::function<void()> onComplete;
  bool repeat = false;
  bool reflect = false;
  bool started = false;
  bool reversed = false;
  bool done = false;  // finished or stopped; removed at the next sweep
  // The clock time at which the current cycle began; repeat advances it by whole durations.
  double cycleStart = 0;
  std::vector<Channel> channels;

  bool animates(TweenProp p) const {
    return std::any_of(channels.begin(), channels.end(), [p](const Channel& c) { return c.prop == p; });
  }
  // True when the two tweens animate at least one property in common.
  bool overlaps(const Tween& o) const {
    return std::any_of(o.channels.begin(), o.channels.end(), [this](const Channel& c) { return animates(c.prop); });
  }
};

}  // namespace detail

namespace {
using detail::Tween;

std::vector<std::shared_ptr<Tween>>& tweens() {
  static std::vector<std::shared_ptr<Tween>> all;
  return all;
}

// `atEnd` lands every property exactly on its end value: the curves need not give
// exactly 1 there, and start + (end - start) * 1 need not be end in floating point.
void apply(Tween& t, Tweenable& target, double k, bool atEnd = false) {
  for (const auto& c : t.channels) {
    double v = atEnd ? c.end : c.start + (c.end - c.start) * k;
    target.tweenSet(c.prop, v);
    // Visible is set to 1 for any positive alpha and to 0 at zero or below.
    if (c.prop == TweenProp::Alpha) target.tweenSet(TweenProp::Visible, v > 0 ? 1 : 0);
  }
}

void sweep() {
  auto& all = tweens();
  all.erase(std::remove_if(all.begin(), all.end(), [](const auto& t) { return t->done; }), all.end());
}

// Ends the tweens of `target` matching `filter`; `callbacks` runs onUpdate and onComplete.
template <class Filter>
void stopMatching(const Tweenable* target, Filter&& filter, bool callbacks) {
  // Matching tweens are collected and all marked done before any callback runs, so a callback that
  // starts a tween or asks isActive already sees them finished. Tweens whose target has expired
  // are skipped and left for update to end.
  std::vector<std::shared_ptr<Tween>> hit;
  for (const auto& t : tweens()) {
    if (!t->done && t->key == target && !t->target.expired() && filter(*t)) hit.push_back(t);
  }
  for (const auto& t : hit) t->done = true;
  if (callbacks) {
    for (const auto& t : hit) {
      if (t->onUpdate) t->onUpdate();
      if (t->onComplete) t->onComplete();
    }
  }
}

std::vector<detail::Channel> channelsOf(const TweenProps& p) {
  std::vector<detail::Channel> out;
  auto add = [&](const std::optional<double>& v, TweenProp prop) {
    // The channel's start is read from the target when the tween starts. A zero-duration tween
    // lands on `end` directly and never uses it.
    if (v) out.push_back({prop, 0, *v});
  };
  add(p.alpha, TweenProp::Alpha);
  add(p.x, TweenProp::X);
  add(p.y, TweenProp::Y);
  add(p.scaleX, TweenProp::ScaleX);
  add(p.scaleY, TweenProp::ScaleY);
  add(p.volume, TweenProp::Volume);
  add(p.pan, TweenProp::Pan);
  return out;
}

}  // namespace

TweenHandle& TweenHandle::ease(EaseFn fn) {
  // A null function falls back to Expo.easeOut.
  t_->ease = fn ? fn : &Expo::easeOut;
  return *this;
}
TweenHandle& TweenHandle::delay(double seconds) {
  // Negative delays are clamped to 0.
  t_->delay = std::max(0.0, seconds);
  return *this;
}
TweenHandle& TweenHandle::onUpdate(std::function<void()> fn) {
  t_->onUpdate = std::move(fn);
  return *this;
}
TweenHandle& TweenHandle::onComplete(std::function<void()> fn) {
  t_->onComplete = std::move(fn);
  return *this;
}
TweenHandle& TweenHandle::repeat() {
  t_->repeat = true;
  return *this;
}
TweenHandle& TweenHandle::reflect() {
  t_->reflect = true;
  return *this;
}

TweenHandle TransformBuilder::sound(std::optional<double> volume, std::optional<double> pan) {
  // Only volume and pan can be set here, and an unset one is not animated.
  return Actuate::tween(target_, duration_, TweenProps{.volume = volume, .pan = pan});
}

TweenHandle Actuate::tween(const std::shared_ptr<Tweenable>& target, double duration, const TweenProps& props,
                           bool overwrite) {
  auto t = std::make_shared<Tween>();
  t->target = target;
  t->key = target.get();
  t->created = Clock::now();
  t->duration = duration;
  t->channels = channelsOf(props);
  // A handle is still returned for a null target, so chained calls have a tween to configure. That
  // tween is already done and never enters the list.
  if (!target) {
    t->done = true;
    return TweenHandle(t);
  }
  if (duration <= 0) {
    stopMatching(target.get(), [&](const Tween& o) { return t->overlaps(o); }, true);
    apply(*t, *target, 1.0, true);
    t->done = true;  // never registered: its callbacks never run
    return TweenHandle(t);
  }
  // The new tween is pushed only after the others are stopped, so it cannot stop itself.
  if (overwrite) stopMatching(target.get(), [&](const Tween& o) { return t->overlaps(o); }, false);
  tweens().push_back(t);
  return TweenHandle(t);
}

void Actuate::stop(const Tweenable* target) {
  stopMatching(target, [](const Tween&) { return true; }, true);
}

void Actuate::cancel(const Tweenable* target) {
  // Marks tweens even when their target has expired, and runs no callback.
  for (const auto& t : tweens())
    if (t->key == target) t->done = true;
}

bool Actuate::isActive(const Tweenable* target) {
  return std::any_of(tweens().begin(), tweens().end(),
                     [target](const auto& t) { return !t->done && t->key == target && !t->target.expired(); });
}

int Actuate::activeCount() {
  return int(std::count_if(tweens().begin(), tweens().end(), [](const auto& t) { return !t->done && !t->target.expired(); }));
}

void Actuate::update() {
  const double now = Clock::now();
  // Callbacks may add or stop tweens: walk a snapshot of the ones present now.
  static std::vector<std::shared_ptr<Tween>> snapshot;
  snapshot.assign(tweens().begin(), tweens().end());
  for (const auto& t : snapshot) {
    if (t->done) continue;
    auto target = t->target.lock();
    if (!target) {
      t->done = true;  // the target went away: end silently
      continue;
    }
    // Still within the delay: nothing is applied and start values are not yet read.
    if (now < t->created + t->delay) continue;
    if (!t->started) {
      t->started = true;
      t->cycleStart = t->created + t->delay;
      // Start values are read at the moment of starting, so a delayed tween starts from whatever
      // the target holds once the delay ends.
      for (auto& c : t->channels) c.start = target->tweenGet(c.prop);
    }
    // For example, duration 2, cycleStart 10 and now 11 give k = 0.5. Duration is above 0 here,
    // because tween returns early otherwise.
    double k = (now - t->cycleStart) / t->duration;
    bool finished = k >= 1.0;
    if (finished && t->repeat) {
      // For example, k = 1.2 gives one whole cycle, which is odd, so reflect flips direction and k
      // becomes 0.2. If a long frame skips two cycles (k = 2.3), the count is even, so direction
      // is kept and k becomes 0.3. A repeating tween never finishes on its own.
      double cycles = std::floor(k);
      if (t->reflect && std::fmod(cycles, 2.0) == 1.0) t->reversed = !t->reversed;
      t->cycleStart += cycles * t->duration;
      k -= cycles;
      finished = false;
    }
    if (finished) k = 1.0;
    double p = k;
    if (t->reversed) p = 1.0 - p;
    // On the final step atEnd makes apply set exact end values, whatever the ease returns.
    apply(*t, *target, t->ease(p), finished);
    if (t->onUpdate) Callbacks::run(t->onUpdate);
    // An onUpdate that stopped this tween has already marked it done and run its onComplete, so
    // this check prevents a second call.
    if (finished && !t->done) {
      t->done = true;
      if (t->onComplete) Callbacks::run(t->onComplete);
    }
  }
  // Clearing the snapshot stops it from keeping finished tweens alive between frames.
  snapshot.clear();
  sweep();
}

// Handles still held keep their tween objects alive, but those tweens are never advanced again.
void Actuate::reset() { tweens().clear(); }

}  // namespace platform
