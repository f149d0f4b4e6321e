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
    "French texts/The Orvanel team\n"
    "German texts/The Orvanel team\n"
    "Levels/The Orvanel team\n"
    "Testing/The Orvanel team/Our friends and families\n"
    "Made with/C++20/CMake\n"
    "Window, input and drawing/SDL2/zlib licence\n"
    "Images/SDL2_image and stb_image/zlib licence and public domain\n"
    "Music and sound playback/SDL2_mixer/zlib licence\n"
    "Compression/zlib/zlib licence\n"
    "XML/pugixml/MIT licence\n"
    "JSON/nlohmann-json/MIT licence\n"
    "Save cipher digest/OpenSSL libcrypto/Apache licence 2.0\n"
    "Call stacks/Boost.Stacktrace/Boost Software Licence 1.0\n"
    "Fonts/DejaVu fonts/Bitstream Vera licence and public domain\n"
    "Fonts/Linux Libertine/SIL Open Font Licence 1.1\n"
    "Glyph rendering/FreeType/FreeType licence\n"
    "Vector art/librsvg/LGPL 2.1 or later\n"
    "Sound synthesis/SoX/GPL 2 or later\n"
    "Audio encoding/Ogg Vorbis/BSD licence\n"
    "Tests/GoogleTest/BSD 3-clause licence\n"
    "Benchmarks/Google Benchmark/Apache licence 2.0\n"
    "Particles/Inspired by the classic plist emitters/\n"
    "Published by/Quillmere\n"
    "Special thanks/Everyone who played the first labyrinths/\n"
    "Masks/Every mask you meet waits in the gallery\n"
    "Fire/Gather it before the flame goes out\n"
    "Thank you/for playing Orvanel\n"
    "/Quillmere - Orvanel\n";
}  // namespace

std::optional<std::string> EmbeddedTexts::get(std::string_view name) {
  if (name == "locale") return std::string(kLocale);
  if (name == "forcelocale") return std::string(kForceLocale);
  if (name == "version") return std::string(kVersion);
  if (name == "credits") return std::string(kCredits);
  return std::nullopt;
}
