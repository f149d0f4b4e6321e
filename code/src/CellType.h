#pragma once

#include <optional>
#include <string>

// The kind of a labyrinth cell. Each cell shows a mask of its kind and the gallery
// collects kinds. The index order is fixed because the save file stores gallery
// entries by index; COLOR carries a colour name and TELEPORT the number written in
// the level file. Code that asks "is this a start?" compares indices only
// (`type == CellType::START`); `sameAs` also compares the parameter.
class CellType {
public:
  enum Index : int {
    START,
    NEUTRAL,
    COLOR,
    TELEPORT,
    BROKEN,
    WEIRD,
    BACKTOSTART,
    IRON,
    RAINBOW,
    EJECT,
    ROTATE,
    SHADOW,
    MADTELEPORT,
    AUTO,
    MEAN,
    PAUSE,
  };
  static constexpr int KIND_COUNT = 16;

  // Implicit, so that a kind without parameter is written as `CellType::IRON`.
  CellType(Index index = START) : index_(index) {}
  static CellType color(std::string name);
  static CellType teleport(int number);

  Index index() const { return index_; }
  // The colour name of a COLOR, "" for any other kind.
  const std::string& colorName() const { return color_; }
  // The written number of a TELEPORT, 0 for any other kind.
  int teleportNumber() const { return number_; }

  bool operator==(Index index) const { return index_ == index; }
  bool sameAs(const CellType& other) const {
    return index_ == other.index_ && color_ == other.color_ && number_ == other.number_;
  }

  // The constructor's name ("START", "COLOR", ...).
  static const char* constructorName(Index index);
  // The text form: the constructor's name, with the parameter in brackets for
  // COLOR and TELEPORT ("TELEPORT(5)", "COLOR(red)").
  std::string toString() const;

private:
  Index index_;
  std::string color_;
  int number_ = 0;
};

// The neighbour an automatic move goes to.
enum MOVE : int { MOVE_LEFT, MOVE_RIGHT, MOVE_UP, MOVE_DOWN };

// The game's tuning constants, and the translations between level-file cell codes,
// kinds, icon names and gallery keys.
class Com {
public:
  static constexpr double TIMER = 1.1;  // seconds per unit of a level's "t"
  static constexpr int WEIRD_MODE = 55;
  static constexpr int TUTORIAL = 20;
  static constexpr int SHOW_MESSAGE = 6;
  static constexpr int LEVELS = 50;
  static constexpr int RAINBOW_COST = 50;
  static constexpr int SHADOW_COST = 51;
  static constexpr int EASY = 0;
  static constexpr int MEDIUM = 1;
  static constexpr int HARD = 2;

  // The kind of one cell code; none for an empty (after trimming) code, a hole.
  static std::optional<CellType> getTypeFromString(const std::string& code);
  // The code that the level format writes for a kind ("SS", "TT5", a colour name).
  static std::string getTypeCode(const CellType& type);
  static std::string getTypeIcon(const CellType& type);
  // The gallery key of a kind: its index, with ":" and the parameter for COLOR and
  // TELEPORT.
  static std::string maskToString(const CellType& type);
  // The kind a gallery key names; throws GameError for a key that names none.
  static CellType maskFromString(const std::string& key);
};
