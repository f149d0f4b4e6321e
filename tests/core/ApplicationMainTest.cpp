// The entry's catalogue lookup: each catalogued kind gives its object, anything
// else (the window icon among them) gives nothing.
#include <gtest/gtest.h>

#include "ApplicationMain.h"
#include "platform/Lib.h"

namespace {

TEST(ApplicationMain, GetAssetAnswersByKind) {
  using Asset = ApplicationMain::Asset;
  Asset pack = ApplicationMain::getAsset("assets/chapters.sfk");
  ASSERT_TRUE(std::holds_alternative<std::string>(pack));
  EXPECT_FALSE(std::get<std::string>(pack).empty());
  Asset font = ApplicationMain::getAsset("assets/fonts/ubuntip.fnt");
  EXPECT_TRUE(std::holds_alternative<std::string>(font));
  Asset page = ApplicationMain::getAsset("assets/fonts/ubuntip_0.png");
  ASSERT_TRUE(std::holds_alternative<platform::BitmapDataPtr>(page));
  EXPECT_GT(std::get<platform::BitmapDataPtr>(page)->width(), 0);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(ApplicationMain::getAsset("icon.png")));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(ApplicationMain::getAsset("assets/../CMakeCache.txt")));
}

TEST(ApplicationMain, PackageDataIsKept) {
  platform::Lib::setPackage("Quillmere", "orvanel", "com.quillmere.tavik", "1.0.3");
  const auto& package = platform::Lib::package();
  EXPECT_EQ(package.company, "Quillmere");
  EXPECT_EQ(package.file, "orvanel");
  EXPECT_EQ(package.packageId, "com.quillmere.tavik");
  EXPECT_EQ(package.version, "1.0.3");
}

}  // namespace
