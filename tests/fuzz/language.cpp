// Feeds arbitrary bytes to the language tables as the English file and looks up
// every kind of text: only the written errors may come out.
#include <cstddef>
#include <cstdint>
#include <string>

#include "GameError.h"
#include "Language.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    Language::load({{"en", text}});
    for (const auto& [key, value] : Language::langs["en"]) {
      Language::get(key);
      Language::getArray(key);
      Language::getRandomValue(key);
      Language::format(value, Language::Values{{"n", "1"}});
    }
  } catch (const GameError&) {
  }
  return 0;
}
