#include "platform/Mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace platform {

namespace {

// SDL_mixer on its own audio subsystem, so that a machine without sound still runs
// the game: when no device opens, the mixer is silent.
class SdlMixer : public Mixer, public std::enable_shared_from_this<SdlMixer> {
public:
  static constexpr int VOICES = 32;

  SdlMixer() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    Mix_Init(MIX_INIT_OGG);
    if (!openDevice()) {
      Mix_Quit();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return;
    }
    open_ = true;
    current_.assign(VOICES, NO_VOICE);
    transforms_.assign(VOICES, {});
  }

  ~SdlMixer() override {
    if (!open_) return;
    if (!closed_) {
      Mix_HaltChannel(-1);
      Mix_CloseAudio();
    }
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // Without its device SDL_mixer mixes nothing and its voices never end; new sounds
  // are not started until a device is back.
  void deviceLost() override {
    if (open_) lost_ = true;
  }

  // SDL_mixer cannot move to another device while open: it is closed and opened
  // again. Loaded clips stay valid, as the mixing format is fixed at every open.
  void deviceOffered() override {
    if (!open_ || !lost_) return;
    if (!closed_) {
      for (int ch = 0; ch < VOICES; ++ch)
        if (current_[ch] != NO_VOICE && transforms_[ch].endless && Mix_Playing(ch)) loops_.emplace_back(ch, Mix_GetChunk(ch));
      Mix_HaltChannel(-1);
      Mix_CloseAudio();
      closed_ = true;
    }
    if (!openDevice()) return;  // still silent; the next device offered tries again
    lost_ = closed_ = false;
    std::vector<Voice> keep(VOICES, NO_VOICE);
    for (auto [ch, chunk] : loops_) {
      apply(ch, transforms_[ch].volume, transforms_[ch].pan, true);
      if (Mix_PlayChannel(ch, chunk, -1) >= 0) keep[ch] = current_[ch];
    }
    loops_.clear();
    current_ = std::move(keep);
  }

  // A decoded sound; it keeps the device open for as long as it exists.
  struct Chunk : Clip {
    Mix_Chunk* chunk = nullptr;
    std::shared_ptr<SdlMixer> owner;
    ~Chunk() override {
      std::erase_if(owner->loops_, [this](const auto& loop) { return loop.second == chunk; });
      Mix_FreeChunk(chunk);
    }
  };
  // A sound checked for readability while no device is open.
  struct Silent : Clip {};

  std::shared_ptr<Clip> load(const std::string& path) override {
    if (!open_) {
      if (!std::ifstream(path, std::ios::binary)) throw std::runtime_error("Cannot open sound file " + path);
      return std::make_shared<Silent>();
    }
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) throw std::runtime_error("Cannot load sound " + path + ": " + Mix_GetError());
    auto clip = std::make_shared<Chunk>();
    clip->chunk = chunk;
    clip->owner = shared_from_this();
    return clip;
  }

  Voice play(const Clip& clip, int loops, double volume, double pan) override {
    auto* chunk = dynamic_cast<const Chunk*>(&clip);
    if (!open_ || lost_ || !chunk) return NO_VOICE;
    int ch = Mix_GroupAvailable(-1);
    if (ch < 0 || ch >= VOICES) return NO_VOICE;
    // Set the level before the first sample is mixed, so a quiet sound never starts loud.
    apply(ch, volume, pan, loops < 0);
    if (Mix_PlayChannel(ch, chunk->chunk, loops < 0 ? -1 : loops) < 0) return NO_VOICE;
    Voice v = ++serial_ * VOICES + ch;
    current_[ch] = v;
    return v;
  }

  void setTransform(Voice voice, double volume, double pan) override {
    if (!playing(voice)) return;
    const int ch = int(voice % VOICES);
    if (closed_) transforms_[ch] = {volume, pan, transforms_[ch].endless};
    else apply(ch, volume, pan, transforms_[ch].endless);
  }

  void stop(Voice voice) override {
    if (!playing(voice)) return;
    const int ch = int(voice % VOICES);
    if (closed_) std::erase_if(loops_, [ch](const auto& loop) { return loop.first == ch; });
    else Mix_HaltChannel(ch);
    current_[ch] = NO_VOICE;
  }

  bool playing(Voice voice) const override {
    if (!open_ || voice < 0) return false;
    int ch = int(voice % VOICES);
    if (current_[ch] != voice) return false;
    // With the device closed, only the endless sounds waiting for a device live on.
    if (closed_) return std::any_of(loops_.begin(), loops_.end(), [ch](const auto& loop) { return loop.first == ch; });
    return Mix_Playing(ch) != 0;
  }

private:
  // 44.1 kHz 16-bit stereo, with no change allowed: SDL converts for the device, so
  // clips loaded for one device play unchanged on the next.
  static bool openDevice() {
    if (Mix_OpenAudioDevice(44100, MIX_DEFAULT_FORMAT, 2, 1024, nullptr, 0) != 0) return false;
    Mix_AllocateChannels(VOICES);
    return true;
  }

  struct Transform {
    double volume = 1;
    double pan = 0;
    bool endless = false;
  };

  void apply(int ch, double volume, double pan, bool endless) {
    transforms_[ch] = {volume, pan, endless};
    Mix_Volume(ch, int(std::lround(std::clamp(volume, 0.0, 1.0) * MIX_MAX_VOLUME)));
    pan = std::clamp(pan, -1.0, 1.0);
    double left = pan > 0 ? 1 - pan : 1;
    double right = pan < 0 ? 1 + pan : 1;
    Mix_SetPanning(ch, Uint8(std::lround(left * 255)), Uint8(std::lround(right * 255)));
  }

  bool open_ = false;
  bool lost_ = false;    // the device went away
  bool closed_ = false;  // ... and SDL_mixer was closed to open another
  Voice serial_ = 0;
  std::vector<Voice> current_;
  std::vector<Transform> transforms_;
  std::vector<std::pair<int, Mix_Chunk*>> loops_;  // endless sounds waiting for a device
};

std::shared_ptr<Mixer>& slot() {
  static std::shared_ptr<Mixer> mixer;
  return mixer;
}

}  // namespace

std::shared_ptr<Mixer> Mixer::current() {
  auto& m = slot();
  if (!m) m = std::make_shared<SdlMixer>();
  return m;
}

void Mixer::install(std::shared_ptr<Mixer> mixer) { slot() = std::move(mixer); }

void Mixer::audioDeviceChanged(bool offered) {
  if (auto& m = slot()) offered ? m->deviceOffered() : m->deviceLost();
}

}  // namespace platform
