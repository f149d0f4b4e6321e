#include "EmbeddedTexts.h"

namespace {
// One language per line: code, ":", the language's own name; "default" names the
// default language's code.
constexpr std::string_view kLocale = "fr:Français\nde:Deutsch\nen:English\ndefault:en\n";
constexpr std::string_view kForceLocale = "en:fr:de\n";
constexpr std::string_view kVersion = "1.0.3\n";
// One block per line: a heading, then one shown line per further "/" field.
constexpr std::string_view kCredits =
    "Orvanel/A puzzle of masks and fire\n"
    "Game design/Quillmere\n"
    "Programming/The Orvanel team\n"
    "Art/The Orvanel team\n"
    "Music and sound/The Orvanel team\n"
    "Writing/The Orvanel team\n"
    "Translation/The Orvanel team\n"
    "Level design/The Orvanel team\n"
    "Testing/The Orvanel team/Our friends and families\n"
    "With thanks to/SDL, zlib, pugixml,/nlohmann-json and libmd\n"
    "Published by/Quillmere\n"
    "Thank you/for playing Orvanel\n";
}  // namespace

std::optional<std::string> EmbeddedTexts::get(std::string_view name) {
  if (name == "locale") return std::string(kLocale);
  if (name == "forcelocale") return std::string(kForceLocale);
  if (name == "version") return std::string(kVersion);
  if (name == "credits") return std::string(kCredits);
  return std::nullopt;
}
