#include "platform/Sound.h"

namespace platform {

std::shared_ptr<Sound> Sound::fromFile(const std::string& path) {
  return std::make_shared<Sound>(Mixer::current()->load(path));
}

SoundChannelPtr Sound::play(int loops, const SoundTransform& transform) {
  auto mixer = Mixer::current();
  if (!clip_) return nullptr;
  Mixer::Voice voice = mixer->play(*clip_, loops, transform.volume, transform.pan);
  if (voice == Mixer::NO_VOICE) return nullptr;
  return std::make_shared<SoundChannel>(mixer, voice, transform);
}

}  // namespace platform
