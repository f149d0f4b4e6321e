#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// An error the game throws as a plain message text ("unknown chapter",
// "Resource ... is unknown", ...). what() is exactly that text. It keeps the call
// stack of the place that threw it, which is what a report of it must show, and the
// file it came from when a reader knows it (the text itself stays as written).
class GameError : public std::runtime_error {
public:
  explicit GameError(const std::string& message);

  // For every frame where the error was thrown: a line break, "Called from " and
  // the frame's description.
  std::string stackText() const;
  // The file the error came from; empty when unknown.
  const std::string& file() const { return file_; }
  // Names the file the error came from. Readers name it on the way out, so the
  // outermost, which knows the fullest name, has the last word.
  GameError& from(const std::string& file);
  // A line for the player on what to do about it; empty when there is none.
  const std::string& advice() const { return advice_; }
  GameError& advise(const std::string& advice);

private:
  std::vector<const void*> frames_;
  std::string file_;
  std::string advice_;
};
