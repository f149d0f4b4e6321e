// Linked into every test program: the headless drivers, a home folder inside the
// build tree (so no test touches the real save file), and the leak reports that
// are not ours.
#include <cstdlib>

namespace {
struct TestEnvironment {
  TestEnvironment() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    setenv("HOME", ORVANEL_BINARY_DIR "/test-home", 1);
  }
};
const TestEnvironment environment;
}  // namespace

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libGLX_mesa.so\nleak:libLLVM\nleak:SDL_DBus\n";
}
