#pragma once

#include <memory>
#include <optional>
#include <string>

// One effect of the catalogue: its name, the vertical offsets of the effect under a
// mask (`y`) and over an active cell (`activeY`), and the description file under
// "media/particles/plist/". An unreadable or missing number is absent; readers
// place an absent number as 0.
struct ParticleSystemRecord {
  std::string key;
  std::optional<int> x;
  std::optional<int> y;
  std::optional<int> activeX;
  std::optional<int> activeY;
  std::string file;
};

using ParticleSystemRecordPtr = std::shared_ptr<const ParticleSystemRecord>;
