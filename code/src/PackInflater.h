#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <thread>

#include <zlib.h>

// Hands out the inflated text of a pack's zlib stream piece by piece. Inflating is
// most of a pack's load, so a large pack is inflated ahead on a second thread, a
// few pieces in advance of the reader, and reading the text overlaps inflating it;
// a small one, or one for which no thread can be had, is inflated as it is asked
// for. Either way the text and the failures are the same: a damaged stream, or one
// that inflates to more than `limit` characters, hands out the text before the
// fault (at most `limit` characters), then throws SerialError.
class PackInflater {
public:
  // `compressed` must outlive the inflater. Throws SerialError when zlib cannot start.
  PackInflater(const std::string& compressed, size_t limit, bool ahead);
  // Stops the second thread, whatever it was doing, and waits for it.
  ~PackInflater();
  PackInflater(const PackInflater&) = delete;
  PackInflater& operator=(const PackInflater&) = delete;

  // Writes up to `capacity` more characters of the text to `dst` and says how many;
  // 0 once the stream has ended whole.
  size_t read(char* dst, size_t capacity);
  // Inflates what is left unread, to learn that the stream ends whole.
  void finish();

  bool inflatesAhead() const { return worker_.joinable(); }

  // The pieces inflated ahead: enough of them that neither side waits on the
  // other's every step, small enough to stay in the cache between the two.
  static constexpr size_t PIECES = 4;
  static constexpr size_t PIECE_SIZE = size_t(64) << 10;
  // A side that waits for the other polls this long, then sleeps between looks.
  static constexpr std::chrono::microseconds POLL{2000};
  static constexpr std::chrono::microseconds NAP{50};

private:
  // Fills `dst` unless the stream ends or fails first; counts against the limit.
  size_t inflateInto(char* dst, size_t capacity);
  void inflateAhead();
  template <class Ready>
  void waitFor(Ready&& ready);

  z_stream stream_{};
  size_t limit_;
  size_t total_ = 0;
  bool ended_ = false;
  const char* failure_ = nullptr;  // what is wrong with the stream, once found

  // Inflating ahead: the second thread fills pieces in turn, the reader takes them
  // in the same order. A piece belongs to the thread until `produced_` counts it and
  // to the reader until `consumed_` does; `error_` is set before `done_`.
  struct Piece {
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
  };
  Piece pieces_[PIECES];
  std::atomic<size_t> produced_{0};
  std::atomic<size_t> consumed_{0};
  std::atomic<bool> done_{false};  // no piece follows the last one produced
  std::atomic<bool> stopping_{false};
  std::exception_ptr error_;
  size_t at_ = 0;  // read position in the oldest unread piece
  std::thread worker_;
};
