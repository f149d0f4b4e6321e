#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Serializer.h"

class ByteScratch;

// Text that does not read as the generic serialisation.
class SerialError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Reads the generic text serialisation written by Serializer, either from text in
// memory or from a source that hands out the text piece by piece (an inflating
// zlib stream), so a large text never has to be held whole. Besides whole values
// it offers token-level reads for readers that know the layout they expect. Any
// text that is not a well-formed value throws SerialError: unknown tokens, lengths
// or references out of range, integers beyond 32 bits, nesting deeper than
// MAX_DEPTH, or text ending early.
class Unserializer {
public:
  // Writes up to `capacity` more characters of the text to `dst` and says how many;
  // 0 means the text has ended.
  using Source = std::function<size_t(char* dst, size_t capacity)>;

  static constexpr int MAX_DEPTH = 200;
  // The most nulls that "u" runs may add to the values of one reader.
  static constexpr size_t MAX_NULL_RUN_TOTAL = size_t(1) << 20;

  explicit Unserializer(std::string_view text);
  explicit Unserializer(Source source, size_t windowSize = size_t(1) << 18);

  // The first value of `text`; what follows it is not examined.
  static SerialValue run(std::string_view text);
  // Decodes an encoded string: "%" and two hexadecimal digits (either case) is one
  // byte, "+" a space.
  static std::string urlDecode(std::string_view encoded);

  SerialValue unserialize();

  // The letter of the next token without taking it, or -1 at the end of the text.
  int peek() {
    if (p_ == end_ && !fill(1)) return -1;
    return static_cast<unsigned char>(*p_);
  }
  // Takes the next token letter, which must be `token`.
  void expect(char token);
  // A string token or a reference to an earlier string.
  std::string readString();
  // An integer token ("z" or "i").
  int32_t readInt();
  // An array of integer tokens; appends the low eight bits of each to `out`.
  void readByteElements(std::string& out);
  // The same into a scratch buffer, whose growing copies nothing.
  void readByteElements(ByteScratch& out);
  // Reads past one value of any kind.
  void skipValue();
  // Position of the next character in the whole text.
  size_t position() const { return offset_ + size_t(p_ - begin_); }

private:
  bool fill(size_t n);
  [[noreturn]] void fail(const std::string& what) const;
  int32_t readDigits(bool allowSign);
  void readRaw(size_t length, std::string& out);
  template <class Buffer>
  void readBytesInto(Buffer& out);
  SerialValue readValue(int depth);
  void skip(int depth);
  void readFields(SerialValue& into, char endToken, int depth);

  const char* begin_ = nullptr;
  const char* p_ = nullptr;
  const char* end_ = nullptr;
  size_t offset_ = 0;
  Source source_;
  bool sourceDone_ = true;
  std::vector<char> window_;
  std::vector<std::string> cache_;
  size_t nullRunTotal_ = 0;
};
