#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The named key bindings: each action ("next", "previous", "activate", "skipIntro"
// and one group per arrow direction, named after its key) holds a list of key codes.
// A bound code is first looked up in the current language as a one-character text:
// an entry there gives the platform's code for that character, so a direction key
// saved as a character matches the key that types it on this keyboard layout.
class Key {
public:
  static constexpr int ENTER = 13;
  static constexpr int ESCAPE = 27;
  static constexpr int SPACE = 32;
  static constexpr int PAGE_UP = 33;
  static constexpr int PAGE_DOWN = 34;
  static constexpr int LEFT = 37;
  static constexpr int UP = 38;
  static constexpr int RIGHT = 39;
  static constexpr int DOWN = 40;

  // Actions in registration order; no value until the first registration.
  using Shortcuts = std::vector<std::pair<std::string, std::vector<int>>>;
  static inline std::optional<Shortcuts> shortcuts;

  static void registerShortcut(const std::string& action, int code);
  // Appends a copy of the codes `source` holds now. With no map yet, only creates it.
  static void registerShortcuts(const std::string& action, const std::string& source);
  // Empties the action's list when it exists; never creates an action.
  static void reset(const std::string& action);
  // Needs a current language.
  static bool is(const std::string& action, int code);
  // The language's text for the code's character, or that character itself.
  static std::string nameOfKey(int code);

private:
  static std::vector<int>* find(const std::string& action);
};
