/*
 * encrypt() pads the text with zero bytes to whole four-byte words and packs them big-endian. It
 * enciphers them in place with btea() under the MD5-derived key, then writes each word in
 * hexadecimal without leading zeros, joined by dashes. decrypt() splits on dashes, parses each
 * word, deciphers with a negative count and unpacks four bytes per word. u() and s() switch
 * between the signed storage and unsigned arithmetic, where sums and shifts wrap modulo 2^32.
 */
#include "Tea.h"

#include <md5.h>

#include <stdexcept>

namespace {

uint32_t u(int32_t w) { return static_cast<uint32_t>(w); }
int32_t s(uint32_t w) { return static_cast<int32_t>(w); }

// Reads the leading hexadecimal digits of `part`; none gives 0. Longer runs keep
// their low 32 bits.
uint32_t hexWord(const std::string& part) {
  uint32_t word = 0;
  for (char c : part) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else break;
    word = (word << 4) | static_cast<uint32_t>(digit);
  }
  return word;
}

std::string hexText(uint32_t word) {
  static const char digits[] = "0123456789ABCDEF";
  if (word == 0) return "0";
  std::string text;
  // Digits are prepended from the low end, so 0x1F gives "1F" and no leading zeros appear.
  for (; word != 0; word >>= 4) text.insert(text.begin(), digits[word & 15]);
  return text;
}

}  // namespace

// Shifting the unsigned bits brings in zeros from the left, unlike >> on a negative int32_t. The
// mask keeps shifts of 32 or more defined.
int32_t Tea::rs(int32_t a, int shift) { return s(u(a) >> (static_cast<unsigned>(shift) & 31u)); }

std::array<int32_t, 4> Tea::workingKey(const std::string& key) {
  uint8_t digest[MD5_DIGEST_LENGTH];
  MD5_CTX context;
  MD5Init(&context);
  MD5Update(&context, reinterpret_cast<const uint8_t*>(key.data()), key.size());
  MD5Final(digest, &context);
  std::array<int32_t, 4> k{};
  for (int i = 0; i < 4; ++i)
    k[i] = s(uint32_t(digest[4 * i]) << 24 | uint32_t(digest[4 * i + 1]) << 16 |
             uint32_t(digest[4 * i + 2]) << 8 | uint32_t(digest[4 * i + 3]));
  return k;
}

void Tea::btea(std::vector<int32_t>& v, int n, const std::array<int32_t, 4>& k) {
  // The value is widened before negating, so n of INT_MIN does not overflow.
  const int64_t count = n < 0 ? -int64_t(n) : int64_t(n);
  if (count <= 1) return;
  if (count > static_cast<int64_t>(v.size())) throw std::out_of_range("btea: more words than given");
  const size_t len = static_cast<size_t>(count);
  const uint32_t delta = u(DELTA);
  // Example: two words get 6 + 26 = 32 rounds, and fifty-three or more words get 6.
  const uint32_t cycles = 6 + 52 / static_cast<uint32_t>(len);
  auto word = [&](size_t i) -> uint32_t { return u(v[i]); };
  auto mix = [&](uint32_t y, uint32_t z, uint32_t sum, size_t p, uint32_t e) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (u(k[(p & 3) ^ e]) ^ z));
  };
  if (n > 1) {
    uint32_t sum = 0;
    uint32_t z = word(len - 1);
    for (uint32_t round = 0; round < cycles; ++round) {
      sum += delta;
      const uint32_t e = (sum >> 2) & 3;
      for (size_t p = 0; p < len; ++p) {
        // The last word's neighbour wraps to word 0, and z carries the word just written.
        const uint32_t y = word((p + 1) % len);
        z = word(p) + mix(y, z, sum, p, e);
        v[p] = s(z);
      }
    }
  } else {
    // Deciphering starts from the final sum and walks the words backwards, undoing each round in
    // reverse.
    uint32_t sum = cycles * delta;
    uint32_t y = word(0);
    for (uint32_t round = 0; round < cycles; ++round) {
      const uint32_t e = (sum >> 2) & 3;
      for (size_t p = len; p-- > 0;) {
        const uint32_t z = word((p + len - 1) % len);
        y = word(p) - mix(y, z, sum, p, e);
        v[p] = s(y);
      }
      sum -= delta;
    }
  }
}

std::string Tea::encrypt(const std::string& plain, const std::string& key) {
  if (plain.empty()) return "";
  std::string text = plain;
  while (text.size() % 4 != 0) text.push_back('\0');
  std::vector<int32_t> words(text.size() / 4);
  for (size_t i = 0; i < words.size(); ++i) {
    uint32_t w = 0;
    // Big-endian: the text's first byte lands in the word's top eight bits.
    for (size_t j = 0; j < 4; ++j) w = (w << 8) | static_cast<unsigned char>(text[4 * i + j]);
    words[i] = s(w);
  }
  btea(words, static_cast<int>(words.size()), workingKey(key));
  std::string out;
  out.reserve(words.size() * 9);
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out.push_back('-');
    out += hexText(u(words[i]));
  }
  return out;
}

std::string Tea::decrypt(const std::string& cipher, const std::string& key) {
  std::vector<int32_t> words;
  size_t start = 0;
  while (true) {
    const size_t dash = cipher.find('-', start);
    // When no dash is left, dash - start stays huge and substr takes the rest. An empty cipher
    // therefore yields one zero word and four zero bytes.
    words.push_back(s(hexWord(cipher.substr(start, dash - start))));
    if (dash == std::string::npos) break;
    start = dash + 1;
  }
  btea(words, -static_cast<int>(words.size()), workingKey(key));
  std::string out;
  out.reserve(words.size() * 4);
  for (int32_t word : words)
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((u(word) >> shift) & 0xFF));
  return out;
}
