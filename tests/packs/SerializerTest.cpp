// The generic serialisation: the tokens written, reading them back, streamed
// reading across piece boundaries, and the faults a reader must reject.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

#include "Serializer.h"
#include "Unserializer.h"

namespace {

using V = SerialValue;

V tableOf(std::vector<std::pair<std::string, V>> entries) {
  V t = V::table();
  for (auto& [k, v] : entries) t.set(k, v);
  return t;
}

TEST(SerializerTest, WritesTheTokens) {
  V instance = V::instance("p.C");
  instance.set("x", V::of(int32_t(-12)));
  instance.set("p.C", V::of(true));
  struct Case {
    V value;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{
           {V::null(), "n"},
           {V::of(false), "f"},
           {V::of(int32_t(0)), "z"},
           {V::of(int32_t(INT32_MIN)), "i-2147483648"},
           {V::of(std::string("a b-_.~\"\n")), "y17:a%20b-_.%7E%22%0A"},
           {V::of(std::string("\xC3\xA9")), "y6:%C3%A9"},
           {V::array({V::of(int32_t(1)), V::null(), V::null(), V::null(), V::of(int32_t(2)), V::null()}),
            "ai1u3i2nh"},
           {tableOf({{"k", V::of(std::string("k"))}, {"j", V::of(std::string("k"))}}), "by1:kR0y1:jR0h"},
           {instance, "cy3:p.Cy1:xi-12R0tg"},
       }) {
    EXPECT_EQ(Serializer::run(c.value), c.text);
    EXPECT_EQ(Unserializer::run(c.text), c.value) << c.text;
  }
}

TEST(SerializerTest, ReadsWhatOtherWritersMayProduce) {
  // "+" for a space, lower-case escapes, and text after the first value ignored (the
  // save file's cipher pads it with zero bytes).
  EXPECT_EQ(Unserializer::run("y12:a+b%c3%a9%2F"), V::of(std::string("a b\xC3\xA9/")));
  EXPECT_EQ(Unserializer::run(std::string("y6:%7B%7D\0\0\0", 12)), V::of(std::string("{}")));
  // A table key given again replaces the earlier value.
  EXPECT_EQ(Unserializer::run("by1:ai1R0i2h"), tableOf({{"a", V::of(int32_t(2))}}));
}

TEST(SerializerTest, ReadsATableOfManyKeysInLinearTime) {
  // A save file is the player's to edit: half a million keys once took minutes.
  constexpr int COUNT = 500000;
  std::string text = "b";
  for (int i = 0; i < COUNT; ++i) {
    const std::string key = "key" + std::to_string(i);
    text += "y" + std::to_string(key.size()) + ":" + key + "i" + std::to_string(i + 1);
  }
  text += "R0zh";
  const V table = Unserializer::run(text);
  ASSERT_EQ(table.keys.size(), size_t(COUNT));
  EXPECT_EQ(table.items.front(), V::of(int32_t(0))) << "the repeated first key keeps its place, with the later value";
  EXPECT_EQ(table.keys.back(), "key" + std::to_string(COUNT - 1));
  EXPECT_EQ(table.items.back(), V::of(int32_t(COUNT)));
}

TEST(SerializerTest, RejectsDamagedText) {
  for (const std::string& text : std::vector<std::string>{
           "", "y5:ab", "y-1:", "y99999999999:", "y3:%4", "y3:%zz", "R0", "ay1:aR1h", "q", "i", "i-",
           "i2147483648", "i-2147483649", "i00000000001", "a", "ai1", "bi1i2h", "by1:a", "cnh",
           "cy1:Cy1:xi1", "au2000000h", "au9999999999h", std::string(5000, 'a'),
       }) {
    EXPECT_THROW(Unserializer::run(text), SerialError) << "'" << text.substr(0, 40) << "'";
  }
  EXPECT_EQ(Unserializer::run("i-2147483648"), V::of(int32_t(INT32_MIN)));
}

TEST(SerializerTest, StreamedReadingMatchesReadingInMemory) {
  std::mt19937 rng(7);
  std::string bytes(5000, '\0');
  for (auto& b : bytes) b = char(rng() % 256);
  // Mostly zeros and small values as in real images, with every token length.
  for (size_t i = 0; i < bytes.size(); i += 3) bytes[i] = 0;
  Serializer s;
  s.beginTable();
  s.serializeString("media/x.png");
  s.serializeByteElements(bytes);
  s.serializeString("media/x.png");
  s.serializeString("t%xt \xE2\x82\xAC");
  s.endTable();
  const std::string text = s.take();

  for (size_t piece : {1, 3, 7, 64, 1000}) {
    size_t at = 0;
    Unserializer reader(
        [&](char* dst, size_t cap) {
          size_t n = std::min({cap, piece, text.size() - at});
          std::copy_n(text.data() + at, n, dst);
          at += n;
          return n;
        },
        64);
    reader.expect('b');
    EXPECT_EQ(reader.readString(), "media/x.png");
    std::string out;
    reader.readByteElements(out);
    EXPECT_EQ(out, bytes) << "pieces of " << piece;
    EXPECT_EQ(reader.readString(), "media/x.png");
    EXPECT_EQ(reader.readString(), "t%xt \xE2\x82\xAC");
    reader.expect('h');
    EXPECT_EQ(reader.peek(), -1);
  }
}

TEST(SerializerTest, ByteElementsKeepTheLowEightBits) {
  struct Case {
    std::string text;
    std::string bytes;
  };
  for (const Case& c : std::vector<Case>{
           {"ah", ""},
           {"azi1i255h", std::string("\0\1\xFF", 3)},
           {"ai256i300i-1i-2147483648h", std::string("\0\x2C\xFF\0", 4)},
       }) {
    Unserializer reader(c.text);
    std::string out;
    reader.readByteElements(out);
    EXPECT_EQ(out, c.bytes) << c.text;
  }
  for (const std::string text : {"ainh", "ai1u2h", "ay1:ah", "ai1", "ai", "ai99999999999h", "i1"}) {
    Unserializer reader(text);
    std::string out;
    EXPECT_THROW(reader.readByteElements(out), SerialError) << text;
  }
}

// Long arrays take the fast path of the whole-text reader, which decodes tokens four
// at a time; read through a 64-character window they take the careful one. Both must
// give the same bytes, and refuse the same faults wherever they fall.
TEST(SerializerTest, ByteElementsReadAlikeFastAndCareful) {
  std::mt19937 rng(9);
  auto readBoth = [](const std::string& text) {
    std::optional<std::string> whole, streamed;
    try {
      Unserializer reader(text);
      whole.emplace();
      reader.readByteElements(*whole);
    } catch (const SerialError&) {
      whole.reset();
    }
    size_t at = 0;
    Unserializer reader(
        [&](char* dst, size_t cap) {
          size_t n = std::min({cap, size_t(5), text.size() - at});
          std::copy_n(text.data() + at, n, dst);
          at += n;
          return n;
        },
        64);
    try {
      streamed.emplace();
      reader.readByteElements(*streamed);
    } catch (const SerialError&) {
      streamed.reset();
    }
    return std::make_pair(whole, streamed);
  };
  for (int round = 0; round < 200; ++round) {
    std::string text = "a", bytes;
    std::vector<size_t> tokenAt;
    for (int n = int(rng() % 300); n > 0; --n) {
      tokenAt.push_back(text.size());
      int64_t value;
      switch (rng() % 10) {
        case 0: value = 0; break;
        case 1: value = int64_t(rng() % 2000000000) - 1000000000; break;  // long, or negative
        default: value = rng() % 1000;
      }
      text += value == 0 && rng() % 2 ? "z" : "i" + std::to_string(value);
      bytes += char(value);
    }
    text += "h";
    EXPECT_EQ(readBoth(text), std::make_pair(std::optional(bytes), std::optional(bytes))) << text;
    if (tokenAt.empty()) continue;
    // One token replaced by a faulty one: both refuse the array.
    const size_t at = tokenAt[rng() % tokenAt.size()];
    const char* const faults[] = {"x", "ii", "n", "u2", "i12345678901", "i-", "z5", "y1:a", "i2147483648"};
    std::string faulty = text;
    faulty.insert(at, faults[rng() % std::size(faults)]);
    EXPECT_EQ(readBoth(faulty), std::make_pair(std::optional<std::string>(), std::optional<std::string>())) << faulty;
    // Cut short anywhere: both refuse it.
    EXPECT_EQ(readBoth(text.substr(0, at)), std::make_pair(std::optional<std::string>(), std::optional<std::string>()));
  }
}

}  // namespace
