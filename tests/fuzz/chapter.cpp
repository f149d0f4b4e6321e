// Feeds arbitrary text to the chapter reader, then every level it finds to the grid
// reader. Damaged input may fail with GameError, never otherwise.
#include "Chapter.h"
#include "GameError.h"
#include "Map.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ChapterRecord> chapters;
  try {
    chapters = Chapter::getChapters("fuzz", text);
  } catch (const GameError&) {
  }
  // The raw text as one grid too, so the grid reader sees inputs of its own.
  std::vector<std::string> grids{text};
  for (const ChapterRecord& chapter : chapters) {
    if (!chapter.levels) continue;
    for (const LevelRecord& level : *chapter.levels) grids.push_back(level.data);
  }
  for (const std::string& grid : grids) {
    Map map("fuzz", [](int bound) { return bound - 1; });
    try {
      if (map.load(grid)) {
        map.getTypes();
        for (const auto& [index, entry] : map.indexTable) {
          for (int side : {entry.left, entry.right, entry.up, entry.down}) {
            if (side != -1 && !map.getCell(side)) __builtin_trap();
          }
        }
        if (!map.indexTable.empty()) map.removeCell(map.indexTable.begin()->first);
        map.addMean();
      }
    } catch (const GameError&) {
    }
  }
  return 0;
}
