#pragma once

#include <stdexcept>
#include <string>

// An error the game throws as a plain message text ("unknown chapter",
// "Resource ... is unknown", ...). what() is exactly that text.
class GameError : public std::runtime_error {
public:
  explicit GameError(const std::string& message) : std::runtime_error(message) {}
};
