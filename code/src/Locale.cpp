/*
 * Parses "code:name" lines into the shared supportedLangs table and answers queries on it.
 * setSupported must run first, and getDefault throws GameError until a named DEFAULT entry exists.
 */
#include "Locale.h"

#include <algorithm>
#include <clocale>

#include "GameError.h"

void Locale::setSupported(const std::vector<std::string>& lines) {
  for (const auto& line : lines) {
    // Lines after the first empty one are ignored, and a repeated code keeps the later line's
    // name.
    if (line.empty()) break;
    auto colon = line.find(':');
    std::string code = line.substr(0, colon);
    std::optional<std::string> name;
    // With no colon the whole line is the code and the name stays empty. Text after a second colon
    // is dropped, so "fr:Fr:x" stores "Fr".
    if (colon != std::string::npos) {
      auto end = line.find(':', colon + 1);
      name = line.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1);
    }
    supportedLangs[code] = name;
  }
}

std::vector<std::string> Locale::supported() {
  std::vector<std::string> out;
  for (const auto& [code, name] : supportedLangs) {
    if (code == DEFAULT) continue;
    out.push_back(code + ":" + name.value_or("null"));
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string Locale::getDefault() {
  auto it = supportedLangs.find(DEFAULT);
  if (it == supportedLangs.end() || !it->second) throw GameError("Missing default language!");
  return *it->second;
}

bool Locale::exists(const std::string& code) { return supportedLangs.count(code) != 0; }

std::string Locale::name() {
  const char* current = std::setlocale(LC_ALL, nullptr);
  return current ? current : "";
}
