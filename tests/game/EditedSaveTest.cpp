// The game screen on a save slot edited by hand: counters far out of range or of
// the wrong type open the level and play on as the nearest sensible value.

#include "GameTestSupport.h"

#include <climits>

#include "TextBox.h"

namespace game_test {
namespace {

class EditedSaveTest : public GameFixture {};

struct EditedCase {
  const char* name;
  const char* key;  // in the slot, or in its tutorial record for "seen..." keys
  nlohmann::json value;
  std::string number;  // the level number shown
  int seenStartAfter;
  bool hint;  // the start hint shows
};

TEST_F(EditedSaveTest, CountersOutOfRangeOrOfTheWrongTypeStillOpenTheLevel) {
  const EditedCase cases[] = {
      {"win count beyond the int range", "levelCount", 4000000000LL, std::to_string(INT_MAX), 21, false},
      {"win count as text", "levelCount", "many", "1", 21, false},
      {"start hints seen beyond the int range", "seenStart", 4000000000LL, "1", INT_MAX, false},
      {"start hints seen as text", "seenStart", "often", "1", 1, true},
  };
  toTitle();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* s = enterLevel(2, 1, [&c] {
      seasonedPlayer();
      Save::slot().set("levelCount", 0);
      if (std::string(c.key).rfind("seen", 0) == 0) Save::tutorial().set(c.key, c.value);
      else Save::slot().set(c.key, c.value);
    });
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->levelnumber->txt->text(), c.number);
    ASSERT_TRUE(until<S::ChooseMove>(10));
    EXPECT_EQ(Save::tutorial().getInt("seenStart"), c.seenStartAfter);
    EXPECT_EQ(!screen()->canDisplayInfo, c.hint);
  }
}

}  // namespace
}  // namespace game_test
