#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One value of the generic text serialisation: null, a boolean, a 32-bit integer,
// a string, an array, a string-keyed table or an instance of a named class.
struct SerialValue {
  enum class Kind { Null, Bool, Int, String, Array, Table, Instance };

  Kind kind = Kind::Null;
  bool boolean = false;
  int32_t integer = 0;
  // A string's text, or an instance's class name.
  std::string text;
  // Array elements; the values of a table or of an instance's fields.
  std::vector<SerialValue> items;
  // Table keys or field names, one per element of `items`.
  std::vector<std::string> keys;

  static SerialValue null() { return {}; }
  static SerialValue of(bool b);
  static SerialValue of(int32_t i);
  static SerialValue of(std::string s);
  static SerialValue array(std::vector<SerialValue> elements);
  static SerialValue table();
  static SerialValue instance(std::string className);
  // Sets a table entry or an instance field, replacing one of the same name.
  void set(const std::string& key, SerialValue value);
  // The value of a table entry or instance field, or null when there is none.
  const SerialValue* find(const std::string& key) const;

  bool operator==(const SerialValue& other) const = default;
};

// Writes values in the generic text serialisation, one letter per token: "y" for
// a string (URL-encoded, after its length), "R" for a string seen before, "i"/"z"
// for integers, "t"/"f", "n", "a"..."h" for arrays with "u" for runs of nulls,
// "b"..."h" for tables and "c"..."g" for instances. Every string after its first
// appearance is written as a reference to it.
class Serializer {
public:
  // The text of one value.
  static std::string run(const SerialValue& value);
  // A string's encoded text: letters, digits, "-", "_" and "." as they are, every
  // other byte as "%" and two upper-case hexadecimal digits.
  static std::string urlEncode(std::string_view bytes);

  void serialize(const SerialValue& value);
  void serializeString(std::string_view s);
  void serializeInt(int32_t i);
  void serializeBool(bool b);
  void serializeNull();
  // Writes an array of integers 0 to 255, one per byte.
  void serializeByteElements(std::string_view bytes);
  void beginTable() { buf_ += 'b'; }
  void endTable() { buf_ += 'h'; }
  void beginInstance(std::string_view className);
  void endInstance() { buf_ += 'g'; }
  void beginArray() { buf_ += 'a'; }
  void endArray() { buf_ += 'h'; }

  const std::string& toString() const { return buf_; }
  std::string take() { return std::move(buf_); }

private:
  std::string buf_;
  std::unordered_map<std::string, int> cache_;
};
