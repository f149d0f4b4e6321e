#include "GameError.h"

#include <boost/stacktrace.hpp>

GameError::GameError(const std::string& message) : std::runtime_error(message) {
  // Only the addresses here: naming the frames is slow and most errors are caught
  // and dropped by readers long before anyone reports them.
  for (const auto& frame : boost::stacktrace::stacktrace(1, 128)) frames_.push_back(frame.address());
}

std::string GameError::stackText() const {
  std::string out;
  for (const void* address : frames_) {
    out += "\nCalled from ";
    out += boost::stacktrace::to_string(boost::stacktrace::frame(address));
  }
  return out;
}

GameError& GameError::from(const std::string& file) {
  file_ = file;
  return *this;
}

GameError& GameError::advise(const std::string& advice) {
  advice_ = advice;
  return *this;
}
