#pragma once

#include <ostream>
#include <string>

namespace testing_support {

// The common desktop screens, from the smallest the game is laid out for to the
// largest, which shows the 1920 × 1080 layout drawn at twice the size. A screen is
// not the stage: the game turns it into one (platform::StageFit).
struct DesktopSize {
  int width;
  int height;
};

inline constexpr DesktopSize kDesktopSizes[] = {
    {1024, 768},  {1280, 720},  {1280, 800},  {1280, 1024}, {1366, 768},  {1440, 900},
    {1536, 864},  {1600, 900},  {1680, 1050}, {1920, 1080}, {1920, 1200}, {2560, 1080},
    {2560, 1440}, {2560, 1600}, {3440, 1440}, {3840, 2160},
};

// "1366x768": the name a test run at that screen takes.
inline std::string desktopSizeName(const DesktopSize& s) {
  return std::to_string(s.width) + "x" + std::to_string(s.height);
}
inline void PrintTo(const DesktopSize& s, std::ostream* os) { *os << desktopSizeName(s); }

}  // namespace testing_support
