/*
 * Turns an InputLog into its text form and back, and writes or reads that text as a file. Both
 * text() and parse() go through the KINDS table, which pairs each entry kind with its word and the
 * count of numbers after it, so the two directions stay in step. parse() reads the header, then
 * "seed", "size", "at" and "frames" lines, keeps inputs in frame order and throws
 * std::runtime_error naming the line number and text. save() and load() only add the file streams.
 */
#include "InputLog.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace {

const char* const HEADER = "orvanel input log 1";

struct KindName {
  InputLog::Kind kind;
  const char* name;
  int values;  // numbers after the name
};
// Each name must be unique, since parse() finds a kind by its word and text() writes that same
// word.
const KindName KINDS[] = {
    {InputLog::Kind::KeyDown, "key-down", 1}, {InputLog::Kind::KeyUp, "key-up", 1},
    {InputLog::Kind::ButtonDown, "button-down", 1}, {InputLog::Kind::ButtonUp, "button-up", 1},
    {InputLog::Kind::Stick, "stick", 2}, {InputLog::Kind::Quit, "quit", 0},
    {InputLog::Kind::Rate, "rate", 1}, {InputLog::Kind::Restart, "restart", 1},
};

// Shortest text that reads back to the same double.
std::string number(double v) {
  char buf[32];
  // Without a precision, std::to_chars writes the shortest form that reads back exactly, so 0.95
  // comes out as "0.95"; 32 chars hold any double.
  auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  return std::string(buf, end);
}

}  // namespace

std::string InputLog::text() const {
  std::ostringstream out;
  out << HEADER << "\nseed " << seed << "\nsize " << width << ' ' << height << '\n';
  for (const Entry& e : entries) {
    for (const KindName& k : KINDS) {
      // An entry whose kind is missing from KINDS would be written as nothing at all.
      if (k.kind != e.kind) continue;
      out << "at " << e.frame << ' ' << k.name;
      // A restart's one number is the 64-bit seed, written from `seed` rather than through the
      // double `x`, so a large seed keeps every digit.
      if (e.kind == Kind::Restart) out << ' ' << e.seed;
      else if (k.values >= 1) out << ' ' << number(e.x);
      if (k.values == 2) out << ' ' << number(e.y);
      out << '\n';
    }
  }
  out << "frames " << frames << '\n';
  return out.str();
}

InputLog InputLog::parse(const std::string& text) {
  InputLog log;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  // The lambda captures `number` and `line` by reference, so the message shows the line being
  // read; it returns the error so each check reads `throw fail(...)`.
  auto fail = [&](const std::string& why) -> std::runtime_error {
    return std::runtime_error("input log line " + std::to_string(number) + ": " + why + " (" + line + ")");
  };
  // Once the "frames" line is read, only blank lines may follow it.
  bool ended = false;
  int lastFrame = 0;
  while (std::getline(in, line)) {
    ++number;
    if (number == 1) {
      if (line != HEADER) throw fail("not an input log of this version");
      continue;
    }
    if (line.empty()) continue;
    if (ended) throw fail("text after the frame count");
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "seed") {
      words >> log.seed;
    } else if (word == "size") {
      words >> log.width >> log.height;
      // A failed read is left for the "wrong numbers" check below rather than reported here.
      if (words && (log.width <= 0 || log.height <= 0)) throw fail("a size must be positive");
    } else if (word == "frames") {
      words >> log.frames;
      // For example, "at 40 key-down 38" followed by "frames 30" is refused.
      if (words && log.frames < lastFrame) throw fail("fewer frames than the last input's");
      ended = true;
    } else if (word == "at") {
      Entry e;
      std::string name;
      words >> e.frame >> name;
      // Equal frames are allowed: a key-down and its key-up both stand at frame 40.
      if (words && (e.frame < lastFrame)) throw fail("inputs out of frame order");
      const KindName* kind = nullptr;
      for (const KindName& k : KINDS)
        if (name == k.name) kind = &k;
      if (!kind) throw fail("unknown input");
      e.kind = kind->kind;
      if (e.kind == Kind::Restart) words >> e.seed;
      else if (kind->values >= 1) words >> e.x;
      if (kind->values == 2) words >> e.y;
      // Written as !(x > 0), so a NaN rate is refused as well as zero or a negative rate.
      if (e.kind == Kind::Rate && words && !(e.x > 0)) throw fail("a frame rate must be positive");
      lastFrame = e.frame;
      log.entries.push_back(e);
    } else {
      throw fail("unknown line");
    }
    std::string rest;
    // Catches a number that could not be read ("stick 0.95" with no y) and any word left over ("at
    // 40 key-down 38 39").
    if (!words || (words >> rest)) throw fail("wrong numbers");
  }
  // Only an empty text has no lines; a header with nothing after it fails below as cut short.
  if (number == 0) throw std::runtime_error("input log: empty");
  if (!ended) throw std::runtime_error("input log: cut short, no frame count at the end");
  return log;
}

void InputLog::save(const std::string& path) const {
  std::ofstream out(path, std::ios::binary);
  out << text();
  // Checked after writing, so it catches a file that failed to open as well as a failed write.
  if (!out) throw std::runtime_error("cannot write " + path);
}

InputLog InputLog::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return parse(text.str());
}

}  // namespace testing_support
