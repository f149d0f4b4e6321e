#pragma once

#include <initializer_list>
#include <string>

#include "Language.h"

// Test chapter files reuse chapter keys that the shipped levels also use. Their levels
// tell no story of their own: the shipped intro and outro texts under those keys are
// taken out of every loaded language, so a test sees only the texts it means to.
inline void dropLevelTexts(std::initializer_list<int> chapters) {
  for (auto& [code, table] : Language::langs) {
    for (auto it = table.begin(); it != table.end();) {
      bool drop = false;
      for (int chapter : chapters)
        for (const char* kind : {"intro/", "outro/"})
          drop = drop || it->first.starts_with(kind + std::to_string(chapter) + "/");
      it = drop ? table.erase(it) : std::next(it);
    }
  }
}
