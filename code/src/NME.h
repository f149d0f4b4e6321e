#pragma once

#include <optional>
#include <string>
#include <vector>

// The game's own path rules: the same as nme::quillmere::NME, except that on
// Windows getPath (and so the assets folder) uses "\" throughout, and listing a
// folder writes nothing to the console.
class NME {
public:
  static const std::string MAC_ASSETS_PATH;

  static std::string getPath(const std::optional<std::string>& sub = std::nullopt);
  static std::string getAssetsPath();
  static std::string getAssetPath(const std::string& id);
  // Throws GameError when the file cannot be read.
  static std::string getAssetContent(const std::string& id);
  // Throws std::filesystem::filesystem_error when the folder cannot be listed.
  static std::vector<std::string> readAssetsSubDirectory(const std::string& dir);
  static std::string getVersion();
  static std::string fontName(const std::string& name);
};
