/*
 * Answers the system name and the executable path from test overrides when they are set, else from
 * the real values.
 */
#include "Sys.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace {
std::optional<std::string> systemOverride;
std::optional<std::string> executableOverride;
}  // namespace

std::string Sys::systemName() { return systemOverride.value_or("Linux"); }

void Sys::setSystemName(const std::string& name) { systemOverride = name; }

std::string Sys::executablePath() {
  if (executableOverride) return *executableOverride;
  std::error_code ec;
  // Reads the Linux /proc link; any error gives an empty path rather than throwing.
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : path.string();
}

void Sys::setExecutablePath(const std::string& path) { executableOverride = path; }

void Sys::resetToReal() {
  systemOverride.reset();
  executableOverride.reset();
}
