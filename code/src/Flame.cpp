/*
 * Sprite that holds at most one particle flame loaded from a plist in the asset packs. on() adds a
 * new emitter as a child, off() removes and destroys it, and the destructor destroys whatever is
 * still shown.
 */
#include "Flame.h"

#include "ASParticleSystem.h"
#include "NSDictionary.h"
#include "nme/quillmere/AssetManager.h"

Flame::~Flame() {
  if (currentFlame) currentFlame->destroy();
}

std::shared_ptr<ASParticleSystem> Flame::getParticlesystem(const std::string& path) {
  auto dictionary = NSDictionary::dictionaryWithContentsFromFile(nme::quillmere::AssetManager::get(path));
  return ASParticleSystem::particleWithDictionnary(dictionary, "assets/particles/");
}

void Flame::off() {
  if (!currentFlame) return;
  removeChild(currentFlame);
  currentFlame->destroy();
  currentFlame.reset();
}

void Flame::on(const std::string& file) {
  currentFlame = getParticlesystem("media/particles/plist/" + file);
  addChild(currentFlame);
}
