#pragma once

#include <cstddef>
#include <string>

// A byte buffer for bytes whose count is known only once they are all read (a pack
// entry). Its room is reserved in address space up front, so growing it never moves
// or copies what it holds and never holds an old and a new copy at once; only the
// pages written take memory. `moveInto` hands the bytes to an exactly sized string,
// giving back the copied pages as it goes, so the peak stays near one copy.
class ByteScratch {
public:
  // Reserves room for up to `capacity` bytes; throws std::bad_alloc when the address
  // space cannot be had.
  explicit ByteScratch(size_t capacity);
  ~ByteScratch();
  ByteScratch(const ByteScratch&) = delete;
  ByteScratch& operator=(const ByteScratch&) = delete;

  char* data() { return base_; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  // Sets the count of bytes held; throws std::length_error beyond the capacity.
  void resize(size_t size);
  // Appends the bytes to `out` (sized exactly) and empties the buffer; the first
  // KEEP bytes of room stay in memory for the next use, the rest is given back.
  void moveInto(std::string& out);

  static constexpr size_t KEEP = size_t(4) << 20;

private:
  char* base_ = nullptr;
  size_t capacity_ = 0;
  size_t size_ = 0;
  size_t touched_ = 0;  // bytes of room written since the last give-back
};
