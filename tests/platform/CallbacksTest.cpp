// Errors escaping the callbacks a frame runs (tween callbacks, display objects'
// frame listeners) go to one handler, and the callbacks after them still run.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Actuate.h"
#include "platform/Callbacks.h"
#include "platform/Clock.h"
#include "platform/Sprite.h"
#include "platform/Stage.h"

using namespace platform;

namespace {

// Each case names one way to arrange a throwing callback and a counting callback on the same
// frame.
struct CallbackCase {
  const char* name;
  // Sets up two callbacks on `root`, the first throwing `fail`; the second
  // counts into `ran`.
  std::function<void(const std::shared_ptr<Sprite>& root, const std::function<void()>& fail, int& ran)> arrange;
};

// Gives gtest the case name for its failure messages.
void PrintTo(const CallbackCase& c, std::ostream* os) { *os << c.name; }

class CallbacksTest : public ::testing::TestWithParam<CallbackCase> {
protected:
  void SetUp() override {
    Clock::useVirtual();
    Actuate::reset();
    // The root joins a fresh stage so that its children receive the stage's enter-frame dispatch.
    stage->addChild(root);
  }
  void TearDown() override {
    // The handler is cleared so that later tests run without it.
    Callbacks::clearErrorHandler();
    Actuate::reset();
    Clock::useReal();
  }
  // One frame as the platform runs it: frame listeners, then tweens.
  void frame() {
    // Each frame advances 1/62 s, so the 62 frames in each test cover one virtual second, well
    // past the 0.1 s tweens.
    Clock::advance(1.0 / 62);
    stage->dispatchEnterFrame();
    Actuate::update();
  }
  std::shared_ptr<Stage> stage = std::make_shared<Stage>();
  std::shared_ptr<Sprite> root = std::make_shared<Sprite>();
};

TEST_P(CallbacksTest, ErrorGoesToTheHandlerAndTheOthersRun) {
  std::vector<std::string> caught;
  Callbacks::setErrorHandler([&](std::exception_ptr e) {
    try {
      // The exception_ptr is rethrown only to read its message.
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      caught.push_back(x.what());
    }
  });
  int ran = 0;
  GetParam().arrange(root, [] { throw std::runtime_error("cannot save"); }, ran);
  for (int i = 0; i < 62; ++i) frame();
  ASSERT_FALSE(caught.empty());
  EXPECT_EQ(caught.front(), "cannot save");
  // A positive count shows that callbacks after the failing one still ran in the same frames.
  EXPECT_GT(ran, 0);
}

TEST_P(CallbacksTest, WithoutAHandlerTheErrorLeavesTheFrame) {
  int ran = 0;
  GetParam().arrange(root, [] { throw std::runtime_error("cannot save"); }, ran);
  // With no handler set, the runtime_error escapes the frame loop.
  EXPECT_THROW(
      for (int i = 0; i < 62; ++i) frame(), std::runtime_error);
}

// The empty prefix and the generator make each instance's name its case name.
INSTANTIATE_TEST_SUITE_P(
    , CallbacksTest,
    ::testing::Values(
        CallbackCase{"TweenCompletion",
                     [](const std::shared_ptr<Sprite>& root, const std::function<void()>& fail, int& ran) {
                       auto a = std::make_shared<Sprite>(), b = std::make_shared<Sprite>();
                       root->addChild(a);
                       root->addChild(b);
                       // a's completion throws, and b's completion, run in the same frame, counts.
                       Actuate::tween(a, 0.1, {.x = 1}).onComplete(fail);
                       Actuate::tween(b, 0.1, {.x = 1}).onComplete([&ran] { ++ran; });
                     }},
        CallbackCase{"TweenUpdate",
                     [](const std::shared_ptr<Sprite>& root, const std::function<void()>& fail, int& ran) {
                       auto a = std::make_shared<Sprite>();
                       root->addChild(a);
                       // The update callback throws, yet the test expects this tween's completion
                       // to be counted.
                       Actuate::tween(a, 0.1, {.x = 1}).onUpdate(fail).onComplete([&ran] { ++ran; });
                     }},
        CallbackCase{"FrameListener",
                     [](const std::shared_ptr<Sprite>& root, const std::function<void()>& fail, int& ran) {
                       auto a = std::make_shared<Sprite>(), b = std::make_shared<Sprite>();
                       root->addChild(a);
                       root->addChild(b);
                       // a's frame listener throws on every frame, and b's listener counts.
                       a->enterFrame.add(fail);
                       b->enterFrame.add([&ran] { ++ran; });
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
