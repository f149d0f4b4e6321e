/*
 * Implements the scratch buffer over one private anonymous mapping made with MAP_NORESERVE, so
 * pages take memory only once written. resize moves only the logical size and raises the
 * high-water mark `touched_`. moveInto copies the bytes out in 1 MiB steps and releases copied
 * pages with madvise(MADV_DONTNEED) as it goes.
 */
#include "ByteScratch.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>
#include <stdexcept>

namespace {
constexpr size_t PAGE = 4096;
constexpr size_t STEP = size_t(1) << 20;
}  // namespace

// Capacity is rounded up to whole pages and is at least one page: 0 or 1 gives 4096, and 5000
// gives 8192.
ByteScratch::ByteScratch(size_t capacity) : capacity_((std::max<size_t>(capacity, 1) + PAGE - 1) / PAGE * PAGE) {
  void* p = mmap(nullptr, capacity_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  base_ = static_cast<char*>(p);
}

ByteScratch::~ByteScratch() { munmap(base_, capacity_); }

void ByteScratch::resize(size_t size) {
  if (size > capacity_) throw std::length_error("byte scratch full");
  size_ = size;
  touched_ = std::max(touched_, size);
}

void ByteScratch::moveInto(std::string& out) {
  out.reserve(out.size() + size_);
  for (size_t at = 0; at < size_; at += STEP) {
    const size_t n = std::min(STEP, size_ - at);
    out.append(base_ + at, n);
    // Give back what is copied, past the part kept for the next entry.
    const size_t from = std::max(at, KEEP), to = (at + n) / PAGE * PAGE;
    if (to > from) madvise(base_ + from, to - from, MADV_DONTNEED);
  }
  // Pages written earlier beyond the current size, up to the high-water mark rounded up to a page,
  // are released as well.
  if (touched_ > KEEP) {
    const size_t from = std::max(KEEP, size_ / PAGE * PAGE);
    if (touched_ > from) madvise(base_ + from, (touched_ + PAGE - 1) / PAGE * PAGE - from, MADV_DONTNEED);
  }
  touched_ = std::min(touched_, KEEP);
  size_ = 0;
}
