/*
 * Loads sounds through the current mixer and, on play, reloads the file whenever the current mixer
 * is not the one that loaded it, then gives the new voice to a channel.
 */
#include "platform/Sound.h"

namespace platform {

std::shared_ptr<Sound> Sound::fromFile(const std::string& path) {
  auto mixer = Mixer::current();
  auto sound = std::make_shared<Sound>(mixer->load(path));
  sound->path_ = path;
  sound->loadedBy_ = mixer;
  return sound;
}

std::shared_ptr<Sound> Sound::streamFromFile(const std::string& path) {
  auto mixer = Mixer::current();
  auto sound = std::make_shared<Sound>(mixer->loadStream(path));
  sound->path_ = path;
  sound->loadedBy_ = mixer;
  sound->streamed_ = true;
  return sound;
}

SoundChannelPtr Sound::play(int loops, const SoundTransform& transform) {
  auto mixer = Mixer::current();
  // A sound built from a clip has no path and never reloads; a mixer that has gone away locks to
  // null, which differs from the current one and so forces a reload.
  if (!path_.empty() && loadedBy_.lock() != mixer) {
    clip_ = streamed_ ? mixer->loadStream(path_) : mixer->load(path_);
    loadedBy_ = mixer;
  }
  if (!clip_) return nullptr;
  Mixer::Voice voice = mixer->play(*clip_, loops, transform.volume, transform.pan);
  if (voice == Mixer::NO_VOICE) return nullptr;
  return std::make_shared<SoundChannel>(mixer, voice, transform);
}

}  // namespace platform
