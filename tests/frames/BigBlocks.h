#pragma once

#include <cstddef>

namespace frames_test {

// Blocks of memory of kBig bytes and more asked for by this thread while it
// watches: through operator new (ours and the standard library's) and through
// SDL's allocator (SDL, SDL_image and SDL_mixer). The program's operator new and
// SDL's memory functions are replaced for that, before SDL starts.
constexpr std::size_t kBig = 64 * 1024;

struct BigBlocks {
  int made = 0;
  // Of those made, how many were given back before the watch ended.
  int givenBack = 0;
  std::size_t largest = 0;
};

// Starts counting afresh (on) or stops (off) for the calling thread.
void watchBigBlocks(bool on);
// What was counted since the watch began.
BigBlocks bigBlocks();

}  // namespace frames_test
