/*
 * Loads the particle-effect catalogue from XML attributes into shared records keyed by name, and
 * looks records up according to the display mode.
 */
#include "ParticleSystem.h"

#include "App.h"
#include "Lenient.h"
#include "NSDictionary.h"

std::shared_ptr<ParticleSystem::Systems> ParticleSystem::systems;

void ParticleSystem::load(std::string_view text, const std::optional<std::string>& extension) {
  const std::string ext = extension.value_or("plist");
  systems = std::make_shared<Systems>();
  pugi::xml_document doc;
  NSDictionary::parseXml(text, doc);
  for (auto child : doc.document_element().children()) {
    if (child.type() != pugi::node_element) continue;
    auto keyAttr = child.attribute("key");
    // Children without a "key" attribute are skipped without error.
    if (!keyAttr) continue;
    auto record = std::make_shared<ParticleSystemRecord>();
    record->key = keyAttr.value();
    auto number = [&](const char* name) -> std::optional<int> {
      auto a = child.attribute(name);
      // An attribute that is absent, or that parseLenientInt rejects, gives nullopt.
      return a ? parseLenientInt(a.value()) : std::nullopt;
    };
    record->x = number("x");
    record->y = number("y");
    record->activeX = number("activeX");
    record->activeY = number("activeY");
    auto fileAttr = child.attribute("file");
    // For example, key "fire" with no file attribute and no extension gives "fire.plist".
    record->file = fileAttr ? std::string(fileAttr.value()) : record->key + "." + ext;
    (*systems)[record->key] = std::move(record);
  }
}

ParticleSystemRecordPtr ParticleSystem::get(const std::string& name) {
  if (!systems) return nullptr;
  // In HD mode the plain name is never tried as a fallback: "spark" looks up only "HD_spark".
  auto it = systems->find(App::HD ? "HD_" + name : name);
  return it == systems->end() ? nullptr : it->second;
}
