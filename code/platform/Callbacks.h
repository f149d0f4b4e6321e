#pragma once

#include <exception>
#include <functional>

namespace platform {

// Where errors go that escape the code the platform calls back during a frame:
// frame listeners, tween callbacks and input listeners. The game hands them to the
// same handler as errors in its own frame; with no handler set they leave the frame
// to whoever runs it.
class Callbacks {
public:
  using ErrorHandler = std::function<void(std::exception_ptr)>;

  static void setErrorHandler(ErrorHandler handler);
  static void clearErrorHandler();

  // Runs one callback; an error escaping it goes to the handler, so the callbacks
  // after it in the same frame still run.
  template <class Fn>
  static void run(Fn&& fn) {
    try {
      fn();
    } catch (...) {
      report(std::current_exception());
    }
  }

  // Hands the error to the handler, or throws it again when there is none.
  static void report(std::exception_ptr error);
};

}  // namespace platform
