/*
 * Resolves program and asset paths for Mac, Windows and other systems, choosing by
 * Sys::systemName() on every call. Mac paths start two folders above the executable and flatten an
 * asset id's "/" and "." into "_". Elsewhere paths lie under the working directory, with Windows
 * turning "/" into "\". On top of these it reads an asset file whole, lists folders, reads the
 * version from embedded XML and maps font file names per system.
 */
#include "nme/quillmere/NME.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>

#include <pugixml.hpp>

#include "EmbeddedTexts.h"
#include "GameError.h"
#include "Sys.h"
#include "StringTools.h"

namespace nme::quillmere {

namespace {


std::string workingDirectory() { return std::filesystem::current_path().string(); }

// Drops the last two "/"-separated parts of the executable's absolute path, the file and the
// folder holding it, and rejoins the rest under a leading "/".
std::string macBase() {
  auto parts = StringTools::split(std::filesystem::absolute(Sys::executablePath()).string(), '/');
  for (int drop = 0; drop < 2 && !parts.empty(); ++drop) parts.pop_back();
  std::string joined;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) joined += '/';
    joined += parts[i];
  }
  return "/" + joined;
}

// A space or any character from tab to carriage return, which also takes in newline, vertical tab
// and form feed.
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

}  // namespace

const std::string NME::MAC_ASSETS_PATH = "Resources/";

std::string NME::replaceAll(const std::string& text, const std::string& from, const std::string& to) {
  // Left to right without overlaps, so "///" becomes "//" when "//" is replaced by "/".
  std::string out;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(from, start);
    if (at == std::string::npos) break;
    out.append(text, start, at - start);
    out += to;
    start = at + from.size();
  }
  out.append(text, start, std::string::npos);
  return out;
}

std::string NME::getPath(const std::optional<std::string>& sub) {
  std::string rest = sub.value_or("");
  if (Sys::systemName() == "Mac") return macBase() + "/" + rest;
  // Only the second part is kept: a one-part sub-path such as "assets" stays whole, while "a/b/c"
  // becomes "b".
  auto parts = StringTools::split(rest, '/');
  if (parts.size() >= 2) rest = parts[1];
  return workingDirectory() + "/" + rest;
}

std::string NME::getAssetsPath() {
  // The Mac path comes out with a doubled "/", which getAssetPath collapses when it builds a full
  // name.
  if (Sys::systemName() == "Mac") return getPath("/" + MAC_ASSETS_PATH);
  return getPath("assets");
}

std::string NME::getAssetPath(const std::string& id) {
  const std::string system = Sys::systemName();
  if (system == "Mac") {
    // On Mac, "lang/en.lang" becomes "lang_en_lang" inside the assets folder.
    std::string name = replaceAll(replaceAll(id, "/", "_"), ".", "_");
    return replaceAll(getAssetsPath() + "/" + name, "//", "/");
  }
  std::string path = getAssetsPath() + "/" + id;
  if (system == "Windows") path = replaceAll(path, "/", "\\");
  return path;
}

std::string NME::getAssetContent(const std::string& id) {
  std::string path = getAssetPath(id);
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A file that cannot be opened leaves `in` false, so the throw covers a missing file as well as
  // a failed read.
  if (in) text << in.rdbuf();
  if (!in || in.bad()) throw GameError("Cannot read file " + StringTools::quotePath(path));
  return text.str();
}

std::vector<std::string> NME::listFolder(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

std::vector<std::string> NME::listMatching(const std::string& folder, const std::string& pattern) {
  // A pattern that is not a valid regular expression throws std::regex_error here.
  std::regex re(pattern);
  std::vector<std::string> names;
  // regex_search accepts a match anywhere in the name, not only one spanning the whole name.
  for (auto& name : listFolder(folder))
    if (std::regex_search(name, re)) names.push_back(name);
  return names;
}

std::vector<std::string> NME::readAssetsSubDirectory(const std::string& dir) {
  if (Sys::systemName() == "Mac") return listMatching(getAssetsPath(), dir);
  std::string folder = getAssetsPath() + "/" + dir;
  std::cout << "looking for assets in directory : " << folder << std::endl;
  return listFolder(folder);
}

std::string NME::getVersion() {
  auto text = EmbeddedTexts::get("project.nmml");
  if (!text) throw GameError("Embedded text project.nmml not found");
  pugi::xml_document doc;
  if (!doc.load_string(text->c_str())) throw GameError("Embedded text project.nmml is not XML");
  // A missing "app" element or "version" attribute gives "" through pugixml's empty handles
  // instead of throwing.
  return doc.document_element().child("app").attribute("version").value();
}

std::string NME::fontName(const std::string& name) {
  size_t first = 0, last = name.size();
  while (first < last && isBlank(name[first])) ++first;
  while (last > first && isBlank(name[last - 1])) --last;
  std::string trimmed = name.substr(first, last - first);
  // Only trimmed names starting "assets/" are mapped. On Linux and Windows the name is cut at its
  // first '.', so "assets/font/main.ttf" becomes "assets/font/main". On Mac the same name becomes
  // "assets_font_main_ttf", lower-cased.
  if (trimmed.rfind("assets/", 0) != 0) return trimmed;
  const std::string system = lower(Sys::systemName());
  if (system == "linux" || system == "windows") return trimmed.substr(0, trimmed.find('.'));
  if (system == "mac")
    return lower(replaceAll(replaceAll(replaceAll(trimmed, "/", "_"), "\\", "_"), ".", "_"));
  return trimmed;
}

}  // namespace nme::quillmere
