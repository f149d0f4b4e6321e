// Feeds arbitrary bytes to the save slot's loading: the first byte chooses whether
// the rest is the save file itself (inflating, deciphering, unserialising) or the
// slot's JSON text inside a well-formed file (parsing and every typed read). Loading
// must never throw, and whatever it loaded must be writable again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "CellType.h"
#include "Language.h"
#include "Save.h"
#include "SharedObject.h"

namespace {

// A home in memory when there is one: every save is synced to disk, which on a real
// disk would slow the fuzzer a hundredfold.
std::string prepareHome() {
  static std::string home;
  const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  std::string tmpl = base + "/orvanel-fuzz-save-XXXXXX";
  if (!mkdtemp(tmpl.data())) std::abort();
  home = tmpl;
  std::atexit([] { std::filesystem::remove_all(home); });
  setenv("HOME", home.c_str(), 1);
  // Loading reports every unreadable file on std::cerr; the fuzzer's own report
  // still reaches standard error.
  std::cerr.rdbuf(nullptr);
  Language::load({{"en", "title=Orvanel\n"}});
  return SharedObject::getFilePath(Save::name);
}

void readEverything() {
  const auto slot = Save::slot();
  const auto settings = Save::settings();
  const auto tutorial = Save::tutorial();
  for (const char* key : {"curChapter", "curLevel", "maskCount", "levelCount", "curChallenge"}) slot.getInt(key);
  slot.getIntArray("record");
  slot.getStringArray("maskGallery");
  for (const char* key : {"key_up", "key_down", "key_left", "key_right", "difficultyLevel", "visualMode"})
    settings.getInt(key);
  settings.getFloat("vol_sound");
  settings.getBool("mute");
  settings.getString("lang");
  tutorial.getInt("seenStart");
  tutorial.getBool("firstStep");
  Save::isVeryFirstPlay();
  Save::maskGalleryEnabled();
  Save::isShadow();
  Save::hasRainbowAccess();
  Save::existMask(CellType::teleport(3));
  Save::selectSavedLanguage();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = prepareHome();
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::ofstream(path, std::ios::binary) << (data[0] & 1 ? SharedObject::encode(rest) : rest);

  // Loading writes its troubles to errors.log in the working folder: keep it in the
  // home, away from the fuzzer's own folder (where its crash files go).
  const auto workingFolder = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  Save::forgetRun();  // each input is a new start of the game
  Save::load();       // throws nothing
  Save::awaitFileWork();
  readEverything();
  Save::saveSettings();
  Save::addMask(CellType::color("red"));
  Save::awaitFileWork();
  Save::curSlot = nullptr;
  Save::forgetRun();
  Save::load();
  Save::awaitFileWork();
  std::filesystem::current_path(workingFolder);
  return 0;
}
