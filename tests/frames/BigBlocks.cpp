/*
 * Counts the heap blocks of kBig bytes or more that the watching thread asks for. The global
 * operator new and delete, and SDL's memory functions, are routed through wrappers over malloc and
 * free, and each wrapper reports to made or freed. Those two record the count and the largest
 * size, and keep up to kKept pointers so that a freed block can be counted as given back.
 * watchBigBlocks resets the tallies and switches watching on or off, and bigBlocks returns a copy
 * of them.
 */
#include "BigBlocks.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace frames_test {
namespace {

// Only the watching thread counts (SDL's audio thread allocates on its own), and
// the hooks never allocate: the blocks made are kept in a fixed table.
thread_local bool watching = false;
thread_local BigBlocks counted;
constexpr int kKept = 256;
// Pointers of big blocks not yet freed. Past kKept entries a block still counts as made, but its
// freeing goes uncounted.
thread_local const void* kept[kKept];
thread_local int keptCount = 0;

void made(const void* p, std::size_t n) {
  // n is the size asked for: 65536 bytes counts, 65535 does not.
  if (!watching || n < kBig || !p) return;
  ++counted.made;
  counted.largest = std::max(counted.largest, n);
  if (keptCount < kKept) kept[keptCount++] = p;
}

void freed(const void* p) {
  if (!watching || !p) return;
  for (int i = 0; i < keptCount; ++i) {
    if (kept[i] != p) continue;
    ++counted.givenBack;
    // The last entry moves into slot i, so removal is constant time and the order is not kept.
    kept[i] = kept[--keptCount];
    return;
  }
}

void* take(std::size_t n) {
  // Asks for 1 byte on zero so that operator new(0) still gets a non-null pointer rather than
  // throwing.
  void* p = std::malloc(n ? n : 1);
  made(p, n);
  return p;
}

void* takeAligned(std::size_t n, std::align_val_t al) {
  const std::size_t a = std::max(std::size_t(al), sizeof(void*));
  // aligned_alloc wants a size that is a multiple of the alignment: n = 100 with a = 64 asks for
  // 128 bytes.
  void* p = std::aligned_alloc(a, (n + a - 1) / a * a);
  made(p, n);
  return p;
}

void give(void* p) {
  freed(p);
  std::free(p);
}

void* sdlMalloc(std::size_t n) { return take(n); }
void* sdlCalloc(std::size_t count, std::size_t size) {
  void* p = std::calloc(count, size);
  made(p, count * size);
  return p;
}
void* sdlRealloc(void* old, std::size_t n) {
  // realloc may move the block, so a resized big block counts as given back and then made again.
  freed(old);
  void* p = std::realloc(old, n);
  made(p, n);
  return p;
}
void sdlFree(void* p) { give(p); }

// Before any SDL call of the program: blocks SDL made with other functions would be
// given back through these.
const bool sdlCounted = SDL_SetMemoryFunctions(sdlMalloc, sdlCalloc, sdlRealloc, sdlFree) == 0;

}  // namespace

void watchBigBlocks(bool on) {
  if (on) {
    counted = {};
    keptCount = 0;
  }
  // Stays off unless SDL accepted the replacement functions.
  watching = on && sdlCounted;
}

BigBlocks bigBlocks() { return counted; }

}  // namespace frames_test

using frames_test::give;
using frames_test::take;
using frames_test::takeAligned;

void* operator new(std::size_t n) {
  if (void* p = take(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = take(n)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return take(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return take(n); }
void* operator new(std::size_t n, std::align_val_t al) {
  if (void* p = takeAligned(n, al)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t al) {
  if (void* p = takeAligned(n, al)) return p;
  throw std::bad_alloc();
}
// Every form ends in free, because every block here comes from malloc, calloc, realloc or
// aligned_alloc.
void operator delete(void* p) noexcept { give(p); }
void operator delete[](void* p) noexcept { give(p); }
void operator delete(void* p, std::size_t) noexcept { give(p); }
void operator delete[](void* p, std::size_t) noexcept { give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { give(p); }
void operator delete(void* p, std::align_val_t) noexcept { give(p); }
void operator delete[](void* p, std::align_val_t) noexcept { give(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { give(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { give(p); }
