#include "Unserializer.h"

#include "ByteScratch.h"

#include <bit>
#include <cstring>
#include <unordered_map>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

static_assert(std::endian::native == std::endian::little, "the byte-array reader reads words little-endian");

// The characters the fast byte-array path may look at from its position: 64 whose
// token starts it finds at once, and the four after a token starting at the last.
constexpr size_t FAST_SPAN = 72;

// Bit k is set when text[k] starts a token (is not a digit), for the 64 characters
// from `text`.
inline uint64_t tokenStarts(const char* text) {
#ifdef __SSE2__
  uint64_t digits = 0;
  for (int block = 0; block < 4; ++block) {
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16 * block));
    const __m128i fromZero = _mm_sub_epi8(chars, _mm_set1_epi8('0'));
    const __m128i digitLanes = _mm_cmpeq_epi8(_mm_min_epu8(fromZero, _mm_set1_epi8(9)), fromZero);
    digits |= uint64_t(unsigned(_mm_movemask_epi8(digitLanes))) << (16 * block);
  }
  return ~digits;
#else
  uint64_t starts = 0;
  for (int k = 0; k < 64; ++k) starts |= uint64_t(static_cast<unsigned char>(text[k] - '0') > 9) << k;
  return starts;
#endif
}

// The byte of the token of `length` characters at text[start]: "z", or "i" and one
// to three digits. Any other token sets `bad` (its byte is then meaningless).
inline uint32_t tokenByte(const char* text, unsigned start, unsigned length, uint32_t& bad) {
  const char letter = text[start];
  const unsigned digits = length - 1;
  const bool valid = (letter == 'i' && digits - 1 <= 2) | (letter == 'z' && digits == 0);
  bad |= uint32_t(!valid);
  uint32_t word;
  std::memcpy(&word, text + start + 1, sizeof word);
  // The digits become values 0..9 in the word's low bytes, then move up so that the
  // last one lands in byte 2 (a "z" leaves bytes 0..2 empty). One multiplication
  // sums hundreds, tens and ones in byte 2 of the product's upper half; what lies
  // beyond the token only reaches higher bytes.
  const uint32_t aligned = (word ^ 0x30303030u) << ((8 * (3 - digits)) & 31);
  return ((aligned * 0x640A01u) >> 16) & 0xFF;
}

}  // namespace

Unserializer::Unserializer(std::string_view text)
    : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

Unserializer::Unserializer(Source source, size_t windowSize)
    : source_(std::move(source)), sourceDone_(false), window_(std::max<size_t>(windowSize, 64)) {
  begin_ = p_ = end_ = window_.data();
}

SerialValue Unserializer::run(std::string_view text) {
  Unserializer reader(text);
  return reader.unserialize();
}

std::string Unserializer::urlDecode(std::string_view encoded) {
  std::string out;
  out.reserve(encoded.size());
  for (size_t i = 0; i < encoded.size(); ++i) {
    char c = encoded[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      int hi = i + 1 < encoded.size() ? hexValue(encoded[i + 1]) : -1;
      int lo = i + 2 < encoded.size() ? hexValue(encoded[i + 2]) : -1;
      if (hi < 0 || lo < 0) throw SerialError("Invalid escape in string");
      out += char(hi * 16 + lo);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

bool Unserializer::fill(size_t n) {
  if (size_t(end_ - p_) >= n) return true;
  if (sourceDone_) return false;
  // Keep the unread tail and add more text behind it.
  size_t left = size_t(end_ - p_);
  offset_ += size_t(p_ - begin_);
  std::memmove(window_.data(), p_, left);
  begin_ = p_ = window_.data();
  end_ = p_ + left;
  while (size_t(end_ - p_) < n) {
    size_t room = window_.size() - size_t(end_ - begin_);
    // A window too small for `n` characters: the caller gets what fits.
    if (room == 0) break;
    size_t got = source_(window_.data() + (end_ - begin_), room);
    if (got == 0) {
      sourceDone_ = true;
      break;
    }
    end_ += got;
  }
  return size_t(end_ - p_) >= n;
}

void Unserializer::fail(const std::string& what) const {
  throw SerialError(what + " at position " + std::to_string(position()));
}

void Unserializer::expect(char token) {
  int c = peek();
  if (c != static_cast<unsigned char>(token)) {
    if (c < 0) fail("Unexpected end of text");
    fail(std::string("Invalid char '") + char(c) + "', expected '" + token + "'");
  }
  ++p_;
}

int32_t Unserializer::readDigits(bool allowSign) {
  bool negative = false;
  if (allowSign && peek() == '-') {
    negative = true;
    ++p_;
  }
  int64_t value = 0;
  int digits = 0;
  for (int c = peek(); c >= 0 && isDigit(char(c)); c = peek()) {
    if (++digits > 10) fail("Number too long");
    value = value * 10 + (c - '0');
    ++p_;
  }
  if (digits == 0) fail("Missing number");
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) fail("Number out of range");
  return int32_t(value);
}

void Unserializer::readRaw(size_t length, std::string& out) {
  // Grows with the text actually read, so a false length cannot claim memory.
  while (length > 0) {
    if (p_ == end_ && !fill(1)) fail("String runs past the end of the text");
    size_t take = std::min(length, size_t(end_ - p_));
    out.append(p_, take);
    p_ += take;
    length -= take;
  }
}

std::string Unserializer::readString() {
  int c = peek();
  if (c == 'y') {
    ++p_;
    int32_t length = readDigits(false);
    expect(':');
    std::string raw;
    readRaw(size_t(length), raw);
    std::string decoded;
    try {
      decoded = urlDecode(raw);
    } catch (const SerialError& e) {
      fail(e.what());
    }
    cache_.push_back(decoded);
    return decoded;
  }
  if (c == 'R') {
    ++p_;
    int32_t index = readDigits(false);
    if (size_t(index) >= cache_.size()) fail("Invalid string reference");
    return cache_[size_t(index)];
  }
  if (c < 0) fail("Unexpected end of text");
  fail(std::string("Invalid char '") + char(c) + "', expected a string");
}

int32_t Unserializer::readInt() {
  int c = peek();
  if (c == 'z') {
    ++p_;
    return 0;
  }
  if (c == 'i') {
    ++p_;
    return readDigits(true);
  }
  if (c < 0) fail("Unexpected end of text");
  fail(std::string("Invalid char '") + char(c) + "', expected an integer");
}

namespace {

void growTo(std::string& out, size_t size) { out.resize(size); }

void growTo(ByteScratch& out, size_t size) {
  if (out.size() >= out.capacity()) throw SerialError("Byte array too long");
  out.resize(std::min(size, out.capacity()));
}

}  // namespace

template <class Buffer>
void Unserializer::readBytesInto(Buffer& out) {
  expect('a');
  // Bytes are written straight into `out`, grown in large steps and cut to size at
  // the end: this loop reads most of a pack.
  size_t size = out.size();
  if (out.size() < size + 4096) growTo(out, size + 4096);
  for (;;) {
    if (size_t(end_ - p_) < FAST_SPAN) fill(FAST_SPAN);
    const char* p = p_;
    char* dst = out.data() + size;
    char* const dstEnd = out.data() + out.size();
    // While 64 characters and the reads past them surely lie in the window, no bounds
    // checks: the common tokens, "z" and "i" with one to three digits, are decoded
    // four at a time without branching on their length. Anything else (the end of
    // the array, a faulty token, a longer number) is left to the careful path.
    while (size_t(end_ - p) >= FAST_SPAN && dstEnd - dst >= 4) {
      uint64_t starts = tokenStarts(p);
      const size_t groups = std::min<size_t>(size_t(std::popcount(starts) - 1) / 4, size_t(dstEnd - dst) / 4);
      if ((starts & 1) == 0 || groups == 0) break;
      bool faulty = false;
      for (size_t g = 0; g < groups; ++g) {
        // Four tokens and the start of the fifth, which ends the fourth.
        uint64_t rest = starts;
        const unsigned s0 = unsigned(std::countr_zero(rest));
        rest &= rest - 1;
        const unsigned s1 = unsigned(std::countr_zero(rest));
        rest &= rest - 1;
        const unsigned s2 = unsigned(std::countr_zero(rest));
        rest &= rest - 1;
        const unsigned s3 = unsigned(std::countr_zero(rest));
        rest &= rest - 1;
        const unsigned s4 = unsigned(std::countr_zero(rest));
        uint32_t bad = 0;
        const uint32_t four = tokenByte(p, s0, s1 - s0, bad) | tokenByte(p, s1, s2 - s1, bad) << 8 |
                              tokenByte(p, s2, s3 - s2, bad) << 16 | tokenByte(p, s3, s4 - s3, bad) << 24;
        if (bad) {
          faulty = true;
          break;
        }
        std::memcpy(dst, &four, sizeof four);
        dst += 4;
        starts = rest;
      }
      // The next token to read: after the groups taken, or the group found faulty.
      p += std::countr_zero(starts);
      if (faulty) break;
    }
    size = size_t(dst - out.data());
    p_ = p;
    if (dst == dstEnd) {
      growTo(out, std::max(out.size() * 2, size + 65536));
      continue;
    }
    // One token at a time with checks.
    const int c = peek();
    if (c == 'h') {
      ++p_;
      out.resize(size);
      return;
    }
    if (c != 'z' && c != 'i') {
      if (c < 0) fail("Unexpected end of text");
      fail(std::string("Invalid char '") + char(c) + "' in byte array");
    }
    out.data()[size++] = char(readInt());
  }
}

void Unserializer::readByteElements(std::string& out) { readBytesInto(out); }
void Unserializer::readByteElements(ByteScratch& out) { readBytesInto(out); }

void Unserializer::readFields(SerialValue& into, char endToken, int depth) {
  // Where each key already read sits, so a repeated key replaces its value without
  // a search over all the keys before it: a table of many keys reads in linear time.
  std::unordered_map<std::string, size_t> seen;
  for (;;) {
    int c = peek();
    if (c == endToken) {
      ++p_;
      return;
    }
    std::string key = readString();
    SerialValue value = readValue(depth + 1);
    auto [it, inserted] = seen.try_emplace(key, into.items.size());
    if (inserted) {
      into.keys.push_back(std::move(key));
      into.items.push_back(std::move(value));
    } else {
      into.items[it->second] = std::move(value);
    }
  }
}

SerialValue Unserializer::unserialize() { return readValue(0); }

SerialValue Unserializer::readValue(int depth) {
  if (depth > MAX_DEPTH) fail("Nesting too deep");
  int c = peek();
  switch (c) {
    case 'n':
      ++p_;
      return SerialValue::null();
    case 't':
    case 'f':
      ++p_;
      return SerialValue::of(c == 't');
    case 'z':
    case 'i':
      return SerialValue::of(readInt());
    case 'y':
    case 'R':
      return SerialValue::of(readString());
    case 'a': {
      ++p_;
      SerialValue array = SerialValue::array({});
      for (;;) {
        int e = peek();
        if (e == 'h') {
          ++p_;
          return array;
        }
        if (e == 'u') {
          ++p_;
          int32_t run = readDigits(false);
          nullRunTotal_ += size_t(run);
          if (nullRunTotal_ > MAX_NULL_RUN_TOTAL) fail("Too many nulls");
          array.items.resize(array.items.size() + size_t(run));
          continue;
        }
        array.items.push_back(readValue(depth + 1));
      }
    }
    case 'b': {
      ++p_;
      SerialValue table = SerialValue::table();
      readFields(table, 'h', depth);
      return table;
    }
    case 'c': {
      ++p_;
      SerialValue instance = SerialValue::instance(readString());
      readFields(instance, 'g', depth);
      return instance;
    }
    case -1:
      fail("Unexpected end of text");
    default:
      fail(std::string("Invalid char '") + char(c) + "'");
  }
}

void Unserializer::skipValue() { skip(0); }

void Unserializer::skip(int depth) {
  if (depth > MAX_DEPTH) fail("Nesting too deep");
  int c = peek();
  switch (c) {
    case 'n':
    case 't':
    case 'f':
      ++p_;
      return;
    case 'z':
    case 'i':
      readInt();
      return;
    case 'y':
    case 'R':
      readString();
      return;
    case 'a':
      ++p_;
      for (int e = peek(); e != 'h'; e = peek()) {
        if (e == 'u') {
          ++p_;
          readDigits(false);
        } else {
          skip(depth + 1);
        }
      }
      ++p_;
      return;
    case 'b':
    case 'c': {
      ++p_;
      if (c == 'c') readString();
      char endToken = c == 'b' ? 'h' : 'g';
      for (int e = peek(); e != endToken; e = peek()) {
        readString();
        skip(depth + 1);
      }
      ++p_;
      return;
    }
    case -1:
      fail("Unexpected end of text");
    default:
      fail(std::string("Invalid char '") + char(c) + "'");
  }
}
