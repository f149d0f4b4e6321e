/*
 * Plays effects and music through a cache of loaded sounds keyed by full path. It keeps one
 * current theme channel, plus the one that theme replaced while that one fades. Volumes and the
 * mute flag are static fields that init() sets and reset() clears. Until init() runs the flag is
 * set, so play() returns nothing. Theme fades run as Actuate tweens on the channel, and fadeAway()
 * stops a let-go channel either at once or when its tween completes.
 */
#include "Sound.h"

#include <iostream>

#include "Assets.h"
#include "GameError.h"
#include "platform/Actuate.h"

namespace {

using platform::Actuate;
using platform::SoundChannelPtr;

// Fades a channel that the service lets go of, then stops it.
void fadeAway(const SoundChannelPtr& channel, double duration, double delay, double pan, double volume) {
  // A zero or negative duration sets the final volume and pan at once and stops the channel
  // immediately, with no delay.
  if (duration <= 0) {
    Actuate::transform(channel, 0).sound(volume, pan);
    channel->stop();
    return;
  }
  Actuate::transform(channel, duration).sound(volume, pan).delay(delay).onComplete([channel] { channel->stop(); });
}

}  // namespace

void Sound::init(double musicVolume, double soundVolume, bool mute) {
  currentMusicVolume = musicVolume;
  currentSoundVolume = soundVolume;
  muteSound = mute;
}

SoundChannelPtr Sound::play(const std::string& name, double volume, int loops, bool music) {
  // Example: play("flame") reads "assets/sounds/flame.ogg". Music and effects with one name are
  // cached apart, since the key is the whole path.
  const std::string path = (music ? "assets/music/" : "assets/sounds/") + name + ".ogg";
  if (muteSound) return nullptr;
  try {
    auto cached = soundBank.find(path);
    platform::SoundPtr sound;
    if (cached != soundBank.end()) {
      sound = cached->second;
    } else {
      sound = Assets::getSound(path);
      if (!sound) throw GameError("Cannot load " + path);
      soundBank[path] = sound;
    }
    // The default -1 picks currentMusicVolume for music and currentSoundVolume otherwise.
    double v = volume >= 0 ? volume : (music ? currentMusicVolume : currentSoundVolume);
    return sound->play(loops, platform::SoundTransform(v, 0));
  } catch (const std::exception& e) {
    std::cout << e.what() << '\n' << "SOUND " << path << "FAILED TO PLAY" << std::endl;
    return nullptr;
  }
}

SoundChannelPtr Sound::infiniteLoop(const std::string& name, double volume) { return play(name, volume, -1, true); }

void Sound::playTheme(const std::string& name, double volume) {
  SoundChannelPtr replaced = currentTheme;
  // The old channel is saved first because infiniteLoop() overwrites currentTheme. A volume above
  // MAX is cut to MAX, while -1 passes through to mean the music volume.
  currentTheme = infiniteLoop(name, volume > MAX ? MAX : volume);
  if (replaced) {
    // Until the new theme's fade-in says otherwise, leave with the default fade-in's timing.
    replacedTheme = replaced;
    fadeAway(replaced, 2, 1, 0.5, 0);
  }
}

bool Sound::isPlayinTheme() { return currentTheme != nullptr; }

void Sound::removeTheme() { currentTheme = nullptr; }

void Sound::setSoundVolume(double volume) { currentSoundVolume = volume; }

void Sound::fadeInTheme(double duration, double, double delay) {
  // A replaced theme that is still fading gets a new fade to silence with this call's duration and
  // delay, and is then forgotten.
  if (replacedTheme) {
    fadeAway(replacedTheme, duration, delay, 0.5, 0);
    replacedTheme = nullptr;
  }
  if (!currentTheme) return;
  Actuate::transform(currentTheme, duration).sound(currentMusicVolume, 0.5).delay(delay);
}

void Sound::fadeOutTheme(bool remove, double duration, double pan, double volume, double delay) {
  if (!currentTheme) return;
  if (remove) {
    fadeAway(currentTheme, duration, delay, pan, volume);
    currentTheme = nullptr;
    return;
  }
  Actuate::transform(currentTheme, duration).sound(volume, pan).delay(delay);
}

void Sound::fadeTheme(double volume, double duration) {
  if (!currentTheme) return;
  Actuate::transform(currentTheme, duration).sound(volume, 0.5);
}

void Sound::up() {
  currentMusicVolume += 0.01;
  currentSoundVolume += 0.01;
  if (currentMusicVolume > MAX) currentMusicVolume = MAX;
  if (currentSoundVolume > MAX) currentSoundVolume = MAX;
  // Example: music at 0.245 rises to 0.255, is cut to 0.25, and the theme reaches it in 0.1
  // seconds.
  fadeInTheme(0.1, 0.5, 0);
}

void Sound::down() {
  currentMusicVolume -= 0.01;
  currentSoundVolume -= 0.01;
  if (currentMusicVolume < 0) currentMusicVolume = 0;
  if (currentSoundVolume < 0) currentSoundVolume = 0;
  // Not removing: the theme keeps playing, faded to the lowered music volume with a centred pan.
  fadeOutTheme(false, 0.1, 0.5, currentMusicVolume, 0);
}

void Sound::flame() { play("flame"); }
void Sound::menu() { play("menu"); }
void Sound::showmask() { play("ShowMask"); }
void Sound::haiku() { play("haiku"); }
void Sound::mean() { play("mean"); }
void Sound::start() { play("start"); }
void Sound::flameup() { play("flameup"); }
void Sound::lose() { play("lose"); }

void Sound::reset() {
  for (const auto& channel : {currentTheme, replacedTheme}) {
    if (!channel) continue;
    // Pending fades on the channel are cancelled before it is stopped.
    Actuate::cancel(channel.get());
    channel->stop();
  }
  currentTheme = nullptr;
  replacedTheme = nullptr;
  soundBank.clear();
  currentSoundVolume = 0;
  currentMusicVolume = 0;
  muteSound = true;
}
