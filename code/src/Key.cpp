/*
 * Keeps the key bindings as actions in registration order, each with its list of codes, and
 * matches incoming key codes against them. Each bound code is turned into UTF-8 text, so the
 * current language can remap a bound character to the platform's code for it.
 */
#include "Key.h"

#include "Language.h"
#include "Lenient.h"
#include "platform/Events.h"

namespace {

// The text of one character code (UTF-8); no text for a code that is no character.
std::string charText(int code) {
  std::string out;
  // Negative codes, codes past U+10FFFF and surrogates give no text; is() then compares them raw,
  // and nameOfKey() gives an empty name.
  if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return out;
  const auto c = static_cast<unsigned>(code);
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace

std::vector<int>* Key::find(const std::string& action) {
  if (!shortcuts) return nullptr;
  // Linear search where the first name that matches wins; registerShortcut never adds a second
  // entry under the same name.
  for (auto& [name, codes] : *shortcuts)
    if (name == action) return &codes;
  return nullptr;
}

void Key::registerShortcut(const std::string& action, int code) {
  if (!shortcuts) shortcuts.emplace();
  if (auto* codes = find(action)) {
    codes->push_back(code);
    return;
  }
  shortcuts->push_back({action, {code}});
}

void Key::registerShortcuts(const std::string& action, const std::string& source) {
  if (!shortcuts) {
    shortcuts.emplace();
    return;
  }
  const auto* from = find(source);
  // The copy is taken before any push_back, because growing the vector would invalidate `from`; it
  // also avoids inserting a list's own range into itself when action equals source.
  const std::vector<int> copy = from ? *from : std::vector<int>{};
  auto* codes = find(action);
  if (!codes) {
    shortcuts->push_back({action, {}});
    // The pointer is taken after push_back, since the push may have moved every list.
    codes = &shortcuts->back().second;
  }
  codes->insert(codes->end(), copy.begin(), copy.end());
}

void Key::reset(const std::string& action) {
  if (auto* codes = find(action)) codes->clear();
}

bool Key::is(const std::string& action, int code) {
  // A key the platform cannot map arrives as 0, as does a binding missing from a
  // damaged save: such a key matches nothing.
  if (code == platform::KeyCode::UNKNOWN) return false;
  const auto* codes = find(action);
  if (!codes) return false;
  for (int bound : *codes) {
    // E.g. a binding of 'Z' (90) becomes "Z"; a language entry "Z=87" makes key code 87 match
    // instead. A non-numeric entry gives 0, which matches nothing because 0 is turned away above.
    const std::string text = charText(bound);
    const auto mapped = text.empty() ? std::nullopt : Language::get(text);
    const int candidate = mapped ? lenientIntOr0(*mapped) : bound;
    if (code == candidate) return true;
  }
  return false;
}

std::string Key::nameOfKey(int code) {
  const std::string text = charText(code);
  if (text.empty()) return text;
  return Language::get(text).value_or(text);
}
