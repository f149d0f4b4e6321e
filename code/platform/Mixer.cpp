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
    makeSilence();
    open_ = true;
    current_.assign(VOICES, NO_VOICE);
    transforms_.assign(VOICES, {});
  }

  ~SdlMixer() override {
    if (!open_) return;
    if (!closed_) {
      Mix_HaltChannel(-1);
      freeSilence();
      Mix_CloseAudio();
    }
    feeds_.clear();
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
  // Endless sounds start again from their beginning; a streamed theme that had not
  // played out goes on from where its decoder stood.
  void deviceOffered() override {
    if (!open_ || !lost_) return;
    if (!closed_) {
      for (int ch = 0; ch < VOICES; ++ch) {
        if (current_[ch] == NO_VOICE || !Mix_Playing(ch)) {
          feeds_.erase(ch);
          continue;
        }
        auto f = feeds_.find(ch);
        if (f != feeds_.end()) {
          if (f->second->ended) feeds_.erase(f);
        } else if (transforms_[ch].endless) {
          loops_.emplace_back(ch, Mix_GetChunk(ch));
        }
      }
      Mix_HaltChannel(-1);  // the audio thread lets go of every feed
      freeSilence();
      Mix_CloseAudio();
      closed_ = true;
    }
    if (!openDevice()) return;  // still silent; the next device offered tries again
    lost_ = closed_ = false;
    makeSilence();
    std::vector<Voice> keep(VOICES, NO_VOICE);
    for (auto [ch, chunk] : loops_) {
      apply(ch, transforms_[ch].volume, transforms_[ch].pan, true);
      if (Mix_PlayChannel(ch, chunk, -1) >= 0) keep[ch] = current_[ch];
    }
    loops_.clear();
    for (auto it = feeds_.begin(); it != feeds_.end();) {
      const int ch = it->first;
      if (attach(ch, it->second, transforms_[ch].volume, transforms_[ch].pan)) {
        keep[ch] = current_[ch];
        ++it;
      } else {
        it = feeds_.erase(it);
      }
    }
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
    int rate = 0;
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
    f->rate = int(info.sample_rate);
    f->loopsLeft = loops < 0 ? -1 : loops;
    f->piece.resize(size_t(4096) * size_t(info.channels));
    if (!attach(ch, f, volume, pan)) return NO_VOICE;
    Voice v = ++serial_ * VOICES + ch;
    current_[ch] = v;
    feeds_[ch] = f;
    return v;
  }

  // Puts the feed on the voice over the silent loop, converting to the device's
  // format (built anew, as a device that came back may mix at another rate).
  bool attach(int ch, const std::shared_ptr<Feed>& f, double volume, double pan) {
    if (!silence_) return false;
    if (f->convert) SDL_FreeAudioStream(f->convert);
    f->convert = SDL_NewAudioStream(AUDIO_S16SYS, Uint8(f->channels), f->rate, format_, Uint8(deviceChannels_),
                                    frequency_);
    if (!f->convert) return false;
    // The feed first, so the voice's panning applies to what it writes.
    auto* handle = new std::shared_ptr<Feed>(f);
    if (!Mix_RegisterEffect(ch, &SdlMixer::feed, &SdlMixer::feedDone, handle)) {
      delete handle;
      return false;
    }
    apply(ch, volume, pan, false);
    if (Mix_PlayChannel(ch, silence_, -1) < 0) {
      Mix_UnregisterAllEffects(ch);
      return false;
    }
    return true;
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
    if (!open_ || lost_) return NO_VOICE;
    if (auto* stream = dynamic_cast<const Stream*>(&clip)) return playStream(*stream, loops, volume, pan);
    auto* chunk = dynamic_cast<const Chunk*>(&clip);
    if (!chunk) return NO_VOICE;
    endFinishedStreams();
    int ch = Mix_GroupAvailable(-1);
    if (ch < 0 || ch >= VOICES) return NO_VOICE;
    // Set the level before the first sample is mixed, so a quiet sound never starts loud.
    apply(ch, volume, pan, loops < 0);
    if (Mix_PlayChannel(ch, chunk->chunk, loops < 0 ? -1 : loops) < 0) return NO_VOICE;
    Voice v = ++serial_ * VOICES + ch;
    current_[ch] = v;
    feeds_.erase(ch);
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
    feeds_.erase(ch);
    current_[ch] = NO_VOICE;
  }

  bool playing(Voice voice) const override {
    if (!open_ || voice < 0) return false;
    int ch = int(voice % VOICES);
    if (current_[ch] != voice) return false;
    auto f = feeds_.find(ch);
    if (f != feeds_.end() && f->second->ended) return false;
    // With the device closed, only the endless sounds and the themes waiting for a
    // device live on.
    if (closed_)
      return f != feeds_.end() ||
             std::any_of(loops_.begin(), loops_.end(), [ch](const auto& loop) { return loop.first == ch; });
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

  // A tenth of a second of silence in the open device's format, for streamed voices
  // to loop under their feed.
  void makeSilence() {
    Uint16 format = 0;
    Mix_QuerySpec(&frequency_, &format, &deviceChannels_);
    format_ = format;
    silenceBytes_.assign(size_t(frequency_ / 10) * size_t(deviceChannels_) * (SDL_AUDIO_BITSIZE(format) / 8), 0);
    silence_ = Mix_QuickLoad_RAW(silenceBytes_.data(), Uint32(silenceBytes_.size()));
  }

  void freeSilence() {
    if (silence_) Mix_FreeChunk(silence_);
    silence_ = nullptr;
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
  // Streamed voices by channel; while the device is closed, the themes waiting for one.
  std::map<int, std::shared_ptr<Feed>> feeds_;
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

void Mixer::audioDeviceChanged(bool offered) {
  if (auto& m = slot()) offered ? m->deviceOffered() : m->deviceLost();
}

}  // namespace platform
