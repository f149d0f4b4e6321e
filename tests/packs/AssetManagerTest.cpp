// Asset packs: the two-entry pack byte for byte both ways, writing and loading
// through files, the merge rule, and the written errors for damaged packs.
#include <gtest/gtest.h>

#include "Samples.h"

#include <random>

#include "GameError.h"
#include "PackTestSupport.h"
#include "Serializer.h"
#include "nme/quillmere/AssetManager.h"

using nme::quillmere::AssetManager;
using packs_test::errorOf;
using packs_test::readFile;
using packs_test::ScopedWorkDir;
using packs_test::writeFile;

namespace {

// The golden text is read once when the program starts. If the file is absent it is empty, which
// the first test rejects.
const std::string GOLDEN = readFile(ORVANEL_GOLDEN_DIR "/pack_two_entries.txt");

// Every test starts and ends with an empty manager. The two limits it may change are saved when
// the fixture is built and restored after the test.
class AssetManagerTest : public testing::Test {
protected:
  void SetUp() override { AssetManager::reset(); }
  void TearDown() override {
    AssetManager::reset();
    AssetManager::inflateAheadFrom = aheadFrom_;
    AssetManager::maxInflatedSize = maxInflated_;
  }

  // Loads the pack whose inflated text is `text`.
  static void loadText(const std::string& text, const std::string& name = "test.sfk") {
    // The name given to loadFromBytes appears in its error messages, as the broken-pack test
    // shows.
    AssetManager::bytesToLoad = AssetManager::compress(text);
    AssetManager::loadFromBytes(name);
  }

  ScopedWorkDir dir;

private:
  size_t aheadFrom_ = AssetManager::inflateAheadFrom;
  size_t maxInflated_ = AssetManager::maxInflatedSize;
};

// Whether packs inflate on a second thread or as they are read, as the cases ask.
const size_t INFLATE_AHEAD_FROM[] = {0, SIZE_MAX};

TEST_F(AssetManagerTest, TwoEntryPackMatchesItsTextBothWays) {
  ASSERT_FALSE(GOLDEN.empty());
  // The bytes include a zero and a high byte, so the text must carry arbitrary binary.
  AssetManager::addBytes("a.png", std::string("\0\1\xC8", 3));
  AssetManager::addBytes("c.png", "\7");
  EXPECT_EQ(AssetManager::prepare(), GOLDEN);

  // Spelled out without string references, the second entry reads the same.
  std::string spelled = GOLDEN;
  // The 26 is the length of the string searched for. The spelled-out form must load to the same
  // two entries.
  spelled.replace(spelled.find("cR1R2zR3nR4zR5tR6ai7hR7i1g"), 26,
                  "cy21:neash.utils.ByteArrayy8:positionzy6:endianny14:bytesAvailablezy9:bigEndianty1:bai7hy6:lengthi1g");
  for (const auto& text : {GOLDEN, spelled}) {
    AssetManager::reset();
    loadText(text);
    EXPECT_EQ(AssetManager::get("a.png"), std::string("\0\1\xC8", 3));
    EXPECT_EQ(AssetManager::get("c.png"), "\7");
    EXPECT_EQ(AssetManager::ids(), (std::vector<std::string>{"a.png", "c.png"}));
  }
}

TEST_F(AssetManagerTest, WrittenPackLoadsBackWhole) {
  std::mt19937 rng(3);
  std::vector<std::pair<std::string, std::string>> files;
  // Entries past the reader's kept room (4 MiB), one after another, and small ones
  // between and after them.
  for (size_t size : {1, 255, 5000000, 4096, 4500000, 700000}) {
    std::string bytes(size, '\0');
    // Roughly one byte in seven is forced to zero; the rest are random. The fixed seed keeps the
    // data the same on every run.
    for (auto& b : bytes) b = char(rng() % 7 == 0 ? 0 : rng());
    // The space, é and % in the names check that ids survive the trip to disk and back.
    files.emplace_back("media/gfx/f" + std::to_string(size) + " é%.png", bytes);
  }
  for (const auto& [id, bytes] : files) writeFile(id, bytes);
  // The assets folder is created first, so the pack has a directory to be written into.
  std::filesystem::create_directory("assets");
  for (const auto& [id, bytes] : files) AssetManager::add(id);
  AssetManager::write("assets/out.sfk");
  const std::string firstWrite = readFile("assets/out.sfk");
  // Writing the same entries twice must give identical bytes.
  AssetManager::write("assets/out.sfk");
  EXPECT_EQ(readFile("assets/out.sfk"), firstWrite) << "output is not reproducible";

  // Each mode reloads the same file from an empty manager, and an id never added must still be
  // absent.
  for (size_t aheadFrom : INFLATE_AHEAD_FROM) {
    AssetManager::inflateAheadFrom = aheadFrom;
    AssetManager::reset();
    AssetManager::load("assets/out.sfk");
    for (const auto& [id, bytes] : files) {
      EXPECT_TRUE(AssetManager::exists(id));
      EXPECT_EQ(AssetManager::get(id), bytes) << id;
    }
    EXPECT_FALSE(AssetManager::exists("media/gfx/other.png"));
  }
}

TEST_F(AssetManagerTest, LaterPackReplacesAndFailingPackAddsNothing) {
  // Each pack starts from an empty manager, so the three texts are independent.
  auto pack = [](std::vector<std::pair<std::string, std::string>> entries) {
    AssetManager::reset();
    for (auto& [id, bytes] : entries) AssetManager::addBytes(id, bytes);
    return AssetManager::prepare();
  };
  const std::string first = pack({{"media/gfx/ui/error.png", "old"}, {"media/a", "a"}});
  const std::string second = pack({{"media/gfx/ui/error.png", "new"}});
  // media/b comes first, so when the later entry fails one entry has already been read.
  std::string broken = pack({{"media/b", "b"}, {"media/a", "changed"}});
  broken.replace(broken.rfind("R7i7gh"), 6, "R7i6gh");  // the second entry's length is wrong

  AssetManager::reset();
  loadText(first, "first.sfk");
  loadText(second, "second.sfk");
  EXPECT_EQ(AssetManager::get("media/gfx/ui/error.png"), "new");
  // A failing pack adds nothing, not even its earlier entry, and leaves what the first pack loaded
  // in place.
  EXPECT_EQ(errorOf([&] { loadText(broken, "broken.sfk"); }), "Wrong Asset File Format (broken.sfk)");
  EXPECT_FALSE(AssetManager::exists("media/b"));
  EXPECT_EQ(AssetManager::get("media/a"), "a");
}

TEST_F(AssetManagerTest, DamagedPacksGiveTheWrittenErrors) {
  // Eight random 60000-byte entries give about 480000 bytes of text, so faults can sit early,
  // midway or late in the stream.
  const std::string valid = AssetManager::compress(GOLDEN);
  // A pack of many pieces of inflated text, whose fault the reader meets early, in
  // the middle or only at the end of the stream.
  std::mt19937 rng(5);
  for (int i = 0; i < 8; ++i) {
    std::string bytes(60000, '\0');
    for (auto& b : bytes) b = char(rng());
    AssetManager::addBytes("media/" + std::to_string(i), bytes);
  }
  const std::string large = AssetManager::prepare();
  std::string wrongLength = large;
  // The search starts at the midpoint, so the altered length lies in the middle of the text. The 7
  // is the length of the marker.
  wrongLength.replace(wrongLength.find("i60000g", large.size() / 2), 7, "i60001g");
  const std::string largePack = AssetManager::compress(large);
  std::string badChecksum = largePack;
  // Flipping one bit of the last byte damages only the zlib stream's closing Adler-32 checksum.
  badChecksum.back() = char(badChecksum.back() ^ 1);

  const std::string wrong = "Wrong Asset File Format (assets/p.sfk)";
  struct Case {
    std::string what, fileBytes, error;
  };
  // Every damaged case reports the same message with the path; only an empty table has its own.
  const std::vector<Case> cases{
      {"not zlib", "by5:a.png", wrong},
      {"empty file", "", wrong},
      {"cut zlib stream", valid.substr(0, valid.size() / 2), wrong},
      {"missing checksum", valid.substr(0, valid.size() - 2), wrong},
      {"not a table", AssetManager::compress("ai1h"), wrong},
      {"unfinished table", AssetManager::compress("by1:acR0g"), wrong},
      {"unknown class", AssetManager::compress("by1:acy1:Xy1:bai1hy6:lengthi1gh"), wrong},
      {"length differs", AssetManager::compress("by1:acy21:neash.utils.ByteArrayy1:bai1hy6:lengthi2gh"), wrong},
      {"no length", AssetManager::compress("by1:acy21:neash.utils.ByteArrayy1:bai1hgh"), wrong},
      {"string past end", AssetManager::compress("by900:a"), wrong},
      {"bad reference", AssetManager::compress("bR0nh"), wrong},
      {"deep nesting", AssetManager::compress("by1:a" + std::string(100000, 'a')), wrong},
      {"empty table", AssetManager::compress("bh"), "Assets File Empty (assets/p.sfk)"},
      {"large pack, fault in its first text", AssetManager::compress("bn" + large), wrong},
      {"large pack, length differs midway", AssetManager::compress(wrongLength), wrong},
      {"large pack cut midway", largePack.substr(0, largePack.size() / 2), wrong},
      {"large pack, wrong checksum", badChecksum, wrong},
  };
  for (size_t aheadFrom : INFLATE_AHEAD_FROM) {
    AssetManager::inflateAheadFrom = aheadFrom;
    for (const Case& c : cases) {
      AssetManager::reset();
      writeFile("assets/p.sfk", c.fileBytes);
      // Each case runs in both inflating modes. Each must give its message and leave no ids
      // behind.
      EXPECT_EQ(errorOf([] { AssetManager::load("assets/p.sfk"); }), c.error) << c.what << ", ahead from " << aheadFrom;
      EXPECT_TRUE(AssetManager::ids().empty()) << c.what << ", ahead from " << aheadFrom;
    }
  }
  // A missing file gets a different message from a damaged one.
  EXPECT_EQ(errorOf([] { AssetManager::load("assets/none.sfk"); }),
            "Assets missing (file assets/none.sfk not found)");
}

TEST_F(AssetManagerTest, PackInflatingPastTheLimitIsRefused) {
  AssetManager::addBytes("media/big.bin", std::string(100000, 'x'));
  const size_t inflated = AssetManager::prepare().size();
  AssetManager::write("big.sfk");
  for (size_t aheadFrom : INFLATE_AHEAD_FROM) {
    AssetManager::inflateAheadFrom = aheadFrom;
    // Far past the limit, and by one character only.
    for (size_t max : {size_t(1) << 16, inflated - 1}) {
      AssetManager::reset();
      AssetManager::maxInflatedSize = max;
      EXPECT_EQ(errorOf([] { AssetManager::load("big.sfk"); }), "Wrong Asset File Format (big.sfk)") << max;
      EXPECT_TRUE(AssetManager::ids().empty());
    }
    AssetManager::maxInflatedSize = inflated;
    AssetManager::load("big.sfk");
    EXPECT_EQ(AssetManager::get("media/big.bin").size(), 100000u);
  }
}

TEST_F(AssetManagerTest, LookupErrors) {
  // An id that was never loaded is unknown, while a and b are known but give the empty error. b
  // still counts as existing.
  loadText("by1:acy21:neash.utils.ByteArrayy1:bahy6:lengthzgy1:bnh");
  EXPECT_EQ(errorOf([] { AssetManager::get("media/none"); }), "Resource media/none is unknown");
  EXPECT_EQ(errorOf([] { AssetManager::get("a"); }), "Assets Empty !! (a)");
  EXPECT_EQ(errorOf([] { AssetManager::get("b"); }), "Assets Empty !! (b)");
  EXPECT_TRUE(AssetManager::exists("b"));
}

TEST_F(AssetManagerTest, WindowsLooksUpBackslashIds) {
  AssetManager::addBytes("media\\levels\\x.chap", "<x/>");
  // On Windows a forward-slash lookup finds the entry that was stored with backslashes.
  Sys::setSystemName("Windows");
  EXPECT_EQ(AssetManager::get("media/levels/x.chap"), "<x/>");
}

TEST_F(AssetManagerTest, AddsFilesAndDecodesImages) {
  ORVANEL_NEEDS_SAMPLES();
  const std::string png = ORVANEL_FIXTURES_DIR "/sparrow/flixel-trimmed/atlas.png";
  // The picture is added once by its path and once under another id. A lookup by path returns the
  // file's bytes.
  AssetManager::add(png);
  AssetManager::add(png, "media/gfx/ui/atlas.png");
  EXPECT_EQ(AssetManager::get(png), readFile(png));
  auto image = AssetManager::getBitmapData("media/gfx/ui/atlas.png");
  ASSERT_TRUE(image);
  EXPECT_GT(image->width(), 0);
  EXPECT_THROW(AssetManager::add("missing.png"), GameError);

  // Asked for again while in use, the picture is held once; an entry replaced by
  // another picture decodes anew.
  EXPECT_EQ(AssetManager::getBitmapData("media/gfx/ui/atlas.png"), image);
  AssetManager::addBytes("media/gfx/ui/atlas.png", readFile(ORVANEL_FIXTURES_DIR "/sparrow/starling-scaffold-1x/atlas.png"));
  auto replaced = AssetManager::getBitmapData("media/gfx/ui/atlas.png");
  EXPECT_NE(replaced, image);
  // Width and height are folded into one number, so the two pictures must differ in at least one
  // dimension.
  EXPECT_NE(replaced->width() * 100000 + replaced->height(), image->width() * 100000 + image->height());
}

}  // namespace
