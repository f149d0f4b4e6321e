#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nme::quillmere {

// Turns relative names into file-system paths for the three desktop layouts the
// game knows (the system name comes from Sys). On Linux, and any system other than
// Mac and Windows, everything lies under the working directory. The asset-pack
// loader uses this class; the game's own code uses its twin ::NME, which differs
// only in Windows separators and in staying quiet when listing a folder.
class NME {
public:
  static const std::string MAC_ASSETS_PATH;

  // Base folder of the program, "/" and a sub-path; nullopt counts as "". Of a
  // sub-path with two or more "/"-separated parts only the second is kept.
  static std::string getPath(const std::optional<std::string>& sub = std::nullopt);
  static std::string getAssetsPath();
  // Path of a relative asset name such as "lang/en.lang" inside the assets folder.
  static std::string getAssetPath(const std::string& id);
  // The whole file at getAssetPath(id); throws GameError when it cannot be read.
  static std::string getAssetContent(const std::string& id);
  // Names found in the assets sub-folder `dir` (on Mac: names in the assets folder
  // that the regular expression `dir` matches), in the order the file system gives
  // them. Announces the folder on the console first; a folder that cannot be listed
  // throws std::filesystem::filesystem_error.
  static std::vector<std::string> readAssetsSubDirectory(const std::string& dir);
  // The "version" attribute of the element "app" in the embedded text
  // "project.nmml"; throws GameError when the game embeds no such text.
  static std::string getVersion();
  // The name under which a font file is known on this system.
  static std::string fontName(const std::string& name);

  // Helpers shared with ::NME.
  static std::string replaceAll(const std::string& text, const std::string& from,
                                const std::string& to);
  static std::vector<std::string> listFolder(const std::string& folder);
  static std::vector<std::string> listMatching(const std::string& folder, const std::string& pattern);
};

}  // namespace nme::quillmere
