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

// The characters the fast byte-array path may look at from its position: a block
// of 16, and up to four more for a token starting at the block's last character.
// Also longer than any integer token ("i", "-", ten digits and the next letter).
constexpr size_t INT_TOKEN_SPAN = 24;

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
    if (size_t(end_ - p_) < INT_TOKEN_SPAN) fill(INT_TOKEN_SPAN);
    const char* p = p_;
    const char* safeEnd = end_ - std::min<size_t>(size_t(end_ - p_), INT_TOKEN_SPAN);
    char* dst = out.data() + size;
    char* dstEnd = out.data() + out.size();
    // While a whole integer token surely fits in the window, no bounds checks. The
    // common tokens, "z" and "i" with one to three digits, are decoded in blocks
    // without branching on their length; anything else is left to the careful path.
    while (p < safeEnd && dst < dstEnd) {
#ifdef __SSE2__
      // The letters of a 16-character block mark where tokens start; every token
      // followed by another letter in the block is complete.
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i fromZero = _mm_sub_epi8(block, _mm_set1_epi8('0'));
      const __m128i digitLanes = _mm_cmpeq_epi8(_mm_min_epu8(fromZero, _mm_set1_epi8(9)), fromZero);
      unsigned starts = ~unsigned(_mm_movemask_epi8(digitLanes)) & 0xFFFFu;
      unsigned start = 0;
      bool careful = (starts & 1u) == 0;
      while (!careful && dst < dstEnd) {
        const unsigned rest = starts & (starts - 1);
        if (!rest) break;
        const unsigned next = unsigned(std::countr_zero(rest));
        const unsigned digits = next - start - 1;
        if (p[start] == 'i' && digits - 1 <= 2) {
          uint32_t word;
          std::memcpy(&word, p + start + 1, sizeof word);
          const uint32_t aligned = (word ^ 0x30303030u) << (8 * (3 - digits));
          *dst++ = char((aligned & 0xFF) * 100 + ((aligned >> 8) & 0xFF) * 10 + ((aligned >> 16) & 0xFF));
        } else if (p[start] == 'z' && digits == 0) {
          *dst++ = 0;
        } else {
          careful = true;
          break;
        }
        starts = rest;
        start = next;
      }
      p += start;
      // A token as long as the block, or a token of another kind: read it carefully.
      if (careful || start == 0) break;
#else
      if (*p == 'i') {
        uint64_t word;
        std::memcpy(&word, p + 1, sizeof word);
        const uint64_t values = word ^ 0x3030303030303030ull;  // digits become 0..9
        const uint64_t nonDigits =
            ((((values & 0x7F7F7F7F7F7F7F7Full) + 0x7676767676767676ull) | values) &
             0x8080808080808080ull) |
            0x8000000000000000ull;
        const unsigned digits = unsigned(std::countr_zero(nonDigits)) >> 3;
        if (digits - 1 > 2) break;
        const uint64_t aligned = values << (8 * (3 - digits));
        *dst++ = char((aligned & 0xFF) * 100 + ((aligned >> 8) & 0xFF) * 10 + ((aligned >> 16) & 0xFF));
        p += 1 + digits;
      } else if (*p == 'z') {
        *dst++ = 0;
        ++p;
      } else {
        break;
      }
#endif
    }
    size = size_t(dst - out.data());
    p_ = p;
    if (dst == dstEnd) {
      growTo(out, std::max(out.size() * 2, size + 65536));
      continue;
    }
    if (p < safeEnd) {
      // A letter other than an integer token, or a faulty integer: take it slowly.
      if (*p == 'h') {
        ++p_;
        out.resize(size);
        return;
      }
      if (*p != 'i') fail(std::string("Invalid char '") + *p + "' in byte array");
      if (size == out.size()) growTo(out, size * 2 + 4096);
      out.data()[size++] = char(readInt());
      continue;
    }
    // Near the end of the text: one token at a time with checks.
    int c = peek();
    if (c == 'h') {
      ++p_;
      out.resize(size);
      return;
    }
    if (c != 'z' && c != 'i') {
      if (c < 0) fail("Unexpected end of text");
      fail(std::string("Invalid char '") + char(c) + "' in byte array");
    }
    if (size == out.size()) growTo(out, size * 2 + 4096);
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
