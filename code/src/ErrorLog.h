#pragma once

#include <exception>
#include <string>

// "errors.log" in the folder the game runs from: dated entries of the errors and
// troubles a player would otherwise never see, only ever appended to.
class ErrorLog {
public:
  static std::string path();
  // One entry: the dated header line, the text, its call-stack lines (each
  // beginning with a line break) and a blank line.
  static std::string entry(const std::string& text, const std::string& stack);
  // Appends an entry; false when the file cannot be written, and the entry then goes
  // to standard error.
  static bool append(const std::string& text, const std::string& stack = "");

  // The text a report gives for an error: its own text, followed by the file it
  // came from when that is known, and on a line of its own the advice it carries.
  static std::string describe(const std::exception& error);
  // The call stack to report for an error: where a game error was thrown; for any
  // other error, the caller's.
  static std::string stackOf(const std::exception* error);
};
