/*
 * Maps cell kinds to and from their text forms through one table indexed by CellType::Index,
 * holding constructor names, two-letter level codes and icon names. getTypeFromString reads a
 * level cell code in three steps: it tries the fixed codes, then the "TT" teleport prefix, and
 * otherwise takes the code as a colour name. getTypeCode and maskToString write the level code and
 * the gallery key, and maskFromString reads a gallery key back, checking its index and parameter.
 */
#include "CellType.h"

#include "GameError.h"
#include "Lenient.h"
#include "StringTools.h"

#include <array>
#include <string_view>

namespace {

struct KindInfo {
  const char* name;
  const char* code;  // "" for COLOR and TELEPORT, whose codes carry a parameter
  const char* icon;
};

// The rows must stay in the order of CellType::Index, because every lookup indexes the table by a
// kind's index.
constexpr std::array<KindInfo, CellType::KIND_COUNT> kKinds{{
    {"START", "SS", "start"},
    {"NEUTRAL", "NN", "neutral"},
    {"COLOR", "", ""},
    {"TELEPORT", "", "teleport"},
    {"BROKEN", "BB", "broken"},
    {"WEIRD", "WW", "weird"},
    {"BACKTOSTART", "BT", "backtostart"},
    {"IRON", "IR", "iron"},
    {"RAINBOW", "XX", "rainbow"},
    {"EJECT", "EJ", "eject"},
    {"ROTATE", "RO", "rotate"},
    {"SHADOW", "AZ", "shadow"},
    {"MADTELEPORT", "MT", "madteleport"},
    {"AUTO", "AU", "auto"},
    {"MEAN", "MM", "mean"},
    {"PAUSE", "PP", "pause"},
}};

// Character codes 9 to 13 (tab, line feed, vertical tab, form feed, carriage return) and space
// count as blanks.
bool isSpace(char c) { return (c > 8 && c < 14) || c == ' '; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

CellType CellType::color(std::string name) {
  CellType t(COLOR);
  t.color_ = std::move(name);
  return t;
}

CellType CellType::teleport(int number) {
  CellType t(TELEPORT);
  t.number_ = number;
  return t;
}

const char* CellType::constructorName(Index index) { return kKinds.at(index).name; }

std::string CellType::toString() const {
  std::string s = constructorName(index_);
  if (index_ == COLOR) s += "(" + color_ + ")";
  if (index_ == TELEPORT) s += "(" + std::to_string(number_) + ")";
  return s;
}

std::optional<CellType> Com::getTypeFromString(const std::string& code) {
  // Only the emptiness test uses the trimmed code; the comparisons below use the code as given, so
  // " SS" becomes a colour named " SS".
  if (trim(code).empty()) return std::nullopt;
  if (code.size() == 2) {
    for (int i = 0; i < CellType::KIND_COUNT; ++i) {
      // COLOR and TELEPORT have "" as their code, which a two-character code never equals, so only
      // the fixed kinds match here.
      if (code == kKinds[i].code) return CellType(CellType::Index(i));
    }
  }
  // The text after "TT" is read leniently, 0 when unreadable: "TT5" gives TELEPORT(5).
  if (code.compare(0, 2, "TT") == 0) return CellType::teleport(lenientIntOr0(std::string_view(code).substr(2)));
  return CellType::color(code);
}

std::string Com::getTypeCode(const CellType& type) {
  if (type == CellType::COLOR) return type.colorName();
  if (type == CellType::TELEPORT) return "TT" + std::to_string(type.teleportNumber());
  return kKinds[type.index()].code;
}

std::string Com::getTypeIcon(const CellType& type) {
  // A colour's icon is its colour name.
  if (type == CellType::COLOR) return type.colorName();
  return kKinds[type.index()].icon;
}

std::string Com::maskToString(const CellType& type) {
  std::string key = std::to_string(int(type.index()));
  if (type == CellType::COLOR) key += ":" + type.colorName();
  if (type == CellType::TELEPORT) key += ":" + std::to_string(type.teleportNumber());
  return key;
}

CellType Com::maskFromString(const std::string& key) {
  // Tracing "3:5": the colon is at 1, the index is 3 (TELEPORT) and the parameter is "5", giving
  // TELEPORT(5). Only the text between the first and second colon is the parameter, so "2:red:x"
  // gives COLOR(red).
  size_t colon = key.find(':');
  int index = lenientIntOr0(std::string_view(key).substr(0, colon));
  std::optional<std::string> param;
  if (colon != std::string::npos) {
    size_t end = key.find(':', colon + 1);
    param = key.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1);
  }
  // The index is checked before the parameter rules, so every out-of-range key fails here whatever
  // follows the colon.
  if (index < 0 || index >= CellType::KIND_COUNT) throw GameError("unknown mask key " + StringTools::quote(key));
  bool takesParam = index == CellType::COLOR || index == CellType::TELEPORT;
  if (takesParam && !param) throw GameError("mask key " + StringTools::quote(key) + " lacks its parameter");
  if (!takesParam && param) throw GameError("mask key " + StringTools::quote(key) + " carries a parameter");
  if (index == CellType::COLOR) return CellType::color(*param);
  if (index == CellType::TELEPORT) return CellType::teleport(lenientIntOr0(*param));
  return CellType(CellType::Index(index));
}
