#include "platform/Mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>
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
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
      Mix_Quit();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return;
    }
    Mix_AllocateChannels(VOICES);
    open_ = true;
    current_.assign(VOICES, NO_VOICE);
  }

  ~SdlMixer() override {
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // A decoded sound; it keeps the device open for as long as it exists.
  struct Chunk : Clip {
    Mix_Chunk* chunk = nullptr;
    std::shared_ptr<const SdlMixer> owner;
    ~Chunk() override { Mix_FreeChunk(chunk); }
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
    if (!open_ || !chunk) return NO_VOICE;
    int ch = Mix_GroupAvailable(-1);
    if (ch < 0 || ch >= VOICES) return NO_VOICE;
    // Set the level before the first sample is mixed, so a quiet sound never starts loud.
    apply(ch, volume, pan);
    if (Mix_PlayChannel(ch, chunk->chunk, loops < 0 ? -1 : loops) < 0) return NO_VOICE;
    Voice v = ++serial_ * VOICES + ch;
    current_[ch] = v;
    return v;
  }

  void setTransform(Voice voice, double volume, double pan) override {
    if (playing(voice)) apply(int(voice % VOICES), volume, pan);
  }

  void stop(Voice voice) override {
    if (playing(voice)) Mix_HaltChannel(int(voice % VOICES));
  }

  bool playing(Voice voice) const override {
    if (!open_ || voice < 0) return false;
    int ch = int(voice % VOICES);
    return current_[ch] == voice && Mix_Playing(ch) != 0;
  }

private:
  static void apply(int ch, double volume, double pan) {
    Mix_Volume(ch, int(std::lround(std::clamp(volume, 0.0, 1.0) * MIX_MAX_VOLUME)));
    pan = std::clamp(pan, -1.0, 1.0);
    double left = pan > 0 ? 1 - pan : 1;
    double right = pan < 0 ? 1 + pan : 1;
    Mix_SetPanning(ch, Uint8(std::lround(left * 255)), Uint8(std::lround(right * 255)));
  }

  bool open_ = false;
  Voice serial_ = 0;
  std::vector<Voice> current_;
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

}  // namespace platform
