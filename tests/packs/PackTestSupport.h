#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Sys.h"
#include "nme/quillmere/AssetManager.h"

namespace packs_test {

// A fresh, empty working directory for one test; the old one comes back after.
class ScopedWorkDir {
public:
  ScopedWorkDir() : old_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvanel-packs-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    std::filesystem::current_path(path_);
  }
  ~ScopedWorkDir() {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(path_);
    Sys::resetToReal();
  }
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path old_;
  std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path().empty() ? "." : path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The message of the error `fn` throws, or "" when it throws none.
template <class Fn>
std::string errorOf(Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace packs_test
