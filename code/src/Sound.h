#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/Sound.h"
#include "platform/SoundChannel.h"

// The game's sounds: short effects and one looping music theme, played from the OGG
// files of the loose-asset catalogue with one volume for effects and one for music,
// a mute flag, and fades of the theme through the tween clock. Loaded sounds stay
// cached for the whole run. Nothing plays until init() (at the end of loading).
//
// A theme that is let go (faded out with `remove`) or replaced by the next
// playTheme() is stopped once its fade-out has ended, so themes never pile up.
class Sound {
public:
  static constexpr double LOW = 0.05;     // effect volume of a new save slot
  static constexpr double MEDIUM = 0.1;   // music volume of a new save slot
  static constexpr double MAX = 0.25;     // ceiling of the volume keys and playTheme

  static inline bool muteSound = true;
  static inline std::map<std::string, platform::SoundPtr> soundBank;
  static inline double currentSoundVolume = 0;
  static inline double currentMusicVolume = 0;
  static inline platform::SoundChannelPtr currentTheme;

  static void init(double musicVolume, double soundVolume, bool mute = false);
  // Plays "assets/music/<name>.ogg" when `music`, else "assets/sounds/<name>.ogg".
  // A negative volume means the current music or effect volume. Gives no channel
  // while muted, when the file fails (two lines on standard output) or when the
  // platform plays nothing.
  static platform::SoundChannelPtr play(const std::string& name, double volume = -1, int loops = 0,
                                        bool music = false);
  static platform::SoundChannelPtr infiniteLoop(const std::string& name, double volume = -1);
  static void playTheme(const std::string& name, double volume = -1);
  static bool isPlayinTheme();
  // Forgets the theme without stopping it.
  static void removeTheme();
  static void setSoundVolume(double volume);

  // Fades the theme to the music volume; the second number has no effect.
  static void fadeInTheme(double duration = 2, double unused = 0, double delay = 1);
  static void fadeOutTheme(bool remove = false, double duration = 2, double pan = 0.5, double volume = 0,
                           double delay = 0);
  static void fadeTheme(double volume = 0, double duration = 1);

  // The volume keys: both volumes by 0.01 within 0 and MAX; the theme follows.
  static void up();
  static void down();

  static void flame();
  static void menu();
  static void showmask();
  static void haiku();
  static void mean();
  static void start();
  static void flameup();
  static void lose();

  // Back to the state before init(): silent, nothing cached, no theme.
  static void reset();

private:
  // The theme that the last playTheme() replaced, fading out under the new one.
  static inline platform::SoundChannelPtr replacedTheme;
};
