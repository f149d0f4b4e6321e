#include "LevelSolver.h"

#include "AppStateGame.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <deque>
#include <queue>
#include <sstream>
#include <unordered_map>

namespace {

// Durations in tenths of a second.
constexpr int kMove = 5;
constexpr int kFlame = 3;
constexpr int kLastFlame = 5;  // a beginner's last fire fades to black for 0.5 s before the timer stops
constexpr int kTeleport = 13;
constexpr int kBackToStart = 20;
constexpr int kAutoWait = 7;
constexpr int kIron = 20;
constexpr int kPause = 50;

constexpr uint64_t kFireDone = ~uint64_t(0);
constexpr size_t kMaxStates = 6'000'000;

enum Event : uint8_t {
  PLAYER = 0,
  MOVE_WEIRD,  // a move in weird mode: a normal arrival or a detour (arg: the real destination)
  FAKE_MOVE,   // a move off a fake cell: back to the stored cell or another detour
  AUTO,        // arrival on an automatic cell: one of its open directions
  BACK,        // arrival on a back-to-start cell: one of the start cells
  WEIRD_DRAW,  // arrival on a weird cell while weird mode is off: on or off
  MAD,         // a mad teleport activated: any teleport of the grid
};

// HELD: a pause cell has held the timer since the last fire rose; the next one adds no time.
enum Flag : uint8_t { FAKE = 1, WEIRD = 2, GATHER = 4, HELD = 8 };

struct Node {
  uint64_t used = 0;       // fire cells drained (kFireDone once the required fire is in)
  uint32_t broken = 0;     // broken cells removed
  uint16_t pos = 0;        // the cell; during a detour the stored real cell
  uint16_t confirmed = 0;  // colours confirmed
  uint16_t pending = 0;    // colour cell waiting for its twin, + 1
  uint16_t arg = 0;
  uint8_t flags = 0;
  uint8_t pause = 0;  // tenths of a second the timer is still held by a pause cell
  uint8_t event = PLAYER;
  uint8_t pad = 0;

  bool operator==(const Node& o) const { return std::memcmp(this, &o, sizeof(Node)) == 0; }
};
static_assert(sizeof(Node) == 24);

struct NodeHash {
  size_t operator()(const Node& n) const {
    uint64_t words[3];
    std::memcpy(words, &n, sizeof words);
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (uint64_t w : words) {
      h ^= w + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
      h *= 0xBF58476D1CE4E5B9ull;
    }
    return size_t(h ^ (h >> 31));
  }
};

// Edge tags: the player's input, or which outcome of chance.
enum Tag : uint8_t { T_LEFT, T_RIGHT, T_UP, T_DOWN, T_ACTIVATE, T_OUTCOME, T_NORMAL, T_DETOUR, T_RETURN };

struct Edge {
  int to;
  int16_t dt;  // tenths of timed seconds
  uint8_t dm;  // moves
  uint8_t tag;
};

constexpr int WIN = 0;

struct Cost {
  int time = 0;
  int moves = 0;
  bool operator<(const Cost& o) const { return time != o.time ? time < o.time : moves < o.moves; }
  bool operator>(const Cost& o) const { return o < *this; }
  Cost operator+(const Cost& o) const { return {time + o.time, moves + o.moves}; }
};
constexpr Cost kInfinite{std::numeric_limits<int>::max() / 4, std::numeric_limits<int>::max() / 4};

}  // namespace

struct LevelSolver::Impl {
  Map map{"solver", [this](int bound) { return std::clamp(pick, 0, bound - 1); }};
  int pick = 0;
  SolverRules rules;
  bool timed = false;

  struct Cell {
    CellType::Index kind;
    int nb[4] = {-1, -1, -1, -1};  // left, right, up, down
    int colour = -1;
    int broken = -1;  // bit among the broken cells
    int fire = -1;    // bit among the fire cells (neutral and placed mean)
    int teleportNext = -1;
    int row = 0, col = 0;
  };
  std::vector<Cell> cells;
  std::vector<std::string> colourNames;
  std::vector<int> starts;
  std::vector<int> teleportCells;  // in the order of the grid's teleport numbers
  uint16_t allColours = 0;
  std::string tooLarge;

  // The explored game.
  std::vector<Node> nodes;
  std::unordered_map<Node, int, NodeHash> index;
  std::vector<uint32_t> edgeBegin;
  std::vector<Edge> edges;
  std::vector<uint8_t> losing;    // chance can end the attempt here (an eject, a stuck automatic cell)
  std::vector<uint8_t> deadAuto;  // an automatic cell with no open direction
  bool overflow = false;

  explicit Impl(const std::string& data, SolverRules r) : rules(r) {
    map.load(data);
    int colourCount = 0, brokenCount = 0, fireCount = 0;
    cells.resize(map.indexTable.size());
    for (auto& [idx, entry] : map.indexTable) {
      Cell& c = cells[size_t(idx)];
      const CellRecord& rec = *entry.cell;
      c.kind = rec.type.index();
      c.nb[0] = entry.left;
      c.nb[1] = entry.right;
      c.nb[2] = entry.up;
      c.nb[3] = entry.down;
      c.row = rec.i;
      c.col = rec.j;
      if (c.kind == CellType::COLOR && !rules.special) {
        auto at = std::find(colourNames.begin(), colourNames.end(), rec.pic);
        if (at == colourNames.end()) {
          colourNames.push_back(rec.pic);
          at = colourNames.end() - 1;
        }
        c.colour = int(at - colourNames.begin());
        colourCount = int(colourNames.size());
      }
      if (c.kind == CellType::BROKEN) c.broken = brokenCount++;
      if ((c.kind == CellType::NEUTRAL || c.kind == CellType::MEAN) && !rules.special) c.fire = fireCount++;
    }
    for (CellRecord* s : map.starts) starts.push_back(s->idx);
    const std::vector<int>& order = map.getTelOrder();
    for (size_t k = 0; k < order.size(); ++k) {
      int from = map.getTeleport(order[k])->idx;
      teleportCells.push_back(from);
      cells[size_t(from)].teleportNext = map.getTeleport(order[(k + 1) % order.size()])->idx;
    }
    if (colourCount > 16) tooLarge = "more than 16 colours";
    if (brokenCount > 32) tooLarge = "more than 32 broken cells";
    if (fireCount > 63) tooLarge = "more than 63 neutral and mean cells";
    if (cells.size() > 60000) tooLarge = "too many cells";
    allColours = uint16_t((1u << colourCount) - 1);
    timed = !rules.special && map.useTime();
  }

  bool gathering(const Node& n) const { return n.flags & GATHER; }
  bool fireDone(const Node& n) const { return n.used == kFireDone || rules.requiredFire <= 0; }

  int neighbour(const Node& n, int cell, int dir) const {
    int t = cells[size_t(cell)].nb[dir];
    if (t >= 0 && cells[size_t(t)].broken >= 0 && (n.broken >> cells[size_t(t)].broken & 1)) return -1;
    return t;
  }

  // Charges d tenths of timed play from n onwards: the pause cell's hold comes off first.
  int charge(Node& n, int d) const {
    if (!timed || !gathering(n)) return 0;
    int held = std::min<int>(n.pause, d);
    n.pause = uint8_t(n.pause - held);
    return d - held;
  }

  int intern(const Node& n) {
    auto [it, added] = index.try_emplace(n, int(nodes.size()));
    if (added) {
      nodes.push_back(n);
      if (nodes.size() > kMaxStates) overflow = true;
    }
    return it->second;
  }

  // The mask arrives on cell t. Returns the node play goes on from, or -1 when the
  // attempt ends there (an eject cell); `cost` grows by a rising flame when fire is taken.
  int arrive(Node n, int t, bool normalStep, int& cost) {
    const Cell& c = cells[size_t(t)];
    n.pos = uint16_t(t);
    n.flags &= uint8_t(~FAKE);
    n.event = PLAYER;
    n.arg = 0;
    switch (c.kind) {
      case CellType::EJECT:
        return -1;
      case CellType::AUTO:
        n.event = AUTO;
        break;
      case CellType::BACKTOSTART:
        n.event = BACK;
        break;
      case CellType::WEIRD:
        if (!(n.flags & WEIRD)) n.event = WEIRD_DRAW;
        break;
      case CellType::PAUSE:
        if (timed && gathering(n) && !(n.flags & HELD)) {
          n.pause = kPause;
          n.flags |= HELD;
        }
        break;
      case CellType::NEUTRAL:
      case CellType::MEAN:
        if (gathering(n) && !fireDone(n) && c.fire >= 0 && !(n.used >> c.fire & 1) &&
            (normalStep || c.kind == CellType::MEAN)) {
          n.used |= uint64_t(1) << c.fire;
          bool last = std::popcount(n.used) >= rules.requiredFire;
          cost += charge(n, last ? kLastFlame : kFlame);
          n.pause = 0;
          n.flags &= uint8_t(~HELD);
          if (last) n.used = kFireDone;
        }
        break;
      default:
        break;
    }
    return intern(n);
  }

  void edge(int to, int dt, int dm, Tag tag) { edges.push_back({to, int16_t(dt), uint8_t(dm), uint8_t(tag)}); }

  // A move from node s (standing on a real cell) towards t.
  void move(const Node& s, int t, int extraWait, Tag tag, int dm) {
    Node n = s;
    n.event = PLAYER;
    const Cell& from = cells[s.pos];
    if (from.broken >= 0) n.broken |= 1u << from.broken;
    int cost = charge(n, kMove + extraWait + (from.kind == CellType::IRON ? kIron : 0));
    if (n.flags & WEIRD) {
      n.event = MOVE_WEIRD;
      n.arg = uint16_t(t);
      edge(intern(n), cost, dm, tag);
      return;
    }
    int to = arrive(n, t, true, cost);
    if (to < 0) {
      if (tag >= T_OUTCOME) losing[losing.size() - 1] = 1;
      return;
    }
    edge(to, cost, dm, tag);
  }

  void expand(int u) {
    Node s = nodes[size_t(u)];
    switch (s.event) {
      case PLAYER: {
        if (s.flags & FAKE) {
          Node n = s;
          int cost = charge(n, kMove);
          n.event = FAKE_MOVE;
          edge(intern(n), cost, 1, T_LEFT);
          return;
        }
        for (int dir = 0; dir < 4; ++dir) {
          int t = neighbour(s, s.pos, dir);
          if (t < 0 || cells[size_t(t)].kind == CellType::EJECT) continue;  // the player never walks into an eject
          move(s, t, 0, Tag(dir), 1);
        }
        activate(s);
        return;
      }
      case MOVE_WEIRD: {
        Node n = s;
        int cost = 0;
        int to = arrive(n, s.arg, true, cost);
        if (to < 0) {
          losing[size_t(u)] = 1;
        } else {
          edge(to, cost, 0, T_NORMAL);
        }
        Node fake = s;
        fake.event = PLAYER;
        fake.arg = 0;
        fake.pos = s.arg;
        fake.flags |= FAKE;
        edge(intern(fake), 0, 0, T_DETOUR);
        return;
      }
      case FAKE_MOVE: {
        int cost = 0;
        int to = arrive(s, s.pos, false, cost);
        if (to < 0) {
          losing[size_t(u)] = 1;
        } else {
          edge(to, cost, 0, T_RETURN);
        }
        Node fake = s;
        fake.event = PLAYER;
        edge(intern(fake), 0, 0, T_DETOUR);
        return;
      }
      case AUTO: {
        int open = 0;
        for (int dir = 0; dir < 4; ++dir) {
          int t = neighbour(s, s.pos, dir);
          if (t < 0) continue;
          ++open;
          move(s, t, kAutoWait, T_OUTCOME, 1);
        }
        if (open == 0) {
          losing[size_t(u)] = 1;
          deadAuto[size_t(u)] = 1;
        }
        return;
      }
      case BACK:
        jumps(s, starts, kBackToStart);
        return;
      case WEIRD_DRAW:
        for (bool on : {true, false}) {
          Node n = s;
          n.event = PLAYER;
          if (on) n.flags |= WEIRD;
          edge(intern(n), 0, 0, T_OUTCOME);
        }
        return;
      case MAD:
        jumps(s, teleportCells, kTeleport);
        return;
    }
  }

  // Chance puts the mask on any of the targets behind a flash that lasts d; no arrival follows.
  void jumps(const Node& s, const std::vector<int>& targets, int d) {
    for (int target : targets) {
      Node n = s;
      n.event = PLAYER;
      n.pos = uint16_t(target);
      int cost = charge(n, d);
      edge(intern(n), cost, 0, T_OUTCOME);
    }
  }

  void activate(const Node& s) {
    const Cell& here = cells[s.pos];
    Node n = s;
    switch (here.kind) {
      case CellType::TELEPORT: {
        n.pos = uint16_t(here.teleportNext);
        int cost = charge(n, kTeleport);
        edge(intern(n), cost, 0, T_ACTIVATE);
        return;
      }
      case CellType::MADTELEPORT:
        n.event = MAD;
        edge(intern(n), 0, 0, T_ACTIVATE);
        return;
      case CellType::START:
        if (!rules.special && gathering(s) && fireDone(s)) edge(WIN, 0, 0, T_ACTIVATE);
        return;
      case CellType::RAINBOW:
      case CellType::SHADOW:
        if (rules.special) edge(WIN, 0, 0, T_ACTIVATE);
        return;
      case CellType::COLOR: {
        if (rules.special || gathering(s) || here.colour < 0) return;
        uint16_t bit = uint16_t(1u << here.colour);
        if ((s.confirmed & bit) || s.pending == s.pos + 1) return;
        if (s.pending && cells[s.pending - 1u].colour == here.colour) {
          n.confirmed |= bit;
          n.pending = 0;
          if (n.confirmed == allColours) {
            n.flags |= GATHER;
            n.pause = 0;
          }
        } else {
          n.pending = uint16_t(s.pos + 1);
        }
        edge(intern(n), 0, 0, T_ACTIVATE);
        return;
      }
      default:
        return;
    }
  }

  // Explores every node reachable from the given ones.
  void explore(const std::vector<Node>& from) {
    nodes.clear();
    index.clear();
    edges.clear();
    edgeBegin.clear();
    losing.clear();
    deadAuto.clear();
    overflow = false;
    Node win;
    win.event = 255;
    intern(win);
    for (const Node& n : from) intern(n);
    for (size_t u = 0; u < nodes.size() && !overflow; ++u) {
      edgeBegin.push_back(uint32_t(edges.size()));
      losing.push_back(0);
      deadAuto.push_back(0);
      if (u != WIN) expand(int(u));
    }
    edgeBegin.push_back(uint32_t(edges.size()));
  }

  bool isPlayer(int u) const { return nodes[size_t(u)].event == PLAYER; }

  // Reverse adjacency: for each node, the edges that lead into it.
  std::vector<uint32_t> revBegin;
  std::vector<uint32_t> revEdge;  // edge number
  std::vector<int> edgeFrom;

  void buildReverse() {
    size_t n = nodes.size();
    edgeFrom.assign(edges.size(), 0);
    for (size_t u = 0; u + 1 < edgeBegin.size(); ++u)
      for (uint32_t e = edgeBegin[u]; e < edgeBegin[u + 1]; ++e) edgeFrom[e] = int(u);
    revBegin.assign(n + 1, 0);
    for (const Edge& e : edges) ++revBegin[size_t(e.to) + 1];
    for (size_t k = 0; k < n; ++k) revBegin[k + 1] += revBegin[k];
    revEdge.assign(edges.size(), 0);
    std::vector<uint32_t> fill(revBegin.begin(), revBegin.end() - 1);
    for (uint32_t e = 0; e < edges.size(); ++e) revEdge[fill[size_t(edges[e].to)]++] = e;
  }

  // Nodes from which some play, with chance on the player's side, reaches a win.
  std::vector<uint8_t> canWin(bool orGather = false) const {
    std::vector<uint8_t> reach(nodes.size(), 0);
    std::vector<int> stack{WIN};
    reach[WIN] = 1;
    for (size_t u = 1; orGather && u < nodes.size(); ++u)
      if (nodes[u].flags & GATHER) {
        reach[u] = 1;
        stack.push_back(int(u));
      }
    while (!stack.empty()) {
      int v = stack.back();
      stack.pop_back();
      for (uint32_t k = revBegin[size_t(v)]; k < revBegin[size_t(v) + 1]; ++k) {
        int u = edgeFrom[revEdge[k]];
        if (!reach[size_t(u)]) {
          reach[size_t(u)] = 1;
          stack.push_back(u);
        }
      }
    }
    return reach;
  }

  // The nodes from which the player can play so that a win stays within reach whatever
  // chance draws.
  std::vector<uint8_t> sureWin() const {
    size_t n = nodes.size();
    std::vector<uint8_t> in(n, 1);
    std::vector<int> inside(n, 0);  // a player's successors still in the set
    std::vector<int> gone;
    for (size_t u = 1; u < n; ++u) {
      inside[u] = int(edgeBegin[u + 1] - edgeBegin[u]);
      if (losing[u] || inside[u] == 0) {
        in[u] = 0;
        gone.push_back(int(u));
      }
    }
    for (bool changed = true; changed;) {
      // Keep only what stays inside: chance must not leave the set, the player must be able to stay.
      while (!gone.empty()) {
        int v = gone.back();
        gone.pop_back();
        for (uint32_t k = revBegin[size_t(v)]; k < revBegin[size_t(v) + 1]; ++k) {
          int u = edgeFrom[revEdge[k]];
          if (!in[size_t(u)]) continue;
          if (!isPlayer(u) || --inside[size_t(u)] == 0) {
            in[size_t(u)] = 0;
            gone.push_back(u);
          }
        }
      }
      // Then keep only what can still reach a win inside the set.
      std::vector<uint8_t> reach(n, 0);
      std::vector<int> stack{WIN};
      reach[WIN] = 1;
      while (!stack.empty()) {
        int v = stack.back();
        stack.pop_back();
        for (uint32_t k = revBegin[size_t(v)]; k < revBegin[size_t(v) + 1]; ++k) {
          int u = edgeFrom[revEdge[k]];
          if (in[size_t(u)] && !reach[size_t(u)]) {
            reach[size_t(u)] = 1;
            stack.push_back(u);
          }
        }
      }
      changed = false;
      for (size_t u = 1; u < n; ++u)
        if (in[u] && !reach[u]) {
          in[u] = 0;
          gone.push_back(int(u));
          changed = true;
        }
    }
    return in;
  }

  // Whether chance's outcome along edge e counts for the worst case: a detour is charged
  // as one move there and back rather than as an outcome of its own.
  static bool counted(const Edge& e) { return e.tag != T_DETOUR; }

  std::vector<Cost> value;
  std::vector<int> best;  // the edge chosen (player) or the worst outcome (chance)

  // Fastest plans inside the sure set, chance at its worst: Knuth's generalisation of
  // Dijkstra's algorithm run backwards from the win.
  void solve(const std::vector<uint8_t>& in) {
    size_t n = nodes.size();
    value.assign(n, kInfinite);
    best.assign(n, -1);
    std::vector<Cost> partial(n, Cost{0, 0});
    std::vector<int> remaining(n, 0);
    std::vector<uint8_t> done(n, 0);
    for (size_t u = 1; u < n; ++u) {
      if (!in[u] || isPlayer(int(u))) continue;
      for (uint32_t e = edgeBegin[u]; e < edgeBegin[u + 1]; ++e) remaining[u] += counted(edges[e]);
    }
    using Item = std::pair<std::pair<int, int>, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue, stuck;
    auto push = [&](std::priority_queue<Item, std::vector<Item>, std::greater<>>& q, Cost c, int u) {
      q.push({{c.time, c.moves}, u});
    };
    value[WIN] = {0, 0};
    push(queue, value[WIN], WIN);
    for (;;) {
      if (queue.empty()) {
        // Chance can only hold the mask in a loop here: let it through on its known outcomes.
        while (!stuck.empty()) {
          auto [c, u] = stuck.top();
          stuck.pop();
          if (done[size_t(u)] || Cost{c.first, c.second} < partial[size_t(u)]) continue;
          value[size_t(u)] = partial[size_t(u)];
          push(queue, value[size_t(u)], u);
          break;
        }
        if (queue.empty()) break;
      }
      auto [c, v] = queue.top();
      queue.pop();
      if (done[size_t(v)] || Cost{c.first, c.second} > value[size_t(v)]) continue;
      done[size_t(v)] = 1;
      for (uint32_t k = revBegin[size_t(v)]; k < revBegin[size_t(v) + 1]; ++k) {
        uint32_t e = revEdge[k];
        int u = edgeFrom[e];
        if (!in[size_t(u)] || done[size_t(u)]) continue;
        const Edge& edge = edges[e];
        Cost through = value[size_t(v)] + Cost{edge.dt, edge.dm};
        if (isPlayer(u)) {
          if (through < value[size_t(u)]) {
            value[size_t(u)] = through;
            best[size_t(u)] = int(e);
            push(queue, through, u);
          }
          continue;
        }
        if (!counted(edge)) continue;
        if (nodes[size_t(u)].event == MOVE_WEIRD)
          through = through + Cost{timed && gathering(nodes[size_t(u)]) ? kMove : 0, 1};
        if (best[size_t(u)] < 0 || through > partial[size_t(u)]) {
          partial[size_t(u)] = through;
          best[size_t(u)] = int(e);
        }
        if (--remaining[size_t(u)] == 0) {
          value[size_t(u)] = partial[size_t(u)];
          push(queue, value[size_t(u)], u);
        } else {
          push(stuck, partial[size_t(u)], u);
        }
      }
    }
  }

  // Fewest moves to a win with chance on the player's side.
  std::vector<int> luckyMoves() const {
    std::vector<int> dist(nodes.size(), -1);
    std::deque<int> queue{WIN};
    dist[WIN] = 0;
    std::vector<uint8_t> settled(nodes.size(), 0);
    while (!queue.empty()) {
      int v = queue.front();
      queue.pop_front();
      if (settled[size_t(v)]) continue;
      settled[size_t(v)] = 1;
      for (uint32_t k = revBegin[size_t(v)]; k < revBegin[size_t(v) + 1]; ++k) {
        const Edge& e = edges[revEdge[k]];
        int u = edgeFrom[revEdge[k]];
        int d = dist[size_t(v)] + e.dm;
        if (dist[size_t(u)] < 0 || d < dist[size_t(u)]) {
          dist[size_t(u)] = d;
          if (e.dm == 0) {
            queue.push_front(u);
          } else {
            queue.push_back(u);
          }
        }
      }
    }
    return dist;
  }

  std::string where(int cell) const {
    const Cell& c = cells[size_t(cell)];
    return "row " + std::to_string(c.row + 1) + " column " + std::to_string(c.col + 1);
  }

  // Automatic cells reached from `cell` by automatic moves alone never lead anywhere else.
  bool autoLoop(const Node& s) const {
    std::vector<int> seen{s.pos}, todo{s.pos};
    while (!todo.empty()) {
      int c = todo.back();
      todo.pop_back();
      for (int dir = 0; dir < 4; ++dir) {
        int t = neighbour(s, c, dir);
        if (t < 0) continue;
        if (cells[size_t(t)].kind != CellType::AUTO) return false;
        if (std::find(seen.begin(), seen.end(), t) == seen.end()) {
          seen.push_back(t);
          todo.push_back(t);
        }
      }
    }
    return true;
  }

  // Whether a start cell can still be reached from where n stands, over the grid as it
  // is now, teleports and back-to-start cells.
  bool startInReach(const Node& n) const {
    std::vector<uint8_t> seen(cells.size(), 0);
    std::vector<int> todo{n.pos};
    seen[n.pos] = 1;
    while (!todo.empty()) {
      int c = todo.back();
      todo.pop_back();
      const Cell& cell = cells[size_t(c)];
      if (cell.kind == CellType::START || cell.kind == CellType::BACKTOSTART) return true;
      std::vector<int> next;
      for (int dir = 0; dir < 4; ++dir) next.push_back(neighbour(n, c, dir));
      if (cell.kind == CellType::TELEPORT) next.push_back(cell.teleportNext);
      if (cell.kind == CellType::MADTELEPORT) next.insert(next.end(), teleportCells.begin(), teleportCells.end());
      for (int t : next)
        if (t >= 0 && !seen[size_t(t)] && cells[size_t(t)].kind != CellType::EJECT) {
          seen[size_t(t)] = 1;
          todo.push_back(t);
        }
    }
    return false;
  }

  Node startNode(int cell) const {
    Node n;
    n.pos = uint16_t(cell);
    return n;
  }
};

LevelSolver::LevelSolver(const std::string& data, SolverRules rules) : impl_(std::make_unique<Impl>(data, rules)) {}
LevelSolver::~LevelSolver() = default;

Map& LevelSolver::grid() { return impl_->map; }

SolverRules LevelSolver::rulesOf(const LevelRecord& level, bool special) {
  SolverRules rules;
  rules.special = special;
  if (!special) {
    Map grid("rules", [](int) { return 0; });
    grid.load(level.data);
    rules.requiredFire = level.masks && *level.masks > 0 ? *level.masks : grid.getRequiredFire();
  }
  return rules;
}

int LevelSolver::budget(const LevelRecord& level, Map& grid, bool gamepad, bool easy) {
  return AppStateGame::timeBudget(level, grid, gamepad, easy);
}

LevelReport LevelSolver::check(const LevelRecord& level) {
  Impl& s = *impl_;
  LevelReport report;
  report.timed = s.timed;
  if (!s.tooLarge.empty()) {
    report.faults.push_back("too large for the solver: " + s.tooLarge);
    return report;
  }
  if (s.starts.empty()) return report;
  std::vector<Node> from;
  for (int start : s.starts) from.push_back(s.startNode(start));
  s.explore(from);
  report.states = s.nodes.size();
  if (s.overflow) {
    report.faults.push_back("too many states for the solver to prove");
    return report;
  }
  s.buildReverse();

  // Dead ends the player can walk into: outside a running timer nothing would end them.
  std::vector<uint8_t> reach = s.canWin();
  // With a timer, time running out ends whatever the gather phase gets stuck in.
  std::vector<uint8_t> reachGather = s.canWin(s.timed);
  std::vector<std::string> dead;
  auto note = [&](const std::string& text) {
    if (std::find(dead.begin(), dead.end(), text) == dead.end()) dead.push_back(text);
  };
  for (size_t u = 1; u < s.nodes.size(); ++u) {
    const Node& n = s.nodes[u];
    if (s.deadAuto[u]) {
      note("the automatic cell at " + s.where(n.pos) + " can be reached with no open direction");
    } else if (n.event == AUTO && !reach[u] && s.autoLoop(n)) {
      note("the automatic cells from " + s.where(n.pos) + " only lead to one another");
    } else if (!reachGather[u]) {
      std::string what = n.flags & GATHER ? "the gather phase" : "the colour phase";
      note("a dead end: from " + s.where(n.pos) + " in " + what + " no win can be reached any more");
    } else if (!reach[u] && n.event == PLAYER && !s.startInReach(n)) {
      note("a dead end: from " + s.where(n.pos) + " every start cell is cut off");
    }
  }
  for (size_t k = 0; k < dead.size() && k < 3; ++k) report.faults.push_back(dead[k]);
  if (dead.size() > 3) report.faults.push_back("and " + std::to_string(dead.size() - 3) + " more dead ends");

  std::vector<uint8_t> sure = s.sureWin();
  s.solve(sure);
  std::vector<int> lucky = s.luckyMoves();
  for (size_t k = 0; k < s.starts.size(); ++k) {
    StartReport r;
    r.cell = s.starts[k];
    int u = s.index.at(s.startNode(r.cell));
    r.winnable = sure[size_t(u)] && s.value[size_t(u)].time < kInfinite.time;
    r.luckyMoves = lucky[size_t(u)];
    if (r.winnable) {
      r.moves = s.value[size_t(u)].moves;
      r.gatherSeconds = s.value[size_t(u)].time / 10.0;
    }
    s.pick = int(k);
    s.map.getStart();
    r.budget = budget(level, s.map, false);
    r.padBudget = budget(level, s.map, true);
    report.starts.push_back(r);
  }
  return report;
}

SolverPlan LevelSolver::plan(const PlayPosition& from) {
  Impl& s = *impl_;
  SolverPlan result;
  if (!s.tooLarge.empty() || (from.cell < 0 && from.storedCell < 0)) return result;
  Node n;
  bool fake = from.storedCell >= 0;
  n.pos = uint16_t(fake ? from.storedCell : from.cell);
  if (n.pos >= s.cells.size()) return result;
  if (fake) n.flags |= FAKE;
  if (from.weirdMode || fake) n.flags |= WEIRD;
  for (const std::string& colour : from.confirmedColours) {
    auto at = std::find(s.colourNames.begin(), s.colourNames.end(), colour);
    if (at != s.colourNames.end()) n.confirmed |= uint16_t(1u << (at - s.colourNames.begin()));
  }
  if (!s.rules.special && (from.gathering || (n.confirmed == s.allColours && s.allColours))) n.flags |= GATHER;
  if (from.pendingCell >= 0 && size_t(from.pendingCell) < s.cells.size()) n.pending = uint16_t(from.pendingCell + 1);
  for (int b : from.brokenRemoved)
    if (b >= 0 && size_t(b) < s.cells.size() && s.cells[size_t(b)].broken >= 0) n.broken |= 1u << s.cells[size_t(b)].broken;
  for (int f : from.fireTaken)
    if (f >= 0 && size_t(f) < s.cells.size() && s.cells[size_t(f)].fire >= 0) n.used |= uint64_t(1) << s.cells[size_t(f)].fire;
  int taken = std::popcount(n.used);
  bool drainFirst = false;
  int firstCost = 0;
  const Impl::Cell& here = s.cells[n.pos];
  if (from.standingOnMean && (n.flags & GATHER) && !fake && taken < s.rules.requiredFire && here.fire >= 0 &&
      !(n.used >> here.fire & 1)) {
    n.used |= uint64_t(1) << here.fire;
    ++taken;
    drainFirst = true;
    firstCost = taken >= s.rules.requiredFire ? kLastFlame : kFlame;
  }
  if (taken >= s.rules.requiredFire && s.rules.requiredFire > 0) n.used = kFireDone;

  s.explore({n});
  if (s.overflow) return result;
  s.buildReverse();
  std::vector<uint8_t> sure = s.sureWin();
  s.solve(sure);
  int u = 1;
  result.winnable = sure[size_t(u)] && s.value[size_t(u)].time < kInfinite.time;
  if (!result.winnable) return result;
  if (drainFirst) result.steps.push_back({SolverAction::Activate, n.pos, false});
  result.moves = s.value[size_t(u)].moves;
  result.gatherSeconds = (s.value[size_t(u)].time + (s.timed ? firstCost : 0)) / 10.0;
  result.fitsTime = !s.timed || !(n.flags & GATHER) || result.gatherSeconds <= from.timeLeft;
  while (u != WIN && result.steps.size() < 100000) {
    int e = s.best[size_t(u)];
    if (e < 0) break;
    const Edge& chosen = s.edges[size_t(e)];
    SolverAction action = chosen.tag <= T_DOWN ? SolverAction(chosen.tag) : SolverAction::Activate;
    bool random = false;
    int v = chosen.to;
    while (v != WIN && !s.isPlayer(v)) {
      random = true;
      int next = s.best[size_t(v)];
      if (next < 0) break;
      v = s.edges[size_t(next)].to;
    }
    result.steps.push_back({action, v == WIN ? -1 : int(s.nodes[size_t(v)].pos), random});
    // The explored game takes a mean cell's fire with the step onto it; on the screen
    // the fire is only given when the player activates the cell.
    if (!random && v != WIN && action != SolverAction::Activate && s.nodes[size_t(v)].used != s.nodes[size_t(u)].used)
      result.steps.push_back({SolverAction::Activate, int(s.nodes[size_t(v)].pos), false});
    u = v;
  }
  return result;
}
