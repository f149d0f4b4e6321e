#include "ParticleAssets.h"

#if __has_include("Assets.h")
#include "Assets.h"
#define ORVANEL_HAS_ASSETS 1
#endif

namespace {
ParticleAssets::TextureLookup& textureLookup() {
  static ParticleAssets::TextureLookup lookup;
  return lookup;
}
ParticleAssets::TextLookup& textLookup() {
  static ParticleAssets::TextLookup lookup;
  return lookup;
}
}  // namespace

platform::BitmapDataPtr ParticleAssets::getBitmapData(const std::string& id) {
  if (textureLookup()) return textureLookup()(id);
#ifdef ORVANEL_HAS_ASSETS
  return Assets::getBitmapData(id);
#else
  return nullptr;
#endif
}

std::string ParticleAssets::getText(const std::string& id) {
  if (textLookup()) return textLookup()(id);
#ifdef ORVANEL_HAS_ASSETS
  return Assets::getText(id);
#else
  return {};
#endif
}

void ParticleAssets::setTextureLookup(TextureLookup lookup) { textureLookup() = std::move(lookup); }
void ParticleAssets::setTextLookup(TextLookup lookup) { textLookup() = std::move(lookup); }
