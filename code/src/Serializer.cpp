/*
 * Builds `SerialValue` trees and writes them as the letter-token text that `Serializer.h`
 * describes. A `Serializer` appends to `buf_` and numbers each new string in `cache_` by order of
 * first appearance, counting keys and class names as well as values. `run` writes one value with a
 * fresh `Serializer`, so its reference numbers start at 0.
 */
#include "Serializer.h"

#include <charconv>

SerialValue SerialValue::of(bool b) {
  SerialValue v;
  v.kind = Kind::Bool;
  v.boolean = b;
  return v;
}

SerialValue SerialValue::of(int32_t i) {
  SerialValue v;
  v.kind = Kind::Int;
  v.integer = i;
  return v;
}

SerialValue SerialValue::of(std::string s) {
  SerialValue v;
  v.kind = Kind::String;
  v.text = std::move(s);
  return v;
}

SerialValue SerialValue::array(std::vector<SerialValue> elements) {
  SerialValue v;
  v.kind = Kind::Array;
  v.items = std::move(elements);
  return v;
}

SerialValue SerialValue::table() {
  SerialValue v;
  v.kind = Kind::Table;
  return v;
}

SerialValue SerialValue::instance(std::string className) {
  SerialValue v;
  v.kind = Kind::Instance;
  v.text = std::move(className);
  return v;
}

// Keys and items stay parallel by index: a known key is replaced in place and keeps its position,
// and a new key goes to the end, so output follows insertion order.
void SerialValue::set(const std::string& key, SerialValue value) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == key) {
      items[i] = std::move(value);
      return;
    }
  }
  keys.push_back(key);
  items.push_back(std::move(value));
}

// Linear scan that returns the first match; the pointer is valid only until `items` next grows.
const SerialValue* SerialValue::find(const std::string& key) const {
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key) return &items[i];
  return nullptr;
}

std::string Serializer::run(const SerialValue& value) {
  Serializer s;
  s.serialize(value);
  return s.take();
}

// Worked example: "a b" gives "a%20b", since the space is byte 0x20 (high nibble 2, low nibble 0).
std::string Serializer::urlEncode(std::string_view bytes) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.') {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

void Serializer::serialize(const SerialValue& value) {
  switch (value.kind) {
    case SerialValue::Kind::Null:
      serializeNull();
      break;
    case SerialValue::Kind::Bool:
      serializeBool(value.boolean);
      break;
    case SerialValue::Kind::Int:
      serializeInt(value.integer);
      break;
    case SerialValue::Kind::String:
      serializeString(value.text);
      break;
    case SerialValue::Kind::Array: {
      beginArray();
      // Nulls are counted and written only when a non-null value or the array's end follows; for
      // example [1, null, null, null] becomes "ai1u3h", and a single null stays "n".
      size_t nulls = 0;
      auto flushNulls = [&] {
        if (nulls == 1) buf_ += 'n';
        else if (nulls > 1) buf_ += 'u' + std::to_string(nulls);
        nulls = 0;
      };
      for (const auto& item : value.items) {
        if (item.kind == SerialValue::Kind::Null) {
          ++nulls;
          continue;
        }
        flushNulls();
        serialize(item);
      }
      flushNulls();
      endArray();
      break;
    }
    case SerialValue::Kind::Table:
      beginTable();
      // Keys go through `serializeString`, so a key repeated across tables becomes a reference.
      for (size_t i = 0; i < value.keys.size(); ++i) {
        serializeString(value.keys[i]);
        serialize(value.items[i]);
      }
      endTable();
      break;
    case SerialValue::Kind::Instance:
      beginInstance(value.text);
      for (size_t i = 0; i < value.keys.size(); ++i) {
        serializeString(value.keys[i]);
        serialize(value.items[i]);
      }
      endInstance();
      break;
  }
}

void Serializer::serializeString(std::string_view s) {
  // The new index is the map's size before insertion: the first string gets 0, and a repeat of it
  // writes "R0".
  auto [it, inserted] = cache_.try_emplace(std::string(s), int(cache_.size()));
  if (!inserted) {
    buf_ += 'R';
    buf_ += std::to_string(it->second);
    return;
  }
  std::string encoded = urlEncode(s);
  buf_ += 'y';
  // The length is that of the encoded text, so "a b" is written "y5:a%20b".
  buf_ += std::to_string(encoded.size());
  buf_ += ':';
  buf_ += encoded;
}

void Serializer::serializeInt(int32_t i) {
  if (i == 0) {
    buf_ += 'z';
    return;
  }
  // Sixteen characters hold any int32, since "-2147483648" needs eleven; for example, -5 becomes
  // "i-5".
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, i).ptr;
  buf_ += 'i';
  buf_.append(digits, end);
}

void Serializer::serializeBool(bool b) { buf_ += b ? 't' : 'f'; }

void Serializer::serializeNull() { buf_ += 'n'; }

void Serializer::serializeByteElements(std::string_view bytes) {
  // Precomputed token of every byte value: this is most of a pack's text.
  static const auto tokens = [] {
    std::vector<std::string> t(256);
    t[0] = "z";
    for (int v = 1; v < 256; ++v) t[v] = "i" + std::to_string(v);
    return t;
  }();
  // At most four characters per byte ("i255"), plus the 'a' and 'h' around them.
  buf_.reserve(buf_.size() + bytes.size() * 4 + 2);
  beginArray();
  for (unsigned char c : bytes) buf_ += tokens[c];
  endArray();
}

void Serializer::beginInstance(std::string_view className) {
  buf_ += 'c';
  // The class name also passes through the string cache, so repeated class names become
  // references.
  serializeString(className);
}
