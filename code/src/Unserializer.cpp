#include "Unserializer.h"

#include <cstring>

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Long enough for any integer token: "i", "-", ten digits and the next letter.
constexpr size_t INT_TOKEN_SPAN = 16;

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

void Unserializer::readByteElements(std::string& out) {
  expect('a');
  // Bytes are written straight into `out`, grown in large steps and cut to size at
  // the end: this loop reads most of a pack.
  size_t size = out.size();
  if (out.size() < size + 4096) out.resize(size + 4096);
  for (;;) {
    if (size_t(end_ - p_) < INT_TOKEN_SPAN) fill(INT_TOKEN_SPAN);
    const char* p = p_;
    const char* safeEnd = end_ - std::min<size_t>(size_t(end_ - p_), INT_TOKEN_SPAN);
    char* dst = out.data() + size;
    char* dstEnd = out.data() + out.size();
    // While a whole integer token surely fits in the window, no bounds checks.
    while (p < safeEnd && dst < dstEnd) {
      const char* token = p;
      if (*p == 'z') {
        *dst++ = 0;
        ++p;
        continue;
      }
      if (*p != 'i') break;
      ++p;
      bool negative = *p == '-';
      p += negative;
      const char* first = p;
      int64_t value = 0;
      while (isDigit(*p) && p - first < 11) value = value * 10 + (*p++ - '0');
      if (p == first || p - first > 10 || value > int64_t(INT32_MAX) + negative) {
        p = token;  // reread below to report it
        break;
      }
      *dst++ = char(negative ? -value : value);
    }
    size = size_t(dst - out.data());
    p_ = p;
    if (dst == dstEnd) {
      out.resize(std::max(out.size() * 2, size + 65536));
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
      if (size == out.size()) out.resize(size * 2);
      out[size++] = char(readInt());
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
    if (size == out.size()) out.resize(size * 2);
    out[size++] = char(readInt());
  }
}

void Unserializer::readFields(SerialValue& into, char endToken, int depth) {
  for (;;) {
    int c = peek();
    if (c == endToken) {
      ++p_;
      return;
    }
    std::string key = readString();
    into.set(key, readValue(depth + 1));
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
