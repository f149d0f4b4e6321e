#pragma once

#include <optional>
#include <string>

#include "platform/BitmapData.h"
#include "platform/Sound.h"

// The loose files installed under "assets/" beside the packs: sounds, music,
// particle textures, bitmap fonts and language files. Only the ids of the fixed
// catalogue are ever opened; any other id gives nothing. Ids are paths relative to
// the working directory, such as "assets/fonts/tip.fnt".
class Assets {
public:
  // The kind of a catalogued id: "binary", "sound", "music", "image" or "text".
  static std::optional<std::string> kindOf(const std::string& id);

  // The decoded image of an "image" id (decoded once, then shared); null for other
  // ids and for a file that is missing or no image.
  static platform::BitmapDataPtr getBitmapData(const std::string& id);
  // The whole file of any catalogued id; nothing for other ids or a missing file.
  static std::optional<std::string> getText(const std::string& id);
  static std::optional<std::string> getBytes(const std::string& id);
  // A playable sound for a "sound" or "music" id; null for other ids and for a
  // file that cannot be loaded.
  static platform::SoundPtr getSound(const std::string& id);
};
