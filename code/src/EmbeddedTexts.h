#pragma once

#include <optional>
#include <string>
#include <string_view>

// Short texts compiled into the program: the supported languages, the fallback
// list of language codes, the version and the credits.
class EmbeddedTexts {
public:
  // The text stored under `name`, or nothing for an unknown name.
  static std::optional<std::string> get(std::string_view name);
};
