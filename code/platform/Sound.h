#pragma once

#include <memory>
#include <string>

#include "platform/Mixer.h"
#include "platform/SoundChannel.h"
#include "platform/SoundTransform.h"

namespace platform {

// A sound loaded from an audio file (OGG), ready to be played any number of times,
// several times at once if need be. When another mixer has been installed since it
// was loaded, a sound from a file loads itself again into the mixer in use.
class Sound {
public:
  // A sound of an already loaded clip, played on the mixer in use.
  explicit Sound(std::shared_ptr<Mixer::Clip> clip) : clip_(std::move(clip)) {}

  // Loads the file through the mixer in use; throws std::runtime_error when it
  // cannot be read or decoded.
  static std::shared_ptr<Sound> fromFile(const std::string& path);
  // The same for music: decoded as it plays (Mixer::loadStream).
  static std::shared_ptr<Sound> streamFromFile(const std::string& path);

  // Plays from the beginning, once and then `loops` more times (-1: without end).
  // Gives no channel when nothing plays: no audio device, no free voice. Throws
  // std::runtime_error when loading into a newly installed mixer fails.
  SoundChannelPtr play(int loops = 0, const SoundTransform& transform = {});

private:
  std::shared_ptr<Mixer::Clip> clip_;
  std::string path_;
  std::weak_ptr<Mixer> loadedBy_;
  bool streamed_ = false;
};

using SoundPtr = std::shared_ptr<Sound>;

}  // namespace platform
