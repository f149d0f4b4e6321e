#pragma once

#include <memory>

#include "platform/Mixer.h"
#include "platform/SoundTransform.h"
#include "platform/Tweenable.h"

namespace platform {

// One playing sound. Its transform can change while it plays, directly or through a
// tween (Actuate::transform(channel, d).sound(volume, pan)). The sound goes on playing
// when the last reference to its channel goes away; it ends when it has played out or
// on stop(), after which the channel only keeps its transform.
class SoundChannel : public Tweenable {
public:
  SoundChannel(std::weak_ptr<Mixer> mixer, Mixer::Voice voice, const SoundTransform& transform);

  SoundTransform soundTransform() const { return transform_; }
  void setSoundTransform(const SoundTransform& transform);
  void stop();
  bool playing() const;

  double tweenGet(TweenProp prop) const override;
  void tweenSet(TweenProp prop, double value) override;

private:
  std::weak_ptr<Mixer> mixer_;
  Mixer::Voice voice_;
  SoundTransform transform_;
};

using SoundChannelPtr = std::shared_ptr<SoundChannel>;

}  // namespace platform
