// A save that fails wherever the game makes it, in a frame or in an animation's
// completion, is logged and shown on the error screen, and play goes on: the
// folder of the save holds a folder where the new save file would be written.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "AppStateError.h"
#include "AppStateStartGame.h"
#include "GameplaySupport.h"
#include "SharedObject.h"

using namespace gameplay_test;

namespace {

namespace fs = std::filesystem;

class SaveFailure;

struct SaveFailureCase {
  const char* name;
  // Brings the game to the point where its next save is the one that fails; calls
  // `breakSaves` once nothing before that point needs to save.
  std::function<void(SaveFailure&, const std::function<void()>& breakSaves)> reach;
};

void PrintTo(const SaveFailureCase& c, std::ostream* os) { *os << c.name; }

class SaveFailure : public GameplayFixture, public ::testing::WithParamInterface<SaveFailureCase> {
public:
  using GameplayFixture::activate;
  using GameplayFixture::g;
  using GameplayFixture::left;
  using GameplayFixture::play;
  using GameplayFixture::right;
  using GameplayFixture::useChapters;
};

// The folder a save writes its new file into before putting it in place; a
// non-empty one is not cleared away by a load either.
void blockSaves() {
  const fs::path temp = SharedObject::getFilePath(Save::name) + ".tmp";
  fs::create_directories(temp);
  std::ofstream(temp / "in the way") << "x";
}

TEST_P(SaveFailure, IsLoggedAndShownAndPlayGoesOn) {
  useChapters("progress");
  bool broken = false;
  GetParam().reach(*this, [&] {
    blockSaves();
    broken = true;
  });
  ASSERT_TRUE(broken);
  // Texts on the way are read on at once.
  ASSERT_TRUE(g.h().runUntil(
      [this] {
        if (game() && game()->state.is<S::WaitText>()) g.h().keyPress(platform::KeyCode::SPACE);
        return g.at<AppStateError>();
      },
      60))
      << "no error screen";
  EXPECT_FALSE(g.h().closed());
  std::ifstream in("errors.log");
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("quillmere_masks.sol.tmp"), std::string::npos) << log;
  EXPECT_TRUE(untilAt<AppStateStartGame>(10));
  EXPECT_FALSE(g.h().closed());
}

INSTANTIATE_TEST_SUITE_P(
    , SaveFailure,
    ::testing::Values(
        // The title's intro stores that it has been seen when its by-line has faded in.
        SaveFailureCase{"IntroSeen", [](SaveFailure&, const std::function<void()>& breakSaves) { breakSaves(); }},
        // A first game stores that it has begun once the neutral face has gone.
        SaveFailureCase{"FirstPlayFace",
                        [](SaveFailure& f, const std::function<void()>& breakSaves) {
                          f.play(5, 1);
                          Save::slot().set("firstPlay", true);
                          Save::saveSettings();
                          breakSaves();
                          f.g.app().setState<AppStateGame>();
                        }},
        // A kind of mask met for the first time goes into the gallery on arrival.
        SaveFailureCase{"NewMaskOnArrival",
                        [](SaveFailure& f, const std::function<void()>& breakSaves) {
                          f.play(5, 1);
                          breakSaves();
                          f.g.h().keyPress(platform::KeyCode::RIGHT);
                        }},
        // The win, its move count and the place to continue.
        SaveFailureCase{"EndOfALevel",
                        [](SaveFailure& f, const std::function<void()>& breakSaves) {
                          f.play(5, 1);
                          ASSERT_TRUE(f.right());
                          ASSERT_TRUE(f.activate());
                          ASSERT_TRUE(f.right());
                          ASSERT_TRUE(f.activate());
                          ASSERT_TRUE(f.left());
                          ASSERT_TRUE(f.left());
                          breakSaves();
                          f.g.h().keyPress(platform::KeyCode::SPACE);
                        }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
