#include "PackInflater.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "Unserializer.h"

// Waits until `ready` holds. The other side never has to wake this one: waking a
// sleeping thread costs tens of microseconds, as much as inflating a few kilobytes,
// and a piece takes a few hundred microseconds. So this side polls, giving its core
// to any other thread that wants it, and naps only once the wait grows long (the
// other side is held up).
template <class Ready>
void PackInflater::waitFor(Ready&& ready) {
  using Clock = std::chrono::steady_clock;
  const auto napFrom = Clock::now() + POLL;
  for (unsigned round = 1; !ready(); ++round) {
    if (round % 16 != 0) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    } else if (Clock::now() < napFrom) {
      std::this_thread::yield();
    } else {
      std::this_thread::sleep_for(NAP);
    }
  }
}

PackInflater::PackInflater(const std::string& compressed, size_t limit, bool ahead) : limit_(limit) {
  stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream_.avail_in = uInt(compressed.size());
  if (inflateInit(&stream_) != Z_OK) throw SerialError("zlib cannot start");
  if (!ahead) return;
  try {
    for (auto& piece : pieces_) piece.bytes.reset(new char[PIECE_SIZE]);
    worker_ = std::thread([this] { inflateAhead(); });
  } catch (const std::system_error&) {
    // No thread to be had: inflate as the text is asked for.
  } catch (const std::bad_alloc&) {
  }
}

PackInflater::~PackInflater() {
  if (worker_.joinable()) {
    stopping_.store(true);
    worker_.join();
  }
  inflateEnd(&stream_);
}

size_t PackInflater::inflateInto(char* dst, size_t capacity) {
  if (failure_) throw SerialError(failure_);
  if (ended_) return 0;
  stream_.next_out = reinterpret_cast<Bytef*>(dst);
  stream_.avail_out = uInt(capacity);
  while (stream_.avail_out > 0) {
    const int rc = inflate(&stream_, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      ended_ = true;
      break;
    }
    // Z_BUF_ERROR with output room left means the input ran out: a cut stream.
    if (rc != Z_OK) {
      failure_ = "Damaged zlib stream";
      break;
    }
  }
  // The text before a fault is handed out; the fault is the next read's answer.
  size_t got = capacity - stream_.avail_out;
  if (got > limit_ - total_) {
    got = limit_ - total_;
    failure_ = "Pack inflates beyond its limit";
  }
  total_ += got;
  if (got == 0 && failure_) throw SerialError(failure_);
  return got;
}

void PackInflater::inflateAhead() {
  for (size_t produced = 0;;) {
    waitFor(
        [&] {
          return stopping_.load() ||
                 produced - consumed_.load() < PIECES;
        });
    if (stopping_.load()) return;
    Piece& piece = pieces_[produced % PIECES];
    size_t got = 0;
    try {
      got = inflateInto(piece.bytes.get(), PIECE_SIZE);
    } catch (...) {
      error_ = std::current_exception();
    }
    // An empty piece is the end of the stream.
    if (got == 0) {
      done_.store(true);
      return;
    }
    piece.size = got;
    produced_.store(++produced);
  }
}

size_t PackInflater::read(char* dst, size_t capacity) {
  if (!worker_.joinable()) return inflateInto(dst, capacity);
  size_t out = 0;
  size_t consumed = consumed_.load();
  while (out < capacity) {
    if (consumed == produced_.load()) {
      // Wait only when nothing at all was handed out yet.
      if (out > 0) break;
      waitFor(
          [&] {
            return consumed != produced_.load() || done_.load();
          });
      // Pieces produced before the end are still read first.
      if (consumed == produced_.load()) {
        if (error_) std::rethrow_exception(error_);
        return 0;
      }
    }
    Piece& piece = pieces_[consumed % PIECES];
    const size_t n = std::min(capacity - out, piece.size - at_);
    std::memcpy(dst + out, piece.bytes.get() + at_, n);
    out += n;
    at_ += n;
    if (at_ == piece.size) {
      at_ = 0;
      consumed_.store(++consumed);
    }
  }
  return out;
}

void PackInflater::finish() {
  char sink[16384];
  while (read(sink, sizeof sink) > 0) {
  }
}
