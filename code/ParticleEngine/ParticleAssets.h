#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/BitmapData.h"

// Where the particle engine takes its loose assets: particle textures and the text
// of loose property lists. By default both come from the game's loose-asset
// catalogue; tests put their own lookups in to supply images the catalogue lacks.
class ParticleAssets {
public:
  using TextureLookup = std::function<platform::BitmapDataPtr(const std::string& id)>;
  using TextLookup = std::function<std::optional<std::string>(const std::string& id)>;

  // The image of a catalogued id, or null.
  static platform::BitmapDataPtr getBitmapData(const std::string& id);
  // The text of a catalogued id, or nothing.
  static std::optional<std::string> getText(const std::string& id);

  // An empty function brings back the catalogue.
  static void setTextureLookup(TextureLookup lookup);
  static void setTextLookup(TextLookup lookup);
};
