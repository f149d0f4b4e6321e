/*
 * Routes texture and text lookups through replaceable functions and falls back to the Assets
 * catalogue while a function is empty.
 */
#include "ParticleAssets.h"

#include "Assets.h"

namespace {
// A function-local static is built on first use, so a lookup can be set before other statics are
// initialised.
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
  // A set lookup fully replaces the catalogue: a null or empty answer from it is returned and not
  // retried in Assets.
  if (textureLookup()) return textureLookup()(id);
  return Assets::getBitmapData(id);
}

std::optional<std::string> ParticleAssets::getText(const std::string& id) {
  if (textLookup()) return textLookup()(id);
  return Assets::getText(id);
}

void ParticleAssets::setTextureLookup(TextureLookup lookup) { textureLookup() = std::move(lookup); }
void ParticleAssets::setTextLookup(TextLookup lookup) { textLookup() = std::move(lookup); }
