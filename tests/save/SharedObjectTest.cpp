// The save store: file paths per system, the enciphered and compressed file, the
// plain file, damaged files, and a write that never leaves half a file.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Harness.h"
#include "Serializer.h"
#include "SharedObject.h"
#include "Sys.h"
#include "Tea.h"
#include "TestDisk.h"

using testing_support::TempWorkDir;
namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode, so CR and non-ASCII bytes come back unchanged for
// byte-for-byte comparison.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Creates the parent folders first, so a damaged file can be planted where no save has run yet.
void writeFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// compressBound gives the largest output zlib can need; compress2 at level 3 then shrinks size to
// the bytes it wrote, and the string is cut to that.
std::string zlibOf(const std::string& bytes) {
  uLongf size = compressBound(bytes.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), 3);
  out.resize(size);
  return out;
}

// Inflates into a 1 MiB buffer (1 << 20 = 1048576 bytes); a larger input makes uncompress return
// something other than Z_OK, and the expectation fails.
std::string inflated(const std::string& bytes) {
  std::string out(1 << 20, '\0');
  uLongf size = out.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                       bytes.size()),
            Z_OK);
  out.resize(size);
  return out;
}

// Every test works under a temporary folder; the expected paths put the save in
// home/.config/quillmere_masks/quillmere_masks.sol.
class SharedObjectTest : public ::testing::Test {
protected:
  // Puts the real system back, so a name set by setSystemName in one test does not carry into the
  // next.
  void TearDown() override { Sys::resetToReal(); }
  TempWorkDir dir;
  std::string home = dir.path() + "/home";
  std::string folder = home + "/.config/quillmere_masks";
  std::string file = folder + "/quillmere_masks.sol";
};

// AppData is set once, and only the Windows case uses it; BeOS falls back to a sharedobjects
// folder in the working directory.
TEST_F(SharedObjectTest, FilePathOfEachSystem) {
  setenv("AppData", "/appdata", 1);
  struct Case {
    const char* system;
    std::string path;
  };
  const Case cases[] = {
      {"Linux", home + "/.config/quillmere_masks/slot.sol"},
      {"Mac", home + "/.config/quillmere_masks/slot.sol"},
      {"Windows", "/appdata/QuillMere/orvanelslot.sol"},
      {"BeOS", dir.path() + "/sharedobjects/slot.sol"},
  };
  // The loop ends with the system name of its last case still set.
  for (const auto& c : cases) {
    Sys::setSystemName(c.system);
    EXPECT_EQ(SharedObject::getFilePath("slot"), c.path) << c.system;
  }
  unsetenv("AppData");
  EXPECT_EQ(SharedObject::getFilePath("slot"), dir.path() + "/sharedobjects/slot.sol")
      << "no AppData: the working directory";
  Sys::setSystemName("Linux");
  // With the system back on Linux and HOME removed, the path must also fall back to the working
  // directory.
  unsetenv("HOME");
  EXPECT_EQ(SharedObject::getFilePath("slot"), dir.path() + "/sharedobjects/slot.sol")
      << "no HOME: the working directory";
}

// A first restore finds no file and returns nullopt, but it still creates the folder.
TEST_F(SharedObjectTest, FirstRunThenRoundTripsOfAnyText) {
  EXPECT_EQ(SharedObject::restore("quillmere_masks"), std::nullopt);
  EXPECT_TRUE(fs::is_directory(folder)) << "restore prepares the folder";
  EXPECT_FALSE(fs::exists(file));

  // The texts cover escaped quotes, CR and LF, non-ASCII UTF-8, the empty string and a percent
  // sign, each restored exactly.
  for (const std::string text : {"{\"a\":\"say \\\"hi\\\"\"}", "two\nlines\r\n", "Français, Größe, 日本", "", "100%+ ok"}) {
    SharedObject::save("quillmere_masks", text);
    EXPECT_EQ(SharedObject::restore("quillmere_masks"), text);
  }
  // The file holds no readable text: zlib over the cipher's framing of a string token.
  SharedObject::save("quillmere_masks", "{\"lang\":\"fr\"}");
  const std::string bytes = readFile(file);
  EXPECT_EQ(bytes.find("lang"), std::string::npos);
  // Decrypt pads the token with NUL bytes to whole 4-byte words, so it is cut at the first NUL
  // before comparing with the serializer's token.
  std::string token = Tea::decrypt(inflated(bytes), SharedObject::KEY);
  EXPECT_EQ(token.substr(0, token.find('\0')), Serializer::run(SerialValue::of(std::string("{\"lang\":\"fr\"}"))));
  // Only the first folder entry is checked; with a single file left, that entry is the save
  // itself.
  EXPECT_EQ(fs::directory_iterator(folder)->path(), file) << "no temporary file is left";
}

// With false the save skips zlib and the cipher. "a \"b\"\n" encodes to a%20%22b%22%0A, which is
// 1+3+3+1+3+3 = 14 characters, hence y14.
TEST_F(SharedObjectTest, PlainFileHoldsTheStringToken) {
  SharedObject::save("plain", "a \"b\"\n", false);
  EXPECT_EQ(readFile(folder + "/plain.sol"), "y14:a%20%22b%22%0A");
  EXPECT_EQ(SharedObject::restore("plain", false), "a \"b\"\n");
}

// Each case must make restore throw; none may yield text.
TEST_F(SharedObjectTest, DamagedFilesFailWithoutGivingText) {
  const std::string key = SharedObject::KEY;
  const std::string damaged[] = {
      "plain text, not zlib",
      "",
      zlibOf("garbage that is no framing at all"),
      zlibOf(Tea::encrypt("y5:hello", "another key")),
      zlibOf(Tea::encrypt("i42", key)),          // not a string
      zlibOf(Tea::encrypt("y100:short", key)),   // the length runs past the text
      zlibOf(Tea::encrypt("y5:hello", key)).substr(0, 10),  // cut short
      zlibOf(std::string(size_t(65) << 20, '0')),                // inflates past any real save
  };
  for (const auto& bytes : damaged) {
    writeFile(file, bytes);
    EXPECT_ANY_THROW(SharedObject::restore("quillmere_masks")) << bytes.size() << " bytes";
  }
}

// The fake disk fails with ENOSPC only on paths that start with the temporary prefix, so the save
// must write a temporary file and fail before the real file is touched.
TEST_F(SharedObjectTest, FailedWriteKeepsTheOldFile) {
  SharedObject::save("quillmere_masks", "good progress");
  const std::string before = readFile(file);
  {
    auto disk = std::make_shared<testing_support::TestDisk>();
    disk->fail(testing_support::TestDisk::Call::Write, ENOSPC, SharedObject::tempPrefix(file));
    // The fake disk is only in use inside this block; the checks after it run against the real
    // disk.
    testing_support::DiskInUse full(disk);
    try {
      SharedObject::save("quillmere_masks", "other");
      ADD_FAILURE() << "the save did not fail";
    } catch (const SharedObject::WriteError& e) {
      EXPECT_EQ(e.code(), ENOSPC) << e.what();
    }
  }
  EXPECT_EQ(readFile(file), before);
  for (const auto& entry : fs::directory_iterator(folder)) EXPECT_EQ(entry.path(), file) << "a temporary file was left";
  EXPECT_EQ(SharedObject::restore("quillmere_masks"), "good progress");
}

// checkDir creates any missing parent folders and returns whether the file itself exists; a bare
// file name has no folder to create and gives false.
TEST_F(SharedObjectTest, CheckDirCreatesMissingFolders) {
  const std::string path = dir.path() + "/a/b/c/file.sol";
  EXPECT_FALSE(SharedObject::checkDir(path));
  EXPECT_TRUE(fs::is_directory(dir.path() + "/a/b/c"));
  EXPECT_FALSE(fs::exists(path));
  writeFile(path, "x");
  EXPECT_TRUE(SharedObject::checkDir(path));
  EXPECT_FALSE(SharedObject::checkDir("no-folder.sol"));
}

// fixSave copies the file at the old path to the new one only when no new file exists, and leaves
// the old file in place.
TEST_F(SharedObjectTest, FixSaveCopiesOnlyAnOldFileAloneAndClearDeletes) {
  SharedObject::save("elsewhere", "old progress");
  writeFile(SharedObject::oldFilePath("quillmere_masks"), readFile(folder + "/elsewhere.sol"));
  SharedObject::fixSave("quillmere_masks");
  EXPECT_EQ(SharedObject::restore("quillmere_masks"), "old progress");
  EXPECT_TRUE(fs::exists(SharedObject::oldFilePath("quillmere_masks"))) << "the old file stays";

  SharedObject::save("quillmere_masks", "newer");
  SharedObject::fixSave("quillmere_masks");
  EXPECT_EQ(SharedObject::restore("quillmere_masks"), "newer") << "an existing file is never replaced";

  SharedObject::clear("quillmere_masks");
  EXPECT_FALSE(fs::exists(file));
  // A second clear on a missing file must not throw.
  SharedObject::clear("quillmere_masks");  // nothing to do
}

}  // namespace
