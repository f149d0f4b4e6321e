// The inflated text of a pack, inflated ahead on a second thread or as it is read:
// the same text in reads of any size, and the same failures at the same place.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "PackInflater.h"
#include "Unserializer.h"
#include "nme/quillmere/AssetManager.h"

using nme::quillmere::AssetManager;

namespace {

// Text that compresses unevenly: runs and noise, many pieces long.
std::string makeText(size_t size) {
  std::mt19937 rng(7);
  std::string text;
  while (text.size() < size) {
    if (rng() % 2) {
      text.append(rng() % 5000, char('a' + rng() % 26));
    } else {
      for (size_t n = rng() % 5000; n > 0; --n) text += char(rng());
    }
  }
  text.resize(size);
  return text;
}

// Reads everything in reads of the sizes in `reads`, taken in turn; what failed
// ends the text with "!".
std::string readAll(PackInflater& inflater, const std::vector<size_t>& reads) {
  std::string out;
  std::vector<char> buffer(*std::max_element(reads.begin(), reads.end()));
  try {
    for (size_t i = 0;; ++i) {
      const size_t n = inflater.read(buffer.data(), reads[i % reads.size()]);
      if (n == 0) break;
      out.append(buffer.data(), n);
    }
  } catch (const SerialError&) {
    out += "!";
  }
  return out;
}

TEST(PackInflaterTest, SameTextAheadOrAsRead) {
  const std::string text = makeText(PackInflater::PIECES * PackInflater::PIECE_SIZE * 3 + 12345);
  const std::string compressed = AssetManager::compress(text);
  for (const auto& reads : std::vector<std::vector<size_t>>{{1, 7, 100000}, {PackInflater::PIECE_SIZE}, {262144}}) {
    for (bool ahead : {false, true}) {
      PackInflater inflater(compressed, text.size(), ahead);
      EXPECT_EQ(inflater.inflatesAhead(), ahead);
      EXPECT_EQ(readAll(inflater, reads), text) << "ahead " << ahead << ", first read " << reads[0];
      EXPECT_NO_THROW(inflater.finish());
    }
  }
}

TEST(PackInflaterTest, FailuresComeAfterTheTextBeforeThem) {
  const std::string text = makeText(PackInflater::PIECES * PackInflater::PIECE_SIZE * 2);
  const std::string compressed = AssetManager::compress(text);
  std::string badChecksum = compressed;
  badChecksum.back() = char(badChecksum.back() ^ 1);
  for (bool ahead : {false, true}) {
    // Past the limit by one character, in reads of any size.
    for (size_t read : {size_t(1000), PackInflater::PIECE_SIZE}) {
      PackInflater limited(compressed, text.size() - 1, ahead);
      EXPECT_EQ(readAll(limited, {read}), text.substr(0, text.size() - 1) + "!") << "ahead " << ahead;
    }

    // A wrong checksum is found once the whole text has been handed out.
    PackInflater damaged(badChecksum, text.size(), ahead);
    EXPECT_EQ(readAll(damaged, {PackInflater::PIECE_SIZE}), text + "!") << "ahead " << ahead;
    // And a cut stream after the text it still holds.
    const std::string half = compressed.substr(0, compressed.size() / 2);
    PackInflater cut(half, text.size(), ahead);
    const std::string before = readAll(cut, {777});
    ASSERT_EQ(before.back(), '!');
    EXPECT_EQ(before.substr(0, before.size() - 1), text.substr(0, before.size() - 1)) << "ahead " << ahead;
    EXPECT_GT(before.size(), text.size() / 4) << "ahead " << ahead;

    // A reader that stops early leaves no thread behind, however far ahead it was.
    PackInflater abandoned(compressed, text.size(), ahead);
    char first[10];
    EXPECT_EQ(abandoned.read(first, sizeof first), sizeof first);
  }
}

}  // namespace
