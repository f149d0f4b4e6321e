#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// The languages the game offers, each code with the language's own name for itself,
// registered at start-up from the embedded text "locale". The entry under DEFAULT
// holds the default language's code.
class Locale {
public:
  static inline const std::string DEFAULT = "default";
  static inline std::map<std::string, std::optional<std::string>> supportedLangs;

  // Registers "code:name" lines up to the first empty one.
  static void setSupported(const std::vector<std::string>& lines);
  // "code:name" of every language but the default entry, in byte order.
  static std::vector<std::string> supported();
  static std::string getDefault();
  static bool exists(const std::string& code);
  // The system's locale name.
  static std::string name();
};
