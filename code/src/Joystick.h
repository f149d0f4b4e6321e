#pragma once

// Gamepad button indices as the platform's button events deliver them: A activates,
// B goes back or opens the escape menu.
class Joystick {
public:
  static constexpr int XBOX_A = 0;
  static constexpr int XBOX_B = 1;
  static constexpr int XBOX_X = 2;
  static constexpr int XBOX_Y = 3;
};
