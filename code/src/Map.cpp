/*
 * Builds a playable grid from level text. load splits rows on newlines and cells on "-", then
 * makes one owned CellRecord per recognised code. It fills the neighbour, teleport, start and
 * neutral tables, links neighbours, and ends with getStart, which also sets the time budget.
 * During play, addMean drains the neutrals and removeCell thins the neighbour table. clear(), run
 * at each load, frees every cell.
 */
#include "Map.h"

#include "GameError.h"
#include "RandomSource.h"
#include "StringTools.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <string_view>

namespace {

bool isSpace(char c) { return (c > 8 && c < 14) || c == ' '; }

std::string trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t from = 0;
  // Every separator ends a part, so "a-b-" yields "a", "b" and an empty last part, and text with
  // no separator yields itself.
  for (size_t at; (at = s.find(sep, from)) != std::string_view::npos; from = at + 1) parts.push_back(s.substr(from, at - from));
  parts.push_back(s.substr(from));
  return parts;
}

int defaultRandom(int bound) { return RandomSource::below(bound); }

std::string lowerName(CellType::Index index) {
  std::string name = CellType::constructorName(index);
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

Map::Map(std::string name, Random random) : name(std::move(name)), random_(random ? std::move(random) : defaultRandom) {}

void Map::clear() {
  colTotal = rowTotal = neutralCount = 0;
  indexTable.clear();
  teleports.clear();
  telorder.clear();
  starts.clear();
  neutrals.clear();
  timers.clear();
  colors.clear();
  map = MapRecord{};
  mapData.clear();
  owned_.clear();
}

CellRecord* Map::load(const std::string& text) {
  clear();
  std::vector<std::string_view> lines = split(text, '\n');
  std::vector<std::vector<std::string>> rows;
  for (std::string_view line : lines) {
    // Blank lines are skipped, but a line holding a "-" is kept even if all its cells are empty.
    if (line.find('-') == std::string_view::npos && trim(line).empty()) continue;
    std::vector<std::string_view> cells = split(line, '-');
    // Clearing before the throw leaves no half-built grid behind the GameError.
    if (!rows.empty() && cells.size() != rows.back().size()) {
      std::string found;
      for (size_t c = 0; c < cells.size(); ++c) found += (c ? "," : "") + std::string(cells[c]);
      const std::string message = "wrong number of cells ( " + std::to_string(cells.size()) + "):[" +
                                  StringTools::quote(found) + "] (need=" + std::to_string(rows.back().size()) + ")";
      clear();
      throw GameError(message);
    }
    std::vector<std::string> trimmed;
    for (std::string_view cell : cells) trimmed.push_back(trim(cell));
    rows.push_back(std::move(trimmed));
  }
  rowTotal = int(rows.size());
  colTotal = rows.empty() ? 0 : int(rows.front().size());
  map.w = colTotal;
  map.h = int(lines.size()) - 1;

  int index = 0;
  int teleportCounter = 1;
  int madCounter = 20;
  for (int i = 0; i < rowTotal; ++i) {
    for (int j = 0; j < colTotal; ++j) {
      const std::string& code = rows[i][j];
      // mapData marks any non-empty code as walkable, even one getTypeFromString does not
      // recognise, whose slot in map.cells stays null.
      mapData.push_back(!code.empty());
      std::optional<CellType> type = Com::getTypeFromString(code);
      if (!type) {
        map.cells.push_back(nullptr);
        continue;
      }
      auto cell = std::make_unique<CellRecord>();
      cell->pic = code;
      cell->i = i;
      cell->j = j;
      // idx counts only recognised cells, so with a hole at (0,0) the cell at (0,1) gets idx 0.
      cell->idx = index;
      cell->type = *type;
      cell->particleSystem = lowerName(type->index());
      cell->state.isHappy = *type == CellType::COLOR;
      cell->state.isBroken = *type == CellType::BROKEN;
      // Teleports are numbered from 1 and mad teleports from 20, each in reading order. Only these
      // get a teleportId of 0 or more.
      if (*type == CellType::TELEPORT) cell->state.teleportId = teleportCounter++;
      if (*type == CellType::MADTELEPORT) cell->state.teleportId = madCounter++;
      if (*type == CellType::COLOR) colors.push_back(type->colorName());
      if (cell->state.teleportId >= 0) teleports[cell->state.teleportId] = cell.get();
      indexTable[index] = NeighbourEntry{cell.get()};
      ++index;
      if (*type == CellType::NEUTRAL) {
        neutrals.push_back(cell.get());
        ++neutralCount;
        timers.push_back({i, j});
      }
      if (*type == CellType::START) starts.push_back(cell.get());
      map.cells.push_back(cell.get());
      owned_.push_back(std::move(cell));
    }
  }

  // map.cells holds rowTotal * colTotal slots in row order, so (i, j) is at i * colTotal + j.
  auto at = [&](int i, int j) { return map.cells[size_t(i) * colTotal + j]; };
  // Only right and down are looked up, and left and up are written from the other side, so each
  // pair is linked once. A hole leaves both sides at -1.
  for (const std::unique_ptr<CellRecord>& cell : owned_) {
    if (cell->j + 1 < colTotal) {
      if (CellRecord* r = at(cell->i, cell->j + 1)) {
        cell->right = r;
        indexTable[cell->idx].right = r->idx;
        indexTable[r->idx].left = cell->idx;
      }
    }
    if (cell->i + 1 < rowTotal) {
      if (CellRecord* d = at(cell->i + 1, cell->j)) {
        cell->down = d;
        indexTable[cell->idx].down = d->idx;
        indexTable[d->idx].up = cell->idx;
      }
    }
    if (cell->state.teleportId >= 0) telorder.push_back(cell->state.teleportId);
  }
  std::sort(telorder.begin(), telorder.end());
  // Stays -1 when the level has no start, since getStart then returns null before setting it.
  map.time = -1;
  return getStart();
}

CellRecord* Map::getStart() {
  if (starts.empty()) return nullptr;
  int pick = random_(int(starts.size()));
  CellRecord* start = starts[std::clamp(pick, 0, int(starts.size()) - 1)];

  std::vector<int> distances;
  for (const Position& p : timers) {
    double di = p.x - start->i;
    double dj = p.y - start->j;
    distances.push_back(int(std::ceil(std::sqrt(di * di + dj * dj))));
  }
  std::sort(distances.begin(), distances.end());

  int fire = getRequiredFire();
  if (fire <= 2) {
    map.time = 12;
  } else {
    // Example: 7 neutrals need 3 fire and use 2.5. Distances 2, 3, 4 give 1 + ceil(7.5) +
    // ceil(11.25) + ceil(15) = 1 + 8 + 12 + 15 = 36 seconds.
    double f = neutralCount < 10 ? NEED : DIST_COEFF;
    int time = 1;
    for (int k = 0; k < fire && k < int(distances.size()); ++k) time += int(std::ceil(distances[k] * DIST_COEFF * f));
    map.time = time;
  }
  return start;
}

int Map::getRequiredFire() const {
  if (neutralCount == 0) return 0;
  // Up to 4 neutrals need one fire. From 5 on, 7 neutrals give (14 + 4) / 5 = 3.
  if (neutralCount <= 4) return 1;
  // n / 2.5 rounded up, in integers.
  return (2 * neutralCount + 4) / 5;
}

std::vector<CellType> Map::getTypes() const {
  std::vector<CellType> types;
  std::set<std::string> seen;
  for (const auto& [index, entry] : indexTable) {
    if (entry.cell->type == CellType::COLOR) continue;
    if (seen.insert(entry.cell->type.toString()).second) types.push_back(entry.cell->type);
  }
  return types;
}

bool Map::isWalkable(int x, int y) const {
  // Here x is the column and y the row. The wide type keeps the product from overflowing, and a
  // position outside mapData is not walkable.
  long long position = (long long)x + (long long)y * colTotal;
  return position >= 0 && position < (long long)mapData.size() && mapData[size_t(position)];
}

bool Map::addMean() {
  if (neutrals.empty()) return false;
  int pick = std::clamp(random_(int(neutrals.size())), 0, int(neutrals.size()) - 1);
  // The chosen neutral leaves the list so it is never made mean twice. neutralCount, and so the
  // required fire, stays as it was.
  neutrals[pick]->state.isMean = true;
  neutrals.erase(neutrals.begin() + pick);
  return true;
}

NeighbourEntry* Map::getCell(int idx) {
  auto it = indexTable.find(idx);
  return it == indexTable.end() ? nullptr : &it->second;
}

CellRecord* Map::getTeleport(int id) {
  auto it = teleports.find(id);
  return it == teleports.end() ? nullptr : it->second;
}

void Map::removeCell(int idx) {
  auto it = indexTable.find(idx);
  if (it == indexTable.end()) return;
  const NeighbourEntry& entry = it->second;
  // A missing side is -1, which no cell has, so getCell returns null and nothing changes.
  if (NeighbourEntry* n = getCell(entry.left)) n->right = -1;
  if (NeighbourEntry* n = getCell(entry.up)) n->down = -1;
  if (NeighbourEntry* n = getCell(entry.down)) n->up = -1;
  if (NeighbourEntry* n = getCell(entry.right)) n->left = -1;
  indexTable.erase(it);
}
