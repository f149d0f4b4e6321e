#pragma once

// Third-party sample files (real fonts, atlases, property lists) are kept outside the
// project. A test that reads them starts with ORVANEL_NEEDS_SAMPLES(): without the
// folder it is skipped with a line naming where it looked, unless the build requires
// the samples (CI), where their absence fails the test.
#include <gtest/gtest.h>

#include <filesystem>

namespace samples {
inline bool present() { return std::filesystem::is_directory(ORVANEL_FIXTURES_DIR); }
}  // namespace samples

#define ORVANEL_NEEDS_SAMPLES()                                                           \
  do {                                                                                    \
    if (!samples::present()) {                                                            \
      if (ORVANEL_SAMPLES_REQUIRED) GTEST_FAIL() << "sample files missing: " ORVANEL_FIXTURES_DIR; \
      GTEST_SKIP() << "sample files not found in " ORVANEL_FIXTURES_DIR;                 \
    }                                                                                     \
  } while (0)
