#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ASMacros.h"
#include "ParticleAssets.h"
#include "platform/BitmapData.h"

namespace particle_test {

// Fixes the random sequence: each call of RANDOM_MINUS1_1 gives the next of `rs`
// (values in [-1, 1)), over and over; counts the calls.
class FixedRandom {
public:
  explicit FixedRandom(std::vector<double> rs = {0.0}) : rs_(std::move(rs)) {
    ASMacros::setRandomSource([this] {
      const double r = rs_[calls_++ % rs_.size()];
      return (r + 1.0) / 2.0;
    });
  }
  ~FixedRandom() { ASMacros::setRandomSource(nullptr); }
  FixedRandom(const FixedRandom&) = delete;
  FixedRandom& operator=(const FixedRandom&) = delete;

  size_t calls() const { return calls_; }

private:
  std::vector<double> rs_;
  size_t calls_ = 0;
};

// Supplies every texture as a white square of `size` pixels, except ids ending
// in "missing.png", which are unknown.
class FakeTextures {
public:
  explicit FakeTextures(int size = 8) {
    ParticleAssets::setTextureLookup([size](const std::string& id) -> platform::BitmapDataPtr {
      if (id.ends_with("missing.png")) return nullptr;
      return std::make_shared<platform::BitmapData>(size, size, true, 0xFFFFFFFF);
    });
  }
  ~FakeTextures() { ParticleAssets::setTextureLookup(nullptr); }
  FakeTextures(const FakeTextures&) = delete;
  FakeTextures& operator=(const FakeTextures&) = delete;
};

// A property list of <real> values, plus the texture name.
inline std::string describe(const std::vector<std::pair<std::string, double>>& reals,
                            const std::string& texture = "dot.png") {
  std::ostringstream out;
  out.precision(17);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
  for (const auto& [key, value] : reals) out << "<key>" << key << "</key><real>" << value << "</real>\n";
  out << "<key>textureFileName</key><string>" << texture << "</string>\n</dict>\n</plist>\n";
  return out.str();
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline const std::vector<std::string>& fixturePlists() {
  static const std::vector<std::string> names = {
      "Comet",     "Flower", "Galaxy", "Phoenix", "SmallSun", "SpinningPeas", "Spiral", "SpookyPeas",
      "TestPremultipliedAlpha", "debian"};
  return names;
}

inline std::string fixturePlist(const std::string& name) {
  return readFile(std::string(ORVANEL_FIXTURES_DIR) + "/plist/" + name + ".plist");
}

}  // namespace particle_test
