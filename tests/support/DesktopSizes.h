#pragma once

#include <string>

namespace testing_support {

// The common desktop sizes every screen's layout must hold at, as the game opens
// full-screen at the desktop's size. A 3840 × 2160 screen draws a 1920 × 1080 stage
// at scale 2.
struct DesktopSize {
  int width;
  int height;
};

inline constexpr DesktopSize kDesktopSizes[] = {
    {1024, 768},  {1280, 720},  {1280, 800},  {1280, 1024}, {1366, 768},  {1440, 900},
    {1536, 864},  {1600, 900},  {1680, 1050}, {1920, 1080}, {1920, 1200}, {2560, 1080},
    {2560, 1440}, {2560, 1600}, {3440, 1440}, {3840, 2160}};

// "1366x768": names a test run at that size.
inline std::string sizeName(const DesktopSize& size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

}  // namespace testing_support
