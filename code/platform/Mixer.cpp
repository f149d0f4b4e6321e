#include "platform/Mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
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
    Uint16 format = 0;
    Mix_QuerySpec(&frequency_, &format, &deviceChannels_);
    format_ = format;
    // A tenth of a second of silence for streamed voices to loop under their feed.
    silenceBytes_.assign(size_t(frequency_ / 10) * size_t(deviceChannels_) * (SDL_AUDIO_BITSIZE(format) / 8), 0);
    silence_ = Mix_QuickLoad_RAW(silenceBytes_.data(), Uint32(silenceBytes_.size()));
    open_ = true;
    current_.assign(VOICES, NO_VOICE);
  }

  ~SdlMixer() override {
    if (!open_) return;
    Mix_HaltChannel(-1);
    feeds_.clear();
    if (silence_) Mix_FreeChunk(silence_);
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

  // Music kept as its Ogg file and decoded as it plays.
  struct Stream : Clip {
    std::shared_ptr<const std::string> bytes;
    std::shared_ptr<const SdlMixer> owner;
  };

  // One play of a stream. SDL_mixer mixes one music stream at a time, and the game
  // cross-fades two themes, so a stream plays on an ordinary voice: the voice loops a
  // short silent chunk and an effect on it writes the decoded theme in its place,
  // before the voice's volume and panning apply. Only the audio thread touches the
  // decoder once playing; `ended` tells the game thread that the theme is over.
  struct Feed {
    std::shared_ptr<const std::string> bytes;
    stb_vorbis* decoder = nullptr;
    SDL_AudioStream* convert = nullptr;
    int channels = 0;
    int loopsLeft = 0;  // -1: without end
    bool drained = false;
    std::atomic<bool> ended{false};
    std::vector<short> piece;
    ~Feed() {
      if (convert) SDL_FreeAudioStream(convert);
      if (decoder) stb_vorbis_close(decoder);
    }
  };

  static void feed(int, void* stream, int length, void* data) {
    Feed& f = **static_cast<std::shared_ptr<Feed>*>(data);
    auto* out = static_cast<Uint8*>(stream);
    int filled = 0;
    while (filled < length) {
      int got = SDL_AudioStreamGet(f.convert, out + filled, length - filled);
      if (got > 0) {
        filled += got;
        continue;
      }
      if (f.drained) break;
      int frames = stb_vorbis_get_samples_short_interleaved(f.decoder, f.channels, f.piece.data(), int(f.piece.size()));
      if (frames > 0) {
        SDL_AudioStreamPut(f.convert, f.piece.data(), frames * f.channels * int(sizeof(short)));
      } else if (f.loopsLeft != 0 && stb_vorbis_seek_start(f.decoder)) {
        if (f.loopsLeft > 0) --f.loopsLeft;
      } else {
        SDL_AudioStreamFlush(f.convert);
        f.drained = true;
      }
    }
    if (filled < length) {
      std::memset(out + filled, 0, size_t(length - filled));  // the silent chunk's own value
      if (f.drained && SDL_AudioStreamAvailable(f.convert) == 0) f.ended = true;
    }
  }

  static void feedDone(int, void* data) { delete static_cast<std::shared_ptr<Feed>*>(data); }

  std::shared_ptr<Clip> loadStream(const std::string& path) override {
    if (!open_) return load(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open sound file " + path);
    auto bytes = std::make_shared<std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    int error = 0;
    stb_vorbis* check = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes->data()),
                                               int(bytes->size()), &error, nullptr);
    if (!check) throw std::runtime_error("Cannot load sound " + path + ": not an Ogg Vorbis file");
    stb_vorbis_close(check);
    auto clip = std::make_shared<Stream>();
    clip->bytes = std::move(bytes);
    clip->owner = shared_from_this();
    return clip;
  }

  Voice playStream(const Stream& clip, int loops, double volume, double pan) {
    endFinishedStreams();
    int ch = Mix_GroupAvailable(-1);
    if (ch < 0 || ch >= VOICES) return NO_VOICE;
    auto f = std::make_shared<Feed>();
    f->bytes = clip.bytes;
    int error = 0;
    f->decoder = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(f->bytes->data()),
                                        int(f->bytes->size()), &error, nullptr);
    if (!f->decoder) return NO_VOICE;
    const stb_vorbis_info info = stb_vorbis_get_info(f->decoder);
    f->channels = info.channels;
    f->convert = SDL_NewAudioStream(AUDIO_S16SYS, Uint8(info.channels), int(info.sample_rate), format_,
                                    Uint8(deviceChannels_), frequency_);
    if (!f->convert) return NO_VOICE;
    f->loopsLeft = loops < 0 ? -1 : loops;
    f->piece.resize(size_t(4096) * size_t(info.channels));
    // The feed first, so the voice's panning applies to what it writes.
    auto* handle = new std::shared_ptr<Feed>(f);
    if (!Mix_RegisterEffect(ch, &SdlMixer::feed, &SdlMixer::feedDone, handle)) {
      delete handle;
      return NO_VOICE;
    }
    apply(ch, volume, pan);
    if (Mix_PlayChannel(ch, silence_, -1) < 0) {
      Mix_UnregisterAllEffects(ch);
      return NO_VOICE;
    }
    Voice v = ++serial_ * VOICES + ch;
    current_[ch] = v;
    feeds_[ch] = f;
    return v;
  }

  // A stream that has played out frees its voice (its silent chunk loops on).
  void endFinishedStreams() {
    for (auto it = feeds_.begin(); it != feeds_.end();) {
      if (it->second->ended) {
        Mix_HaltChannel(it->first);
        it = feeds_.erase(it);
      } else {
        ++it;
      }
    }
  }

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
    if (!open_) return NO_VOICE;
    if (auto* stream = dynamic_cast<const Stream*>(&clip)) return playStream(*stream, loops, volume, pan);
    auto* chunk = dynamic_cast<const Chunk*>(&clip);
    if (!chunk) return NO_VOICE;
    endFinishedStreams();
    int ch = Mix_GroupAvailable(-1);
    if (ch < 0 || ch >= VOICES) return NO_VOICE;
    // Set the level before the first sample is mixed, so a quiet sound never starts loud.
    apply(ch, volume, pan);
    if (Mix_PlayChannel(ch, chunk->chunk, loops < 0 ? -1 : loops) < 0) return NO_VOICE;
    Voice v = ++serial_ * VOICES + ch;
    current_[ch] = v;
    feeds_.erase(ch);
    return v;
  }

  void setTransform(Voice voice, double volume, double pan) override {
    if (playing(voice)) apply(int(voice % VOICES), volume, pan);
  }

  void stop(Voice voice) override {
    if (playing(voice)) {
      Mix_HaltChannel(int(voice % VOICES));
      feeds_.erase(int(voice % VOICES));
    }
  }

  bool playing(Voice voice) const override {
    if (!open_ || voice < 0) return false;
    int ch = int(voice % VOICES);
    if (current_[ch] != voice || Mix_Playing(ch) == 0) return false;
    auto f = feeds_.find(ch);
    return f == feeds_.end() || !f->second->ended;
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
  std::map<int, std::shared_ptr<Feed>> feeds_;  // streamed voices by channel
  int frequency_ = 44100;
  int deviceChannels_ = 2;
  SDL_AudioFormat format_ = AUDIO_S16SYS;
  std::vector<Uint8> silenceBytes_;
  Mix_Chunk* silence_ = nullptr;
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
