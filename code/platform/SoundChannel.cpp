/*
 * Wraps one mixer voice and its transform; changes, direct or tweened, are kept locally and sent
 * to the mixer only while it still exists.
 */
#include "platform/SoundChannel.h"

namespace platform {

SoundChannel::SoundChannel(std::weak_ptr<Mixer> mixer, Mixer::Voice voice, const SoundTransform& transform)
    : mixer_(std::move(mixer)), voice_(voice), transform_(transform) {}

void SoundChannel::setSoundTransform(const SoundTransform& transform) {
  transform_ = transform;
  // The transform is stored even after the mixer has gone, so soundTransform() and tweenGet still
  // report it.
  if (auto mixer = mixer_.lock()) mixer->setTransform(voice_, transform_.volume, transform_.pan);
}

void SoundChannel::stop() {
  if (auto mixer = mixer_.lock()) mixer->stop(voice_);
}

bool SoundChannel::playing() const {
  auto mixer = mixer_.lock();
  return mixer && mixer->playing(voice_);
}

double SoundChannel::tweenGet(TweenProp prop) const {
  switch (prop) {
    case TweenProp::Volume: return transform_.volume;
    case TweenProp::Pan: return transform_.pan;
    default: return 0;
  }
}

void SoundChannel::tweenSet(TweenProp prop, double value) {
  // Only volume or pan changes; the other keeps its current value, and any other property is
  // ignored.
  SoundTransform t = transform_;
  if (prop == TweenProp::Volume) t.volume = value;
  else if (prop == TweenProp::Pan) t.pan = value;
  else return;
  setSoundTransform(t);
}

}  // namespace platform
