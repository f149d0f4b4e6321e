/*
 * Hands control to ApplicationMain::run and returns its result as the exit status; the
 * command-line arguments are not used.
 */
#include "ApplicationMain.h"

int main(int argc, char** argv) {
  return ApplicationMain::run();
}
