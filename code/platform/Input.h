#pragma once

namespace platform {

// Key codes of the game (letters as upper-case character codes, arrows 37 to 40,
// ...) from SDL key codes, and back.
int keyCodeFromSDL(int sdlKeycode);
int sdlKeycodeFromKeyCode(int keyCode);
// The character a key types without modifiers, or 0.
int charCodeFromSDL(int sdlKeycode);

}  // namespace platform
