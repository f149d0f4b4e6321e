#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ParticleSystemRecord.h"

// The catalogue of particle effects by name, read once at start-up from the XML
// text of "system.part": each child of the root with a "key" attribute is one
// effect. In high-resolution mode only the "HD_" entries are found.
class ParticleSystem {
public:
  using Systems = std::map<std::string, ParticleSystemRecordPtr, std::less<>>;

  // Null until the first load.
  static std::shared_ptr<Systems> systems;

  // Replaces the catalogue at once, then reads `text`. Without an extension a
  // missing "file" attribute becomes the key and ".plist". Text that is not
  // well-formed XML throws GameError and leaves the catalogue empty.
  static void load(std::string_view text, const std::optional<std::string>& extension = std::nullopt);
  // The record of `name` ("HD_" + name when App::HD is set), or null.
  static ParticleSystemRecordPtr get(const std::string& name);
};
