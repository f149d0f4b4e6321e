#pragma once

#include <string>

// What the runtime tells about the system it runs on: the system's name ("Linux",
// "Windows", "Mac" ...) and the running executable's path. The path rules of the
// three desktop layouts depend on them, so tests set both to try every layout on
// this machine.
class Sys {
public:
  // "Linux" here unless a test set another name.
  static std::string systemName();
  static void setSystemName(const std::string& name);
  // Absolute path of the running executable, unless a test set another.
  static std::string executablePath();
  static void setExecutablePath(const std::string& path);
  // Back to the real values.
  static void resetToReal();
};
