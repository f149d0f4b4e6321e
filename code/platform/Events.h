#pragma once

namespace platform {

// A key press or release. `keyCode` uses the classic desktop key codes: letters
// 65 to 90 (upper-case character codes), digits 48 to 57, arrows 37 (left) to 40
// (down), enter 13, space 32, escape 27, page up 33, page down 34.
struct KeyboardEvent {
  int keyCode = 0;
  int charCode = 0;  // the character typed, 0 for none
};

struct MouseEvent {
  double stageX = 0;
  double stageY = 0;
};

// A gamepad event. Axis events carry the left stick's current position, both
// axes from -1 to 1; button events carry the button index in `id`
// (A 0, B 1, X 2, Y 3).
struct JoystickEvent {
  int device = 0;
  int id = 0;
  double x = 0;
  double y = 0;
};

namespace KeyCode {
// What a key the platform cannot map arrives as.
inline constexpr int UNKNOWN = 0;
inline constexpr int BACKSPACE = 8, TAB = 9, ENTER = 13, SHIFT = 16, CONTROL = 17, ALT = 18,
                     ESCAPE = 27, SPACE = 32, PAGE_UP = 33, PAGE_DOWN = 34, END = 35, HOME = 36,
                     LEFT = 37, UP = 38, RIGHT = 39, DOWN = 40, INSERT = 45, DELETE = 46;
}  // namespace KeyCode

}  // namespace platform
