// sfkpack: makes an asset pack (".sfk") from files and lists what a pack holds.
//
//   sfkpack pack OUT.sfk ROOT INPUT...   packs each INPUT file (a folder: every file
//                                        under it) under its path relative to ROOT,
//                                        such as "media/gfx/ui/error.png"
//   sfkpack list PACK                    one line per entry: size in bytes and id
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "nme/quillmere/AssetManager.h"

namespace fs = std::filesystem;
using nme::quillmere::AssetManager;

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: sfkpack pack OUT.sfk ROOT INPUT...\n"
               "       sfkpack list PACK\n");
  return 2;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "sfkpack: %s\n", message.c_str());
  return 1;
}

// The files to pack for one input, in a stable order.
std::vector<fs::path> filesOf(const fs::path& input) {
  std::vector<fs::path> files;
  if (fs::is_directory(input)) {
    for (const auto& entry : fs::recursive_directory_iterator(input))
      if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
  } else {
    files.push_back(input);
  }
  return files;
}

int pack(const std::string& out, const fs::path& root, const std::vector<std::string>& inputs) {
  const fs::path base = fs::absolute(root).lexically_normal();
  for (const auto& input : inputs) {
    std::error_code ec;
    if (!fs::exists(input, ec)) return fail("cannot read " + input + ": no such file");
    for (const auto& file : filesOf(input)) {
      const fs::path relative = fs::absolute(file).lexically_normal().lexically_relative(base);
      const std::string id = relative.generic_string();
      if (relative.empty() || id.rfind("..", 0) == 0)
        return fail(file.string() + " is not under " + root.string());
      std::ifstream in(file, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!in && !in.eof()) return fail("cannot read " + file.string());
      if (bytes.empty()) return fail(file.string() + " is empty");
      std::printf("sfkpack: packing %s (%zu bytes)\n", id.c_str(), bytes.size());
      AssetManager::addBytes(id, std::move(bytes));
    }
  }
  if (AssetManager::ids().empty()) return fail("nothing to pack into " + out);
  const fs::path parent = fs::path(out).parent_path();
  if (!parent.empty()) fs::create_directories(parent);
  AssetManager::write(out);
  std::printf("sfkpack: wrote %s (%zu entries, %ju bytes)\n", out.c_str(), AssetManager::ids().size(),
              std::uintmax_t(fs::file_size(out)));
  return 0;
}

int list(const std::string& path) {
  AssetManager::loadFile(path, path);
  for (const auto& id : AssetManager::ids()) {
    std::size_t size = 0;
    try {
      size = AssetManager::get(id).size();
    } catch (const std::exception&) {
      // An entry that holds no bytes lists as 0.
    }
    std::printf("%10zu  %s\n", size, id.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() >= 3 && args[0] == "pack")
      return pack(args[1], args[2], std::vector<std::string>(args.begin() + 3, args.end()));
    if (args.size() == 2 && args[0] == "list") return list(args[1]);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  return usage();
}
