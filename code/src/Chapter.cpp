/*
 * Reads and writes chapter files: an XML fragment whose "chapters" element holds "chapter"
 * elements, each with a "levels" list of "level" elements carrying a level's grid text. The parse
 * sorts chapters and each chapter's levels by key and fills a level index in document order.
 * Loaded files go into the static catalogue `allChapters`; use() selects from it and load()
 * searches the selected file. The writer functions reread a file, change the records and rewrite
 * the whole file through write(), so intro and outro are written empty and hideMap as 0.
 */
#include "Chapter.h"

#include "GameError.h"
#include "Language.h"
#include "Lenient.h"
#include "nme/quillmere/AssetManager.h"
#include "StringTools.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// None when the attribute is absent; otherwise whatever parseLenientInt makes of its text.
std::optional<int> intAttribute(const pugi::xml_node& node, const char* name) {
  pugi::xml_attribute a = node.attribute(name);
  if (!a) return std::nullopt;
  return parseLenientInt(a.value());
}

// A missing key prints as "null" in messages, in intro and outro names and in written key
// attributes.
std::string keyText(const std::optional<int>& key) { return key ? std::to_string(*key) : "null"; }

// Ascending by key; records without a key go last, and equal keys keep their order.
template <class Record>
void sortByKey(std::vector<Record>& records) {
  // Keys 3, none, 1, none sort to 1, 3, none, none; stable_sort keeps keyless records and equal
  // keys in their listed order.
  std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
    if (!b.key) return bool(a.key);
    return a.key && *a.key < *b.key;
  });
}

LevelRecord readLevel(const pugi::xml_node& element, const ChapterRecord& chapter,
                      std::vector<LevelIndexEntry>* index) {
  LevelRecord level;
  // Only an element named "level" gives attributes and an index entry; any other element in a
  // levels list is still read as a level, keeping the default key -1.
  if (std::string_view(element.name()) == "level") {
    level.key = intAttribute(element, "key");
    std::optional<int> hide = intAttribute(element, "hideMap");
    // hideMap is set only for a number above 0; an absent or unreadable value gives false.
    level.hideMap = hide && *hide > 0;
    level.masks = intAttribute(element, "m");
    level.time = intAttribute(element, "t");
    if (index) index->push_back({chapter.key, level.key});
  }
  // Only the first child is read; when it is not an element, its value becomes the grid text.
  pugi::xml_node content = element.first_child();
  if (content.type() == pugi::node_element) {
    throw GameError("level " + keyText(level.key) + " of chapter " + keyText(chapter.key) +
                    " holds an element where its grid text belongs");
  }
  if (content) level.data = content.value();
  // Chapter 2, level 7 gives intro "intro/2/7" and outro "outro/2/7".
  level.intro = "intro/" + keyText(chapter.key) + "/" + keyText(level.key);
  level.outro = "outro/" + keyText(chapter.key) + "/" + keyText(level.key);
  return level;
}

ChapterRecord readChapter(const pugi::xml_node& element, std::vector<LevelIndexEntry>* index) {
  ChapterRecord chapter;
  chapter.key = intAttribute(element, "key");
  if (pugi::xml_attribute name = element.attribute("name")) chapter.name = name.value();
  // If a chapter holds several "levels" elements, the last one replaces the others.
  for (pugi::xml_node child : element.children()) {
    if (child.type() != pugi::node_element || std::string_view(child.name()) != "levels") continue;
    std::vector<LevelRecord> levels;
    for (pugi::xml_node levelElement : child.children()) {
      if (levelElement.type() == pugi::node_element) levels.push_back(readLevel(levelElement, chapter, index));
    }
    chapter.levels = std::move(levels);
  }
  // After sorting, firstLevel is the key of the front level; a chapter with no list or an empty
  // list keeps -1.
  if (chapter.levels && !chapter.levels->empty()) {
    sortByKey(*chapter.levels);
    chapter.firstLevel = chapter.levels->front().key;
  }
  return chapter;
}

// The parse behind getChapters; `index` receives the level index when given.
std::vector<ChapterRecord> parse(const std::string& text, std::vector<LevelIndexEntry>* index) {
  pugi::xml_document doc;
  // A fragment: several top-level elements may stand side by side, and text before the
  // first one (the writer's "xml:") is no fault. Line ends and blanks are kept as
  // written: a level's text reaches the grid reader unchanged.
  constexpr unsigned options = (pugi::parse_default & ~(pugi::parse_eol | pugi::parse_wconv_attribute)) |
                               pugi::parse_fragment | pugi::parse_ws_pcdata;
  pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size(), options);
  if (!result) {
    throw GameError(std::string(result.description()) + " at offset " + std::to_string(result.offset));
  }
  std::vector<ChapterRecord> chapters;
  for (pugi::xml_node top : doc.children()) {
    if (top.type() != pugi::node_element) continue;
    std::string_view name = top.name();
    if (name == "chapters") {
      for (pugi::xml_node child : top.children()) {
        if (child.type() == pugi::node_element) chapters.push_back(readChapter(child, index));
      }
    } else if (name == "shadow" || name == "rainbow") {
      pugi::xml_node first = top.first_child();
      std::string value = first.type() == pugi::node_element ? "" : first.value();
      (name == "shadow" ? Chapter::shadow : Chapter::rainbow) = value;
    }
    // Sorting runs after each top-level element, so chapters from several "chapters" elements end
    // up ordered by key together.
    sortByKey(chapters);
  }
  return chapters;
}

std::vector<ChapterRecord> readFile(const std::string& fileName) {
  // Read in binary, so line ends reach the parser unchanged.
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw GameError("cannot read " + StringTools::quotePath(fileName));
  std::ostringstream text;
  text << in.rdbuf();
  // bad() catches a read that fails partway through.
  if (in.bad()) throw GameError("cannot read " + StringTools::quotePath(fileName));
  return parse(text.str(), nullptr);
}

void appendLevel(pugi::xml_node parent, const std::string& key, const std::string& data,
                 std::optional<int> masks, std::optional<int> time) {
  pugi::xml_node level = parent.append_child("level");
  level.append_attribute("key") = key.c_str();
  // hideMap is always written as 0, and m and t only when set and not 0.
  level.append_attribute("hideMap") = "0";
  if (masks && *masks != 0) level.append_attribute("m") = *masks;
  if (time && *time != 0) level.append_attribute("t") = *time;
  level.append_attribute("intro") = "";
  level.append_attribute("outro") = "";
  // An empty grid writes no text child, which reads back as empty data.
  if (!data.empty()) level.append_child(pugi::node_pcdata).set_value(data.c_str());
}

std::string printRaw(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.print(out, "", pugi::format_raw);
  return out.str();
}

void writeFile(const std::string& fileName, const std::vector<ChapterRecord>& chapters) {
  // An empty chapter list writes an empty "chapters" element rather than an empty file.
  Chapter::write(fileName, Chapter::toString(chapters).value_or("xml:<chapters />"));
}

}  // namespace

void Chapter::loadFromAssets(const std::string& name) {
  const std::string id = "media/levels/" + name + EXT;
  const std::string& text = nme::quillmere::AssetManager::get(id);
  try {
    setChapters(name, text);
  } catch (GameError& e) {
    // The asset id is added to the error before rethrowing, so the message names the asset.
    e.from(id);
    throw;
  }
}

void Chapter::setChapters(const std::string& fileName, const std::string& text) {
  // Storing a file under a name already present replaces its chapters.
  allChapters[fileName] = getChapters(fileName, text);
}

std::vector<ChapterRecord> Chapter::getChapters(const std::string& fileName, const std::string& text) {
  std::vector<LevelIndexEntry> index;
  std::vector<ChapterRecord> chapters;
  try {
    chapters = parse(text, &index);
  } catch (GameError& e) {
    e.from(fileName);
    throw;
  }
  // chapIndex changes only after a successful parse, so a damaged text leaves the previous index
  // in place; the index of the last file parsed wins.
  chapIndex = std::move(index);
  return chapters;
}

void Chapter::use(const std::string& fileName) {
  if (!allChapters.contains(fileName)) throw GameError(StringTools::quote(fileName) + " is not a valid chapter file name");
  currentFile = fileName;
}

ChapterRecord Chapter::load(int chapterKey) {
  if (!currentFile) throw GameError("Please load chapters First");
  auto file = allChapters.find(*currentFile);
  if (file == allChapters.end()) throw GameError("file does not exists");
  // Returns a copy of the first chapter with the key.
  for (const ChapterRecord& chapter : file->second) {
    if (chapter.key == chapterKey) return chapter;
  }
  throw GameError("unknown chapter");
}

// A chapter without a level list behaves as one with an empty list.
LevelRecord Chapter::getLevel(const ChapterRecord& chapter, int levelKey) {
  if (chapter.levels) {
    for (const LevelRecord& level : *chapter.levels) {
      if (level.key == levelKey) return level;
    }
  }
  throw GameError("unknown level " + std::to_string(levelKey));
}

int Chapter::getNextLevelKey(const ChapterRecord& chapter, int levelKey) {
  if (!chapter.levels) return -1;
  bool passed = false;
  for (const LevelRecord& level : *chapter.levels) {
    // Returns the key of the first later level whose key differs: keys 1, 2, 2, 3 with levelKey 2
    // give 3. A keyless next level gives 0, and -1 means no list or no later level.
    if (passed && level.key != levelKey) return level.key.value_or(0);
    if (level.key == levelKey) passed = true;
  }
  return -1;
}

bool Chapter::isLastLevel(const ChapterRecord& chapter, int levelKey) {
  size_t count = chapter.levels ? chapter.levels->size() : 0;
  // Compares levelKey with the number of levels, not with the last level's key: with 5 levels only
  // 5 is last, and a negative key never is.
  return levelKey >= 0 && size_t(levelKey) == count;
}

std::optional<LevelIndexEntry> Chapter::getChapterInfo(int position) {
  if (!chapIndex) throw GameError("load Chapter First");
  // Positions run over the index in document order, not in sorted order; an out-of-range position
  // gives none, while no parse yet throws.
  if (position < 0 || size_t(position) >= chapIndex->size()) return std::nullopt;
  return (*chapIndex)[position];
}

std::string Chapter::createFile() {
  // The name is the "filename" translation followed by the counter and the extension, so counter 3
  // ends in "3.chap"; the counter rises with each call.
  std::string fileName = Language::get("filename").value_or("null") + std::to_string(idx) + EXT;
  ++idx;
  write(fileName, "xml:<chapters />");
  return fileName;
}

bool Chapter::addChapter(const std::string& fileName) {
  std::vector<ChapterRecord> chapters = readFile(fileName);
  ChapterRecord chapter;
  int n = int(chapters.size()) + 1;
  // The new key is one more than the chapter count: two chapters give key 3, the name "<chapter>
  // 3" and next 4.
  chapter.key = n;
  chapter.name = Language::get("chapter").value_or("null") + " " + std::to_string(n);
  chapter.levels.emplace();
  chapter.firstLevel = 0;
  // firstLevel and next are not part of what toString writes.
  chapter.next = n + 1;
  chapters.push_back(chapter);
  writeFile(fileName, chapters);
  return true;
}

void Chapter::addLevel(const std::string& fileName, int chapterKey) {
  std::vector<ChapterRecord> chapters = readFile(fileName);
  for (ChapterRecord& chapter : chapters) {
    // Only the first chapter with the key gets the level; when none matches, the file is still
    // rewritten.
    if (chapter.key != chapterKey) continue;
    if (!chapter.levels) chapter.levels.emplace();
    LevelRecord level;
    // The new level's key is the list length plus one, so three levels give key 4; its grid text
    // is empty.
    level.key = int(chapter.levels->size()) + 1;
    chapter.levels->push_back(level);
    break;
  }
  writeFile(fileName, chapters);
}

bool Chapter::setLevel(const std::string& fileName, int chapterKey, int levelKey, const std::string& data) {
  std::vector<ChapterRecord> chapters = readFile(fileName);
  for (ChapterRecord& chapter : chapters) {
    // The first level matching both keys gets the data and the file is written; when nothing
    // matches, nothing is written and the result is false.
    if (chapter.key != chapterKey || !chapter.levels) continue;
    for (LevelRecord& level : *chapter.levels) {
      if (level.key != levelKey) continue;
      level.data = data;
      writeFile(fileName, chapters);
      return true;
    }
  }
  return false;
}

std::optional<std::string> Chapter::toString(const std::vector<ChapterRecord>& chapters) {
  if (chapters.empty()) return std::nullopt;
  pugi::xml_document doc;
  // The "xml:" text node before the root matches the prefix the reader skips.
  doc.append_child(pugi::node_pcdata).set_value("xml:");
  pugi::xml_node root = doc.append_child("chapters");
  for (const ChapterRecord& chapter : chapters) {
    pugi::xml_node element = root.append_child("chapter");
    if (chapter.name) element.append_attribute("name") = chapter.name->c_str();
    element.append_attribute("key") = keyText(chapter.key).c_str();
    pugi::xml_node levels = element.append_child("levels");
    if (chapter.levels) {
      for (const LevelRecord& level : *chapter.levels) {
        appendLevel(levels, keyText(level.key), level.data, level.masks, level.time);
      }
    }
  }
  return printRaw(doc);
}

std::string Chapter::levelToXml(const std::string& key, const std::string& data, std::optional<int> masks,
                                std::optional<int> time) {
  pugi::xml_document doc;
  // The element goes straight into an empty document, so the printed text holds only that level.
  appendLevel(doc, key, data, masks, time);
  return printRaw(doc);
}

void Chapter::write(const std::string& path, const std::string& text) {
  // A crash or a full disk halfway leaves the old file whole.
  std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    // The stream is checked only after flushing, so write errors from the buffer show up too; on
    // failure the partial temporary file is removed.
    out.flush();
    if (!out) {
      std::remove(temp.c_str());
      throw GameError("cannot write " + StringTools::quotePath(path));
    }
  }
  // Renaming the finished temporary file over the path replaces the file in one step.
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    throw GameError("cannot write " + StringTools::quotePath(path));
  }
}

std::string Chapter::encodeLevel(const std::vector<std::vector<std::optional<LevelCell>>>& rows) {
  std::string out;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (r > 0) out += "\n";
    for (size_t c = 0; c < rows[r].size(); ++c) {
      if (c > 0) out += "-";
      const std::optional<LevelCell>& cell = rows[r][c];
      // Rows join with line feeds and cells with "-"; an empty place or a cell without a kind
      // writes nothing. A colour cell writes its pic and any other cell its kind code, so rows
      // (START, empty) and (COLOR with pic "red") give "SS-", a line feed, then "red".
      if (cell && cell->type) out += *cell->type == CellType::COLOR ? cell->pic : Com::getTypeCode(*cell->type);
    }
  }
  return out;
}

void Chapter::reset() {
  allChapters.clear();
  // With currentFile and chapIndex cleared, load() and getChapterInfo() throw until files are
  // loaded again.
  currentFile.reset();
  chapIndex.reset();
  shadow.reset();
  rainbow.reset();
}
