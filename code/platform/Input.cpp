/*
 * Translates between SDL key codes and the game's numeric key codes, in both directions, and gives
 * the unmodified character a key types. Letters, digits, function keys and keypad digits are
 * mapped by arithmetic over contiguous ranges. Every other key goes through the one shared table,
 * searched in order.
 */
#include "platform/Input.h"

#include <SDL.h>

#include "platform/Events.h"

namespace platform {
namespace {
struct Pair {
  SDL_Keycode sdl;
  int code;
};
// The reverse lookup takes the first pair with a matching code, so 13 goes back to Return rather
// than keypad Enter, and 16, 17 and 18 go back to the left Shift, Ctrl and Alt.
constexpr Pair kSpecial[] = {
    {SDLK_BACKSPACE, 8},  {SDLK_TAB, 9},       {SDLK_RETURN, 13},    {SDLK_KP_ENTER, 13},  {SDLK_LSHIFT, 16},
    {SDLK_RSHIFT, 16},    {SDLK_LCTRL, 17},    {SDLK_RCTRL, 17},     {SDLK_LALT, 18},      {SDLK_RALT, 18},
    {SDLK_PAUSE, 19},     {SDLK_CAPSLOCK, 20}, {SDLK_ESCAPE, 27},    {SDLK_SPACE, 32},     {SDLK_PAGEUP, 33},
    {SDLK_PAGEDOWN, 34},  {SDLK_END, 35},      {SDLK_HOME, 36},      {SDLK_LEFT, 37},      {SDLK_UP, 38},
    {SDLK_RIGHT, 39},     {SDLK_DOWN, 40},     {SDLK_INSERT, 45},    {SDLK_DELETE, 46},    {SDLK_KP_MULTIPLY, 106},
    {SDLK_KP_PLUS, 107},  {SDLK_KP_MINUS, 109}, {SDLK_KP_PERIOD, 110}, {SDLK_KP_DIVIDE, 111}, {SDLK_SEMICOLON, 186},
    {SDLK_EQUALS, 187},   {SDLK_COMMA, 188},   {SDLK_MINUS, 189},    {SDLK_PERIOD, 190},   {SDLK_SLASH, 191},
    {SDLK_BACKQUOTE, 192}, {SDLK_LEFTBRACKET, 219}, {SDLK_BACKSLASH, 220}, {SDLK_RIGHTBRACKET, 221},
    {SDLK_QUOTE, 222},
};
}  // namespace

int keyCodeFromSDL(int k) {
  // For example, SDLK_c gives 'A' + 2, which is 67, the upper-case 'C'.
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return 112 + (k - SDLK_F1);
  // Keypad digits become 97 to 105, for example keypad 5 gives 101. Keypad 0 is tested on its own
  // below and gives 96.
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return 97 + (k - SDLK_KP_1);
  if (k == SDLK_KP_0) return 96;
  for (const auto& p : kSpecial)
    if (p.sdl == k) return p.code;
  return KeyCode::UNKNOWN;
}

int sdlKeycodeFromKeyCode(int code) {
  if (code >= 'A' && code <= 'Z') return SDLK_a + (code - 'A');
  if (code >= '0' && code <= '9') return SDLK_0 + (code - '0');
  if (code >= 112 && code <= 123) return SDLK_F1 + (code - 112);
  if (code == 96) return SDLK_KP_0;
  if (code >= 97 && code <= 105) return SDLK_KP_1 + (code - 97);
  for (const auto& p : kSpecial)
    if (p.code == code) return p.sdl;
  return SDLK_UNKNOWN;
}

// Printable ASCII key codes pass through unchanged, so the A key gives a lower-case 97. Both Enter
// keys give 13, and everything else gives 0.
int charCodeFromSDL(int k) {
  if (k == SDLK_RETURN || k == SDLK_KP_ENTER) return 13;
  if (k >= 32 && k < 127) return k;
  return 0;
}

}  // namespace platform
