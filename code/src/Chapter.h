#pragma once

#include "CellType.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// One level of a chapter file. `masks` (attribute "m") and `time` (attribute "t", in
// units of Com::TIMER) are the level's own fire and time; a value that is none or
// not above 0 leaves them to the grid.
struct LevelRecord {
  std::optional<int> key = -1;
  std::string data;
  bool hideMap = false;
  std::string intro;
  std::string outro;
  std::optional<int> masks = 0;
  std::optional<int> time = 0;
};

// One chapter of a chapter file; `levels` is none when the chapter has no "levels"
// element.
struct ChapterRecord {
  std::optional<int> key;
  std::optional<std::string> name;
  std::optional<std::vector<LevelRecord>> levels;
  std::optional<int> firstLevel = -1;
  int next = -1;
};

// One `level` element of a chapter file, in document order.
struct LevelIndexEntry {
  std::optional<int> chapter;
  std::optional<int> level;
};

// A cell as the level encoder takes it: a kind (none for a cell without one) and the
// written code, which a colour cell writes as is.
struct LevelCell {
  std::optional<CellType> type;
  std::string pic;
};

// The chapter catalogue: every chapter file the loading screen hands over, parsed
// once and kept for the run, with the file the menus chose as the current one. The
// parsing works on a text, so tools and tests need no asset packs. The writer side
// creates and edits chapter files in the working directory for a level editor; the
// game itself never writes them.
class Chapter {
public:
  static constexpr int FIRSTCHAPTER = 1;
  static inline const std::string EXT = ".chap";

  static inline std::map<std::string, std::vector<ChapterRecord>> allChapters;
  static inline std::optional<std::string> currentFile;
  static inline std::optional<std::vector<LevelIndexEntry>> chapIndex;
  static inline std::optional<std::string> shadow;
  static inline std::optional<std::string> rainbow;
  static inline int idx = 1;

  // Stores the file "media/levels/<name>.chap" of the loaded asset packs under the
  // name; the packs' and the reader's errors pass through.
  static void loadFromAssets(const std::string& name);
  static void setChapters(const std::string& fileName, const std::string& text);
  // Parses a chapter file's text; also replaces `chapIndex` by the text's level
  // index. Throws GameError with the XML reader's message on a damaged text.
  static std::vector<ChapterRecord> getChapters(const std::string& fileName, const std::string& text);

  static void use(const std::string& fileName);
  static ChapterRecord load(int chapterKey);
  static LevelRecord getLevel(const ChapterRecord& chapter, int levelKey);
  static int getNextLevelKey(const ChapterRecord& chapter, int levelKey);
  static bool isLastLevel(const ChapterRecord& chapter, int levelKey);
  static std::optional<LevelIndexEntry> getChapterInfo(int position);

  // Writer side. Files are rewritten whole through a temporary file, and a level's
  // "m" and "t" are carried through.
  static std::string createFile();
  static bool addChapter(const std::string& fileName);
  static void addLevel(const std::string& fileName, int chapterKey);
  static bool setLevel(const std::string& fileName, int chapterKey, int levelKey, const std::string& data);
  static std::optional<std::string> toString(const std::vector<ChapterRecord>& chapters);
  // The XML text of one `level` element.
  static std::string levelToXml(const std::string& key, const std::string& data,
                                std::optional<int> masks = std::nullopt, std::optional<int> time = std::nullopt);
  static void write(const std::string& path, const std::string& text);
  // The grid text of rows of cells; an empty place is none.
  static std::string encodeLevel(const std::vector<std::vector<std::optional<LevelCell>>>& rows);

  // Forgets every stored file and the current choice (tests, tools).
  static void reset();
};
