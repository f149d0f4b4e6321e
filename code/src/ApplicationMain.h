#pragma once

// The program's entry: opens the game's window and runs it until it closes.
class ApplicationMain {
public:
  // Runs the game; the process's exit status.
  static int run();
  static void main();
};
