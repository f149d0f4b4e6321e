#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Outside text (a saved value, a name or line read from a file) as it may stand
// in a message: at most about a line of it, with the number of bytes left out,
// and control bytes and bytes that are not UTF-8 escaped (\n, \x1B), so that a
// damaged or hostile file can neither flood the log nor drive the terminal.
class Quote {
public:
  static constexpr size_t LIMIT = 120;
  static std::string of(std::string_view text, size_t limit = LIMIT);
  // The same for a path, whose end (the file's name) tells most: a long one keeps
  // its start and its end, and says how many bytes of the middle were left out.
  static std::string path(std::string_view text, size_t limit = LIMIT);
};

}  // namespace platform
