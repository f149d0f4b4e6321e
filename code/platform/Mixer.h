#pragma once

#include <memory>
#include <string>

namespace platform {

// The audio back end behind Sound and SoundChannel: loads clips and plays them on
// voices. The default one plays through SDL_mixer on a device opened on first use;
// when no device can be opened it stays silent (loads still check that the file can
// be read, plays start nothing). Tests install a double that records what would play.
class Mixer {
public:
  // A loaded, playable piece of audio.
  class Clip {
  public:
    virtual ~Clip() = default;
  };

  // Names one play of a clip. A mixer never hands out the same id twice, so an id
  // whose sound has ended stays harmless when its voice plays something else.
  using Voice = long long;
  static constexpr Voice NO_VOICE = -1;

  virtual ~Mixer() = default;

  // Loads the file; throws std::runtime_error with a readable text when it cannot.
  virtual std::shared_ptr<Clip> load(const std::string& path) = 0;
  // The same for a long piece (music): it may be decoded piece by piece as it plays
  // instead of whole into memory. By default it is loaded like any other clip.
  virtual std::shared_ptr<Clip> loadStream(const std::string& path) { return load(path); }
  // Starts the clip from its beginning, played once and then `loops` more times
  // (-1: without end), at the volume (0 to 1) and pan (-1 to 1) given; NO_VOICE when
  // nothing plays (no device, no free voice).
  virtual Voice play(const Clip& clip, int loops, double volume, double pan) = 0;
  // Changes the volume and pan of a playing voice; ignored once it has ended.
  virtual void setTransform(Voice voice, double volume, double pan) = 0;
  virtual void stop(Voice voice) = 0;
  virtual bool playing(Voice voice) const = 0;

  // The audio output device went away (a headset unplugged) or a device appeared.
  // The default mixer stays silent without its device and, when a device appears
  // again, opens it, restarts the sounds that loop without end and carries on the
  // streamed themes that had not played out; others ignore it.
  virtual void deviceLost() {}
  virtual void deviceOffered() {}
  // Passes a device change to the mixer in use, if there is one yet.
  static void audioDeviceChanged(bool offered);

  // The mixer in use; the default one is created on first use.
  static std::shared_ptr<Mixer> current();
  // Replaces the mixer in use; nullptr brings back the default one.
  static void install(std::shared_ptr<Mixer> mixer);
};

}  // namespace platform
