#include "platform/Callbacks.h"

namespace platform {
namespace {

Callbacks::ErrorHandler& handler() {
  static Callbacks::ErrorHandler h;
  return h;
}

}  // namespace

void Callbacks::setErrorHandler(ErrorHandler h) { handler() = std::move(h); }

void Callbacks::clearErrorHandler() { handler() = nullptr; }

void Callbacks::report(std::exception_ptr error) {
  // A copy: the handler may replace itself while it runs.
  const ErrorHandler h = handler();
  if (!h) std::rethrow_exception(error);
  h(error);
}

}  // namespace platform
