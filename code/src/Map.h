#pragma once

#include "CellType.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The play state of one cell, set by the grid at load and changed by the game screen.
struct CellState {
  bool active = false;
  bool ok = false;
  bool isFake = false;
  bool isHappy = false;
  bool isBroken = false;
  int teleportId = -1;
  bool isMean = false;
};

// One cell of a loaded grid. `right` and `down` are fixed at load; moves follow the
// neighbour table instead, which loses a broken cell once it is left.
struct CellRecord {
  std::string pic;
  CellRecord* right = nullptr;
  CellRecord* down = nullptr;
  int i = 0;
  int j = 0;
  CellState state;
  int idx = 0;
  CellType type;
  std::string particleSystem;
};

// One entry of the neighbour table: the cell and the index of the neighbour on each
// side, -1 for none.
struct NeighbourEntry {
  CellRecord* cell = nullptr;
  int right = -1;
  int left = -1;
  int up = -1;
  int down = -1;
};

// One loaded labyrinth: the level's grid text read into cells (rows of codes joined
// by "-", empty codes for holes), the neighbour table the mask moves through, the
// start, neutral and teleport cells and the colours, a random start, the time budget
// and the fire the level requires. The grid owns its cells; pointers to them stay
// valid for the grid's life. The random source is injectable so runs repeat.
class Map {
public:
  // A uniform random integer from 0 to bound - 1.
  using Random = std::function<int(int bound)>;

  struct Position {
    int x;  // row
    int y;  // column
  };
  struct MapRecord {
    std::optional<int> time;  // seconds; -1 once the text is read, set by getStart
    std::vector<CellRecord*> cells;  // every position in reading order, holes null
    int w = 0;
    int h = 0;  // text lines minus 1
  };

  static constexpr double DIST_COEFF = 1.5;
  static constexpr double NEED = 2.5;

  explicit Map(std::string name, Random random = {});
  Map(const Map&) = delete;
  Map& operator=(const Map&) = delete;

  std::string name;
  int colTotal = 0;
  int rowTotal = 0;
  std::map<int, NeighbourEntry> indexTable;
  std::map<int, CellRecord*> teleports;
  std::vector<int> telorder;
  std::vector<CellRecord*> starts;
  std::vector<CellRecord*> neutrals;
  int neutralCount = 0;
  std::vector<Position> timers;
  std::vector<std::string> colors;
  MapRecord map;
  std::vector<bool> mapData;

  bool isWalkable(int x, int y) const;
  bool addMean();
  std::vector<std::string>& getColors() { return colors; }
  const std::vector<CellRecord*>& getCells() const { return map.cells; }
  NeighbourEntry* getCell(int idx);
  CellRecord* getTeleport(int id);
  int getTime() const { return map.time.value_or(0); }
  void removeCell(int idx);
  std::vector<int>& getTelOrder() { return telorder; }
  // Reads the grid text and returns getStart(). Throws GameError for a row whose
  // length differs from the row before.
  CellRecord* load(const std::string& text);
  bool useTime() const { return neutralCount > 0; }
  CellRecord* getStart();
  int getRequiredFire() const;
  // Every distinct kind but COLOR in reading order; teleports of different written
  // numbers count as different kinds.
  std::vector<CellType> getTypes() const;

private:
  void clear();

  Random random_;
  std::vector<std::unique_ptr<CellRecord>> owned_;
};
