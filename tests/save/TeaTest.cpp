// The save cipher: the block routine against published vectors, the key derivation,
// and the hexadecimal framing with its padding.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Tea.h"

namespace {

std::vector<int32_t> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<int32_t> out;
  std::string word;
  while (in >> word) out.push_back(static_cast<int32_t>(std::stoul(word, nullptr, 16)));
  return out;
}

// Published word-level vectors of the block routine: A0 to A11 from
// ElectronicsClubAltona/libgim (test/crypto/xxtea.cpp, credited there to "TeaCrypt" by
// Logan J. Drews), B0 to B15 from rmuch/xxtea (block_test.go).
TEST(TeaTest, BteaMatchesPublishedVectors) {
  std::ifstream file(ORVANEL_SOURCE_DIR "/tests/save/data/xxtea-vectors.tsv");
  ASSERT_TRUE(file) << "missing vectors";
  std::string line;
  std::getline(file, line);  // header
  int rows = 0;
  while (std::getline(file, line)) {
    if (line.empty()) continue;
    std::istringstream row(line);
    std::string id, keyText, nText, plainText, cipherText;
    std::getline(row, id, '\t');
    std::getline(row, keyText, '\t');
    std::getline(row, nText, '\t');
    std::getline(row, plainText, '\t');
    std::getline(row, cipherText, '\t');
    const auto keyWords = words(keyText);
    ASSERT_EQ(keyWords.size(), 4u) << id;
    const std::array<int32_t, 4> key{keyWords[0], keyWords[1], keyWords[2], keyWords[3]};
    const int n = std::stoi(nText);
    auto v = words(plainText);
    Tea::btea(v, n, key);
    EXPECT_EQ(v, words(cipherText)) << id << " enciphering";
    Tea::btea(v, -n, key);
    EXPECT_EQ(v, words(plainText)) << id << " deciphering";
    ++rows;
  }
  EXPECT_GT(rows, 0);
}

TEST(TeaTest, WorkingKeyIsTheMd5DigestAsBigEndianWords) {
  // MD5("abc") = 900150983cd24fb0d6963f7d28e17f72
  const auto k = Tea::workingKey("abc");
  EXPECT_EQ(static_cast<uint32_t>(k[0]), 0x90015098u);
  EXPECT_EQ(static_cast<uint32_t>(k[1]), 0x3cd24fb0u);
  EXPECT_EQ(static_cast<uint32_t>(k[2]), 0xd6963f7du);
  EXPECT_EQ(static_cast<uint32_t>(k[3]), 0x28e17f72u);
}

TEST(TeaTest, ShortTextsAreOnlyFramedNotEnciphered) {
  struct Case {
    std::string plain, framed;
  };
  const Case cases[] = {
      {"", ""},
      {"a", "61000000"},
      {"ab", "61620000"},
      {"abc", "61626300"},
      {"abcd", "61626364"},
      {std::string("\0\0\0\x01", 4), "1"},  // no leading zeros
      {std::string(4, '\0'), "0"},
      {"\xff\xfe\xfd\xfc", "FFFEFDFC"},     // top bit set: unsigned, upper case
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Tea::encrypt(c.plain, "key"), c.framed) << c.plain;
    if (c.plain.empty()) continue;
    std::string padded = c.plain;
    padded.resize(4, '\0');
    EXPECT_EQ(Tea::decrypt(c.framed, "key"), padded) << c.framed;
  }
}

TEST(TeaTest, LongerTextsAreEncipheredWordForWord) {
  const std::string key = "0123456789abcdefghijklmnopqrstuv";
  std::string thousand;
  for (int i = 0; i < 1000; ++i) thousand.push_back(static_cast<char>(i * 37 + 11));
  for (const std::string& plain : {std::string("hello"), std::string("12345678"), thousand}) {
    const std::string cipher = Tea::encrypt(plain, key);
    // The framing is that of the enciphered big-endian words.
    std::string padded = plain;
    while (padded.size() % 4) padded.push_back('\0');
    std::vector<int32_t> v;
    for (size_t i = 0; i < padded.size(); i += 4)
      v.push_back(static_cast<int32_t>(uint32_t(uint8_t(padded[i])) << 24 | uint32_t(uint8_t(padded[i + 1])) << 16 |
                                       uint32_t(uint8_t(padded[i + 2])) << 8 | uint32_t(uint8_t(padded[i + 3]))));
    Tea::btea(v, static_cast<int>(v.size()), Tea::workingKey(key));
    std::string expected;
    for (size_t i = 0; i < v.size(); ++i) {
      std::ostringstream hex;
      hex << std::uppercase << std::hex << static_cast<uint32_t>(v[i]);
      expected += (i ? "-" : "") + hex.str();
    }
    EXPECT_EQ(cipher, expected) << plain.size() << " bytes";
    EXPECT_EQ(Tea::decrypt(cipher, key), padded) << plain.size() << " bytes";
    EXPECT_EQ(Tea::encrypt(plain, key), cipher) << "deterministic";
    EXPECT_NE(Tea::decrypt(cipher, "another key"), padded);
  }
}

TEST(TeaTest, DecryptReadsAnyPartsWithoutFailing) {
  // Empty or non-hexadecimal parts are the word 0; short parts are small words; the
  // leading digits of a part count.
  EXPECT_EQ(Tea::decrypt("xyz--0", "any"), Tea::decrypt("0-0-0", "any"));
  EXPECT_EQ(Tea::decrypt("1f-2g", "any"), Tea::decrypt("1F-2", "any"));
  EXPECT_EQ(Tea::decrypt("1", "any"), std::string("\0\0\0\x01", 4));
  EXPECT_EQ(Tea::decrypt("", "any"), std::string(4, '\0'));
  for (const std::string garbage : {"-", "---", "G-H", "ffffffffffff-1", "\x80\xff-zz"})
    EXPECT_EQ(Tea::decrypt(garbage, "k").size() % 4, 0u) << garbage;
}

}  // namespace
