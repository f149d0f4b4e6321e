#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The save file's cipher: XXTEA (the corrected Block TEA) over big-endian words,
// framed as upper-case hexadecimal words joined by "-". The working key is the MD5
// digest of the key string, taken as four big-endian words, so any key string serves.
// Texts of at most four bytes make one word, which XXTEA leaves as it is. Decrypting
// keeps the zero bytes that padded the text to whole words.
class Tea {
public:
  static constexpr int32_t DELTA = static_cast<int32_t>(0x9E3779B9u);

  static std::string encrypt(const std::string& plain, const std::string& key);
  static std::string decrypt(const std::string& cipher, const std::string& key);

  // Enciphers (n > 1) or deciphers (n < -1) the first |n| words of `v` in place;
  // any other n leaves them alone. |n| beyond the size of `v` is refused.
  static void btea(std::vector<int32_t>& v, int n, const std::array<int32_t, 4>& k);
  // Logical right shift by `shift` modulo 32.
  static int32_t rs(int32_t a, int shift);

  // The four key words: the MD5 digest of `key` read as big-endian words.
  static std::array<int32_t, 4> workingKey(const std::string& key);
};
