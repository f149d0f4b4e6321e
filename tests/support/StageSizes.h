#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace testing_support {

// A stage size for tests run at several; such tests are named after it ("1280x720").
struct StageSize {
  int width, height;
};

inline void PrintTo(const StageSize& s, std::ostream* os) { *os << s.width << "x" << s.height; }

inline std::string stageSizeName(const ::testing::TestParamInfo<StageSize>& info) {
  return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

// The sizes the game is most often played at: with the standard and the
// high-resolution art.
inline auto commonStages() { return ::testing::Values(StageSize{1280, 720}, StageSize{1920, 1080}); }

}  // namespace testing_support
