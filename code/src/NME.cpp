/*
 * Wraps nme::quillmere::NME. Paths from getPath and getAssetsPath get backslashes when
 * Sys::systemName() is "Windows", while asset lookups, content, version and font names pass
 * straight through.
 */
#include "NME.h"

#include "Sys.h"
#include "nme/quillmere/NME.h"

using Twin = nme::quillmere::NME;

const std::string NME::MAC_ASSETS_PATH = "Resources/";

namespace {
std::string windowsSeparators(const std::string& path) {
  return Sys::systemName() == "Windows" ? Twin::replaceAll(path, "/", "\\") : path;
}
}  // namespace

std::string NME::getPath(const std::optional<std::string>& sub) {
  return windowsSeparators(Twin::getPath(sub));
}

std::string NME::getAssetsPath() { return windowsSeparators(Twin::getAssetsPath()); }

std::string NME::getAssetPath(const std::string& id) { return Twin::getAssetPath(id); }

std::string NME::getAssetContent(const std::string& id) { return Twin::getAssetContent(id); }

std::vector<std::string> NME::readAssetsSubDirectory(const std::string& dir) {
  // On Mac the assets folder's entries are matched against dir instead of listing a subfolder.
  if (Sys::systemName() == "Mac") return Twin::listMatching(getAssetsPath(), dir);
  return Twin::listFolder(getAssetsPath() + "/" + dir);
}

std::string NME::getVersion() { return Twin::getVersion(); }

std::string NME::fontName(const std::string& name) { return Twin::fontName(name); }
