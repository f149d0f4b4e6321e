// Key bindings: matching through the language's remapping, group building, and the
// screens' key set-up from the saved settings.
#include <gtest/gtest.h>

#include "App.h"
#include "AppState.h"
#include "Harness.h"
#include "Key.h"
#include "Language.h"
#include "Save.h"
#include "platform/Input.h"

#include <SDL.h>

using testing_support::Harness;
using testing_support::TempWorkDir;

namespace {

// Each test starts and ends with no shortcut map, so a map is there only once a test registers a
// binding; TearDown also drops the slot and the language tables so no state carries into the next
// test.
class KeyTest : public ::testing::Test {
protected:
  void SetUp() override {
    Key::shortcuts.reset();
    // In English "w" reads as "87" and "z" as "up"; the French table names only the four
    // characters that arrow codes 37 to 40 stand for.
    Language::load({{"en", "w=87\nz=up\n"}, {"fr", "&=Haut\n(=Bas\n%=Gauche\n'=Droite\n"}});
  }
  void TearDown() override {
    Key::shortcuts.reset();
    Save::curSlot = nullptr;
    Language::langs.clear();
    Language::currentLanguage.reset();
  }
  // Dereferences the map, so call it only once one exists; an action never registered gives an
  // empty list.
  std::vector<int> codes(const std::string& action) const {
    for (const auto& [name, list] : *Key::shortcuts)
      if (name == action) return list;
    return {};
  }
};

TEST_F(KeyTest, BoundCodesPassThroughTheLanguage) {
  Key::registerShortcut("up", 38);
  Key::registerShortcut("up", 'w');
  Key::registerShortcut("up", 'z');
  struct Case {
    const char* lang;
    int code;
    bool bound;
  };
  // A bound code is read through the current language's table: in English 'w' becomes 87, so 87
  // matches and 'w' does not; 'z' becomes "up", which reads as 0 yet must not match code 0; French
  // has no entry for 'w', so it stays 'w'.
  const Case cases[] = {
      {"en", 38, true},  {"en", 87, true},  {"en", 'w', false},  // w is remapped to 87
      {"en", 0, false},  // a key the platform cannot map, though z's "up" reads as 0
      {"en", 'z', false}, {"fr", 'w', true}, {"fr", 87, false},  // no remapping entries
      {"fr", 39, false},
  };
  for (const auto& c : cases) {
    Language::set(c.lang);
    EXPECT_EQ(Key::is("up", c.code), c.bound) << c.lang << " " << c.code;
  }
  EXPECT_FALSE(Key::is("down", 38)) << "unknown action";
}

TEST_F(KeyTest, NameOfKeyIsTheLanguageTextOrTheCharacter) {
  // Code 38 is the character "&", which has no English entry, while 'w' has the entry "87".
  EXPECT_EQ(Key::nameOfKey(38), "&");
  EXPECT_EQ(Key::nameOfKey('w'), "87");
  Language::set("fr");
  EXPECT_EQ(Key::nameOfKey(38), "Haut");
  EXPECT_EQ(Key::nameOfKey(233), "\xC3\xA9") << "a character beyond ASCII is its UTF-8 text";
}

TEST_F(KeyTest, RegistrationResetAndCopies) {
  EXPECT_FALSE(Key::is("activate", 32)) << "no map yet";
  // With no map yet the copy only creates an empty map and adds no action.
  Key::registerShortcuts("skipIntro", "activate");
  ASSERT_TRUE(Key::shortcuts);
  EXPECT_TRUE(Key::shortcuts->empty()) << "the first copy only creates the map";

  Key::reset("activate");
  EXPECT_TRUE(Key::shortcuts->empty()) << "reset never creates an action";
  Key::registerShortcut("activate", 32);
  Key::registerShortcut("activate", 13);
  Key::registerShortcuts("skipIntro", "activate");
  Key::registerShortcut("activate", 27);
  // The 27 added to "activate" after the copy is not in "skipIntro".
  EXPECT_EQ(codes("skipIntro"), (std::vector<int>{32, 13})) << "a copy, not a link";
  Key::reset("activate");
  EXPECT_EQ(codes("activate"), std::vector<int>{});
  EXPECT_FALSE(Key::is("activate", 32));
}

class Screen : public AppState {
public:
  using AppState::AppState;
};

TEST_F(KeyTest, UpdateKeysBuildsTheSameGroupsEachTime) {
  TempWorkDir dir;
  // Builds an App on the Screen state, so updateKeys runs on a real state.
  Harness harness(320, 200, [] { App::create(StateClass::of<Screen>()); });
  Save::reset();
  Save::settings().set("key_up", 'z');
  Save::settings().set("key_right", 'd');
  App::instance->state->updateKeys();
  const Key::Shortcuts first = *Key::shortcuts;
  App::instance->state->updateKeys();
  EXPECT_EQ(*Key::shortcuts, first);
  using Group = std::pair<std::string, std::vector<int>>;
  // The four direction groups are named by the characters of codes 38, 40, 37 and 39, each holding
  // that arrow plus the saved key; down and left keep the defaults 's' and 'a'. "next" is right
  // then down, "previous" is left then up.
  EXPECT_EQ(first, (Key::Shortcuts{Group{"&", {38, 'z'}}, Group{"(", {40, 's'}}, Group{"%", {37, 'a'}},
                                   Group{"'", {39, 'd'}}, Group{"next", {39, 'd', 40, 's'}},
                                   Group{"previous", {37, 'a', 38, 'z'}}, Group{"activate", {32, 13}},
                                   Group{"skipIntro", {32, 13, 27}}}));
  App::destroy();
}

// A save rewritten without its left key binds "nothing" (0) to the left group; a
// key the platform cannot map (a media key) must not move the highlight for it.
TEST_F(KeyTest, KeyThePlatformCannotMapMatchesNoBindingOfADamagedSave) {
  TempWorkDir dir;
  Harness harness(320, 200, [] { App::create(StateClass::of<Screen>()); });
  Save::reset();
  Save::curSlot["settings"].erase("key_left");
  App::instance->state->updateKeys();
  // The code the platform gives for a media key, which must not match the 0 bound for the erased
  // left key.
  const int unmapped = platform::keyCodeFromSDL(SDLK_AUDIOPLAY);
  for (const char* group : {"%", "previous", "next", "activate", "skipIntro"})
    EXPECT_FALSE(Key::is(group, unmapped)) << group;
  EXPECT_TRUE(Key::is("previous", 37));
  App::destroy();
}

}  // namespace
