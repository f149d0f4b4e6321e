/*
 * Tests the chapter store, which parses chapter text into key-sorted chapter and level records,
 * keeps a document-order index of (chapter, level) pairs, answers lookups over a selected file,
 * and rewrites chapter files on disk. Chapter keeps its state in statics such as allChapters,
 * currentFile, shadow, rainbow and idx, so the fixture resets them around every test. Lookups need
 * a stored file first, through setChapters or loadFromAssets. Then use selects that file, and load
 * fetches a chapter from it. Failures throw GameError with fixed message texts.
 */
#include "Chapter.h"
#include "GameError.h"
#include "Harness.h"
#include "Language.h"
#include "nme/quillmere/AssetManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

namespace {

// Levels are written in key order 3, 1, 2 so the tests can tell sorted records from the
// document-order index. The t and m attributes hold lenient numbers: "2 abc" reads as 2, "abc" as
// no value and "0x3" as 3.
const char* const kGame = R"(xml:<chapters>
  <chapter name="First steps" key="1"><levels>
    <level key="3" hideMap="1" m="0x3">SS-NN</level>
    <level key="1" t="2 abc">SS-red
red-NN</level>
    <level key="2" m="abc"></level>
  </levels></chapter>
  <chapter name="Second" key="2"><levels><level key="1">SS</level></levels></chapter>
</chapters>)";

class ChapterTest : public ::testing::Test {
protected:
  // reset clears the static files, index and selection, so nothing loaded by one test reaches the
  // next.
  void SetUp() override { Chapter::reset(); }
  void TearDown() override { Chapter::reset(); }
};

// Returns the GameError text, or "no error" when f returns normally. Exceptions of any other type
// propagate and fail the test.
std::string message(const std::function<void()>& f) {
  try {
    f();
  } catch (const GameError& e) {
    return e.what();
  }
  return "no error";
}

// Dereferences chapter.levels without a check, so pass only chapters that have a level list.
std::vector<std::optional<int>> keys(const ChapterRecord& chapter) {
  std::vector<std::optional<int>> out;
  for (const LevelRecord& level : *chapter.levels) out.push_back(level.key);
  return out;
}

}  // namespace

TEST_F(ChapterTest, ReadsChaptersAndLevels) {
  // Besides returning the sorted records, getChapters fills the index that getChapterInfo reads
  // below.
  std::vector<ChapterRecord> chapters = Chapter::getChapters("chapters", kGame);
  ASSERT_EQ(chapters.size(), 2u);
  const ChapterRecord& first = chapters[0];
  EXPECT_EQ(first.name, "First steps");
  // firstLevel is the smallest key after sorting: 1, although level 3 is written first.
  EXPECT_EQ(first.firstLevel, 1);
  EXPECT_EQ(keys(first), (std::vector<std::optional<int>>{1, 2, 3}));

  const LevelRecord& one = (*first.levels)[0];
  // The row break inside the element text is kept as written.
  EXPECT_EQ(one.data, "SS-red\nred-NN");
  EXPECT_EQ(one.time, 2);
  EXPECT_EQ(one.masks, std::nullopt);
  // The intro and outro names are built from the chapter key and the level key.
  EXPECT_EQ(one.intro, "intro/1/1");
  EXPECT_EQ(one.outro, "outro/1/1");
  // A level without a hideMap attribute reads as false.
  EXPECT_FALSE(one.hideMap);
  const LevelRecord& two = (*first.levels)[1];
  EXPECT_EQ(two.data, "");
  EXPECT_EQ(two.masks, std::nullopt);  // letters only: the grid computes the fire
  const LevelRecord& three = (*first.levels)[2];
  EXPECT_EQ(three.masks, 3);
  EXPECT_TRUE(three.hideMap);

  // The index keeps document order, before sorting.
  std::vector<std::pair<int, int>> index;
  // The loop stops at the first index for which getChapterInfo returns an empty value.
  for (int i = 0; auto entry = Chapter::getChapterInfo(i); ++i) index.push_back({*entry->chapter, *entry->level});
  EXPECT_EQ(index, (std::vector<std::pair<int, int>>{{1, 3}, {1, 1}, {1, 2}, {2, 1}}));
  // A negative index returns an empty value instead of throwing.
  EXPECT_FALSE(Chapter::getChapterInfo(-1));
}

TEST_F(ChapterTest, SideBySideElementsAndOddShapes) {
  // shadow and rainbow beside chapters fill Chapter::shadow and Chapter::rainbow, and an empty
  // rainbow gives "". The chapter inside other is not read, which is why only three chapters come
  // back.
  const char* text = R"(<shadow>dark</shadow><chapters>
    <chapter key="2" name="b"><levels><level key="1">SS</level></levels></chapter>
    <part key="1"><notes/></part>
    <chapter key="3"><levels/><levels><item key="4">NN</item><level>SS</level></levels></chapter>
  </chapters><rainbow/><other><chapter key="9"/></other>)";
  std::vector<ChapterRecord> chapters = Chapter::getChapters("x", text);
  ASSERT_EQ(chapters.size(), 3u);
  // part carries key 1, so it sorts before key 2 even though it is written second.
  EXPECT_EQ(chapters[0].key, 1);  // any element name is a chapter; sorted by key
  EXPECT_FALSE(chapters[0].name);
  EXPECT_FALSE(chapters[0].levels);
  // With no level list, firstLevel is -1.
  EXPECT_EQ(chapters[0].firstLevel, -1);
  EXPECT_EQ(Chapter::shadow, "dark");
  EXPECT_EQ(Chapter::rainbow, "");

  // Only `level` elements read attributes; a level without a key sorts last.
  const ChapterRecord& third = chapters[2];
  // The second levels element of chapter 3 supplies both of its records; the first one is empty.
  ASSERT_EQ(third.levels->size(), 2u);
  // item carries key 4, but only level elements read attributes, so its key stays -1. It still
  // sorts before the keyless level.
  EXPECT_EQ((*third.levels)[0].key, -1);
  EXPECT_EQ((*third.levels)[0].data, "NN");
  EXPECT_EQ((*third.levels)[1].key, std::nullopt);
  // A missing level key is written as "null" in the intro name.
  EXPECT_EQ((*third.levels)[1].intro, "intro/3/null");
  // The index entry for a keyless level has an empty level value.
  EXPECT_EQ(Chapter::getChapterInfo(1)->level, std::nullopt);
}

TEST_F(ChapterTest, LookupsAndTheirErrors) {
  // Before any file is stored, each lookup throws its own message.
  EXPECT_EQ(message([] { Chapter::load(1); }), "Please load chapters First");
  EXPECT_EQ(message([] { Chapter::getChapterInfo(0); }), "load Chapter First");
  EXPECT_EQ(message([] { Chapter::use("chapters"); }), "chapters is not a valid chapter file name");

  Chapter::setChapters("chapters", kGame);
  // "<chapters/>" gives a stored file with no chapters, which is used further down.
  Chapter::setChapters("empty", "<chapters/>");
  Chapter::use("chapters");
  // A failed use leaves the earlier selection in place.
  EXPECT_EQ(message([] { Chapter::use("nope"); }), "nope is not a valid chapter file name");
  EXPECT_EQ(Chapter::currentFile, "chapters");

  ChapterRecord first = Chapter::load(1);
  // getLevel matches by key, not by position in the list.
  EXPECT_EQ(Chapter::getLevel(first, 2).key, 2);
  EXPECT_EQ(message([&] { Chapter::getLevel(first, 7); }), "unknown level 7");
  // getNextLevelKey returns the next key in sorted order. It returns -1 after the last level and
  // for an unknown key.
  EXPECT_EQ(Chapter::getNextLevelKey(first, 1), 2);
  EXPECT_EQ(Chapter::getNextLevelKey(first, 3), -1);
  EXPECT_EQ(Chapter::getNextLevelKey(first, 9), -1);
  EXPECT_TRUE(Chapter::isLastLevel(first, 3));
  EXPECT_FALSE(Chapter::isLastLevel(first, 2));
  EXPECT_EQ(message([] { Chapter::load(3); }), "unknown chapter");

  Chapter::use("empty");
  // The empty file stays selected and has no chapter 1.
  EXPECT_EQ(message([] { Chapter::load(1); }), "unknown chapter");
  Chapter::allChapters.erase("empty");
  // Once the selected file is erased from allChapters, load reports the missing file instead of
  // the missing chapter.
  EXPECT_EQ(message([] { Chapter::load(1); }), "file does not exists");

  // A chapter with no level list answers like one with an empty list.
  ChapterRecord bare;
  bare.key = 1;
  EXPECT_EQ(message([&] { Chapter::getLevel(bare, 1); }), "unknown level 1");
  EXPECT_EQ(Chapter::getNextLevelKey(bare, 1), -1);
  EXPECT_FALSE(Chapter::isLastLevel(bare, 1));
}

TEST_F(ChapterTest, DamagedTextsFailWithoutHarm) {
  Chapter::setChapters("chapters", kGame);
  // Covers an unclosed element, a mismatched end tag, a malformed attribute, and a level holding a
  // child element. The last case shows that level content must be plain text.
  for (const char* bad : {"<chapters><chapter>", "<chapters></chapter>", "<a b=>",
                          "<chapters><c key='1'><levels><level key='1'><x/></level></levels></c></chapters>"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(Chapter::setChapters("chapters", bad), GameError);
  }
  // The stored file is untouched by a failed parse.
  Chapter::use("chapters");
  // The earlier good parse is still served after the failed ones.
  EXPECT_EQ(Chapter::load(2).name, "Second");
}

TEST_F(ChapterTest, WriterRoundTripKeepsFireAndTime) {
  // The process id in the directory name keeps concurrent runs apart.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("orvanel-chapter-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string file = (dir / "edit.chap").string();
  Chapter::write(file, kGame);

  EXPECT_TRUE(Chapter::setLevel(file, 1, 2, "SS-<&>"));
  // An unknown level key returns false instead of throwing.
  EXPECT_FALSE(Chapter::setLevel(file, 1, 9, "SS"));
  // The appended level takes key 2, after the existing key 1 of chapter 2.
  Chapter::addLevel(file, 2);

  std::ifstream in(file);
  std::string written((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(written.rfind("xml:", 0), 0u);
  std::vector<ChapterRecord> back = Chapter::getChapters("edit", written);
  ASSERT_EQ(back.size(), 2u);
  const std::vector<LevelRecord>& levels = *back[0].levels;
  EXPECT_EQ(levels[0].data, "SS-red\nred-NN");
  EXPECT_EQ(levels[0].time, 2);
  EXPECT_EQ(levels[1].data, "SS-<&>");
  EXPECT_EQ(levels[2].masks, 3);
  EXPECT_EQ(back[0].name, "First steps");
  EXPECT_EQ(keys(back[1]), (std::vector<std::optional<int>>{1, 2}));
  // The edits leave no "edit.chap.tmp" file next to the written one.
  EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));

  EXPECT_THROW(Chapter::setLevel((dir / "missing.chap").string(), 1, 1, "SS"), GameError);
  // The failed setLevel does not create the file.
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.chap"));
  std::filesystem::remove_all(dir);
}

TEST_F(ChapterTest, EditorCreatesFilesChaptersAndLevels) {
  // createFile returns a relative name, so the test works inside a temporary working directory.
  testing_support::TempWorkDir dir;
  // The filename and chapter texts feed the new file name ("level") and the new chapter names
  // ("Chapter").
  Language::load({{"en", "filename=level\nchapter=Chapter\n"}});
  Chapter::idx = 1;
  // The name is the filename text followed by idx, which then goes up by one: idx 1 gives
  // "level1.chap" and leaves idx at 2.
  std::string file = Chapter::createFile();
  EXPECT_EQ(file, "level1.chap");
  EXPECT_EQ(Chapter::idx, 2);
  EXPECT_TRUE(Chapter::addChapter(file));
  EXPECT_TRUE(Chapter::addChapter(file));
  Chapter::addLevel(file, 2);
  EXPECT_TRUE(Chapter::setLevel(file, 2, 1, "SS-NN"));

  std::ifstream in(file);
  std::vector<ChapterRecord> chapters = Chapter::getChapters(file, std::string(std::istreambuf_iterator<char>(in), {}));
  ASSERT_EQ(chapters.size(), 2u);
  EXPECT_EQ(chapters[1].name, "Chapter 2");
  // An added chapter has an empty level list, not a missing one.
  EXPECT_TRUE(chapters[0].levels && chapters[0].levels->empty());
  EXPECT_EQ(Chapter::getLevel(chapters[1], 1).data, "SS-NN");
}

TEST_F(ChapterTest, LoadsChapterFilesFromThePacks) {
  // The asset is held in memory under its pack path. loadFromAssets("probe") reads
  // media/levels/probe.chap and stores it under "probe".
  nme::quillmere::AssetManager::addBytes("media/levels/probe.chap", "<chapters><chapter key='1'/></chapters>");
  Chapter::loadFromAssets("probe");
  Chapter::use("probe");
  EXPECT_EQ(Chapter::load(1).key, 1);
  EXPECT_THROW(Chapter::loadFromAssets("absent"), GameError);
}

// The level's text reaches the grid reader as written: a lone carriage return is
// no row break, and attributes keep their blanks.
TEST_F(ChapterTest, LevelTextAndAttributesKeepTheirLineEndsAndBlanks) {
  // A tab, a carriage return and a newline inside an attribute value survive parsing.
  const auto chapters = Chapter::getChapters(
      "x", "<chapters><chapter key=\"1\" name=\"a\tb\r\nc\"><levels>"
           "<level key=\"1\">SS\rNN</level><level key=\"2\">SS\r\nNN</level></levels></chapter></chapters>");
  ASSERT_EQ(chapters.size(), 1u);
  EXPECT_EQ(chapters[0].name, "a\tb\r\nc");
  EXPECT_EQ(Chapter::getLevel(chapters[0], 1).data, "SS\rNN");
  EXPECT_EQ(Chapter::getLevel(chapters[0], 2).data, "SS\r\nNN");
}

// A damaged file keeps the reader's text; the report names the file.
TEST_F(ChapterTest, DamagedFileErrorKnowsItsFile) {
  const std::string damaged = "<chapters><chapter></chapters>";
  nme::quillmere::AssetManager::addBytes("media/levels/broken.chap", damaged);
  // The same damaged text is parsed directly and loaded as an asset. The file the error reports is
  // the given name in the first case and the asset path in the second.
  for (auto [load, file] : {std::pair<std::function<void()>, std::string>{[&] { Chapter::getChapters("broken", damaged); }, "broken"},
                            {[] { Chapter::loadFromAssets("broken"); }, "media/levels/broken.chap"}}) {
    try {
      load();
      ADD_FAILURE() << "no error";
    } catch (const GameError& e) {
      EXPECT_STREQ(e.what(), "Start-end tags mismatch at offset 21");
      EXPECT_EQ(e.file(), file);
    }
  }
}

TEST(ChapterWriter, EncodeLevelIsTheInverseOfTheGrid) {
  // A std::nullopt cell and a cell whose type is std::nullopt are both written as an empty cell
  // between dashes.
  std::vector<std::vector<std::optional<LevelCell>>> rows = {
      {LevelCell{CellType::START, "SS"}, std::nullopt, LevelCell{CellType::color("red"), "red"}},
      {LevelCell{CellType::teleport(4), "TT4"}, LevelCell{std::nullopt, "??"}, LevelCell{CellType::MEAN, "MM"}},
  };
  EXPECT_EQ(Chapter::encodeLevel(rows), "SS--red\nTT4--MM");
  // An empty grid converts to std::nullopt, not to an empty string.
  EXPECT_EQ(Chapter::toString({}), std::nullopt);
}
