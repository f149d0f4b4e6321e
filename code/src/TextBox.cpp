#include "TextBox.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <queue>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include "App.h"
#include "Assets.h"
#include "GameError.h"
#include "StringTools.h"

TextBox::TextBox(const std::string& fontDescription, const std::string& fontPage)
    : font(loadFont(fontDescription, fontPage)) {}

TextBox::TextBox(platform::PxBitmapFontPtr font) : font(std::move(font)) {}

platform::PxBitmapFontPtr TextBox::loadFont(const std::string& description, const std::string& page) {
  std::optional<std::string> text = Assets::getText(description);
  if (!text) throw GameError("Font description missing: " + description);
  platform::BitmapDataPtr image = Assets::getBitmapData(page);
  if (!image) throw GameError("Font page missing: " + page);
  try {
    return platform::PxBitmapFont::loadAngelCode(image, *text);
  } catch (const std::runtime_error& e) {
    throw GameError(description + ": " + e.what());
  }
}

void TextBox::update() {
  if (txt) txt->alpha = alpha;
}

void TextBox::setText(const std::string& text) {
  if (!txt) throw GameError("TextBox.setText: nothing written yet");
  txt->setText(text);
}

void TextBox::setColor(uint32_t color) {
  if (!txt) throw GameError("TextBox.setColor: nothing written yet");
  txt->setColor(color);
}

void TextBox::write(const std::string& text, double atY, int width) {
  if (txt) {
    removeChild(txt);
    txt.reset();
  }
  txt = std::make_shared<platform::PxTextField>(font);
  addChild(txt);
  txt->setColor(0xFFFFFF);
  txt->setUseColor(true);
  txt->setText(text);
  txt->setMultiLine(true);
  txt->setFieldWidth(width >= 1 ? width : int(App::instance->stageWidth));
  txt->setAlignment(platform::PxTextAlign::CENTER);
  txt->alpha = alpha;
  if (atY >= 0) {
    y = atY;
  } else {
    int lines = 1;
    for (char c : text) lines += c == '\n';
    y = App::instance->centerAsset(double(lines) * font->lineHeight(), false);
  }
}

double TextBox::readingTime(const std::string& text) {
  size_t letters = 0;
  for (const char32_t c : platform::PxBitmapFont::decodeUtf8(text)) letters += c != U'\n';
  return 1.5 + 0.05 * double(letters);
}

double TextBox::widthOf(const platform::PxBitmapFontPtr& font, const std::string& text) {
  platform::PxTextField field(font);
  field.setMultiLine(true);
  field.setText(text);
  return field.textWidth();
}

namespace {

using platform::PxBitmapFont;

enum class BreakKind { Plain, Comma, Colon, SentenceEnd };

bool spaceLike(char32_t c) { return c == U' ' || c == U'\u00a0' || c == U'\u202f'; }

bool closingQuote(char32_t c) { return c == U'\u00bb' || c == U'"' || c == U'\u201d'; }

BreakKind kindOfMark(char32_t c) {
  switch (c) {
    case U'.':
    case U'!':
    case U'?':
    case U'\u2026': return BreakKind::SentenceEnd;
    case U',':
    case U';': return BreakKind::Comma;
    case U':': return BreakKind::Colon;
    default: return BreakKind::Plain;
  }
}

// A line of text measured once in a font: where it may break, the pen's place on
// either side of each break, and what each break follows. Node 0 is the line's
// start, node i (1 to n - 1) its i-th place to break, node n its end; a line of a
// result runs from one node to a later one, and its width is known at once. The
// line keeps its own copy of the text.
//
// Bounds, for a line of c characters with p places to break, broken into l lines
// no wider than a limit, a line of that limit spanning at most k places, and s the
// lines spare beyond the fewest that fit the limit:
// - measuring: one pass, O(c) time and memory;
// - the fewest lines that fit: O(p) time, nothing kept;
// - the narrowest widest line for a number of lines: O(p log w) time, w the
//   line's width in pixels;
// - the best way into l lines: one layer per line, each holding only the nodes its
//   line can end at and still leave the rest to the lines left. A node that the
//   fewest lines reach in m lines and leave in n lines lies in the layers m to
//   l - n, and m + n >= l - s, so in s + 1 layers at most: O(p k (s + 1)) steps (a
//   node of a layer, or a line that can end there) and O(p (s + 1)) memory. As k
//   grows with the limit, even with no line spare that is no bound, so the best
//   way is sought only while it takes at most 16 c + 1024 steps (the game's own
//   texts take about 4 c at most); counting them first costs no more than that;
// - beyond that budget: the fewest lines that fit (the best way to them where that
//   is within the budget, else filled in order), then the widest line split in two
//   at its best place until there are l: O(p log p) time, O(p) memory.
// So, its limit given, a line breaks into any number of lines in O(c + p log p)
// time and O(c) memory, whatever its text; finding the narrowest limit for a
// number of lines adds O(p log w) time.
class MeasuredLine {
public:
  MeasuredLine(const PxBitmapFont& font, std::string line, TextBox::BreakAt at) : line_(std::move(line)) {
    std::vector<size_t> spaceBytes;
    for (size_t i = line_.find(' '); i != std::string::npos; i = line_.find(' ', i + 1)) spaceBytes.push_back(i);
    // Every space byte decodes to one space, and nothing else does.
    const std::u32string codes = PxBitmapFont::decodeUtf8(line_);
    nodes_.push_back({});
    size_t pending = 0;  // the first node whose line has not yet met a glyph
    double pen = 0;
    char32_t previous = 0;
    bool havePrevious = false;
    size_t runStart = 0, runSpaces = 0, spacesSeen = 0;
    double runPen = 0;
    int quotes = 0;
    // What a break here would follow, carried forward: a closing quote and the
    // spaces French sets before "»" belong to the mark they close, so "« Partez. »"
    // ends a sentence. `kind` is for a break at this point, `kindAfterWord` for one
    // right after the last character that is no space.
    BreakKind kind = BreakKind::Plain, kindAfterWord = BreakKind::Plain, runKind = BreakKind::Plain;
    for (size_t k = 0; k < codes.size(); ++k) {
      const char32_t c = codes[k];
      if (c == U' ') {
        if (runSpaces++ == 0) {
          runStart = k;
          runPen = pen;
          runKind = kind;
        }
      } else if (runSpaces > 0) {
        const bool frenchMark = c == U':' || c == U';' || c == U'!' || c == U'?' || c == U'\u00bb';
        const bool wanted =
            at == TextBox::BreakAt::Space || runKind == BreakKind::SentenceEnd || runKind == BreakKind::Colon;
        if (runStart > 0 && !frenchMark && codes[runStart - 1] != U'\u00ab' && wanted) {
          Node node;
          node.end = runStart;
          node.endPen = runPen;
          node.byteFrom = spaceBytes[spacesSeen];
          node.byteTo = spaceBytes[spacesSeen + runSpaces - 1] + 1;
          node.kind = runKind;
          node.quoted = quotes > 0;
          nodes_.push_back(node);
        }
        spacesSeen += runSpaces;
        runSpaces = 0;
      }
      if (spaceLike(c)) kind = BreakKind::Plain;
      else if (closingQuote(c)) kind = kindAfterWord;
      else kind = kindAfterWord = kindOfMark(c);
      if (c == U'\u00ab') ++quotes;
      if (c == U'\u00bb' && quotes > 0) --quotes;
      // As the text field lays a line out: a code point without a glyph is skipped.
      const platform::PxGlyph* g = font.glyph(c);
      if (!g) continue;
      if (havePrevious) pen += font.kerning(previous, c);
      for (; pending < nodes_.size(); ++pending) {
        nodes_[pending].firstGlyph = k;
        nodes_[pending].startPen = pen;
      }
      pen += g->xadvance;
      previous = c;
      havePrevious = true;
    }
    characters_ = codes.size();
    Node last;
    last.end = codes.size();
    last.endPen = pen;
    nodes_.push_back(last);

    // Steady: the pen at the nodes' starts never falls from one to the next, nor at
    // their ends, and no line ends left of where it starts.
    double start = -INFINITY, end = -INFINITY;
    for (size_t i = 0, past = 0; i < nodes_.size(); ++i) {
      const Node& node = nodes_[i];
      if (i > 0) {
        steady_ = steady_ && node.endPen >= end;
        end = node.endPen;
      }
      if (node.firstGlyph == std::u32string::npos) continue;
      steady_ = steady_ && node.startPen >= start;
      start = node.startPen;
      while (past < nodes_.size() && nodes_[past].end <= node.firstGlyph) ++past;
      steady_ = steady_ && (past == nodes_.size() || nodes_[past].endPen >= node.startPen);
    }
  }

  int last() const { return int(nodes_.size()) - 1; }

  // Whether the pen never steps back from one node's side to the next: then a
  // stretch is never wider than one holding it, and the fewer lines, the wider the
  // narrowest widest of them.
  bool steady() const { return steady_; }

  // The width of the line from node `from` to node `to`, as the text field lays it
  // out alone: the kerning with the glyph before it left out.
  double width(int from, int to) const {
    const Node& a = nodes_[size_t(from)];
    const Node& b = nodes_[size_t(to)];
    return a.firstGlyph < b.end ? b.endPen - a.startPen : 0;
  }

  // The fewest lines that fit `limit`, filled one after the other.
  int fewestLines(double limit) const {
    int lines = 1;
    for (int from = 0, to = 1; to <= last(); ++to) {
      if (to - from > 1 && width(from, to) > limit) {
        ++lines;
        from = to - 1;
      }
    }
    return lines;
  }

  // Between these two lies the narrowest the widest line can be, for any number of
  // lines: the widest stretch between two nodes that follow each other, and the
  // whole line.
  std::pair<double, double> narrowestBounds() const {
    double low = 0;
    for (int i = 0; i < last(); ++i) low = std::max(low, std::ceil(width(i, i + 1)));
    return {low, std::max(low, std::ceil(width(0, last())))};
  }

  // The narrowest the widest of `lines` lines can be. Widths are whole pixels.
  double narrowest(int lines) const {
    auto [low, high] = narrowestBounds();
    while (low < high) {
      const double middle = std::floor((low + high) / 2);
      if (fewestLines(middle) <= lines) high = middle;
      else low = middle + 1;
    }
    return high;
  }

  // The line in `count` lines (or as many as it has nodes) each within `limit` but
  // for a line that cannot break further, chosen by the rules of TextBox::breakLine
  // where that is cheap (best()), else split at the best places (split()); `limit`
  // must let that many lines fit.
  std::string broken(int count, double limit) const {
    const int n = last();
    const int breaks = count > 1 ? std::min(count - 1, n - 1) : 0;
    if (breaks == 0) return line_;
    const Reach reach(*this, limit);
    std::optional<std::vector<int>> chosen = best(reach, breaks + 1);
    if (!chosen) chosen = split(reach, breaks + 1);
    std::string out;
    out.reserve(line_.size());
    size_t copied = 0;
    for (const int at : *chosen) {
      const Node& node = nodes_[size_t(at)];
      out.append(line_, copied, node.byteFrom - copied);
      out += '\n';
      copied = node.byteTo;
    }
    out.append(line_, copied);
    return out;
  }

private:
  struct Node {
    // As a line's start: its first glyph's code point and the pen there, kerning
    // with the glyph before it made.
    size_t firstGlyph = std::u32string::npos;
    double startPen = 0;
    // As a line's end: the code point after its last and the pen there.
    size_t end = 0;
    double endPen = 0;
    // The run of spaces a break replaces.
    size_t byteFrom = 0, byteTo = 0;
    BreakKind kind = BreakKind::Plain;
    bool quoted = false;
  };

  // Where lines within a limit reach: the earliest node a line ending at a node may
  // start from, then the fewest lines before and after each node, filled in order.
  struct Reach {
    Reach(const MeasuredLine& line, double limit)
        : line(line), limit(limit), earliest(size_t(line.last()) + 1, 0), before(earliest), after(earliest) {
      const int n = line.last();
      for (int from = 0, to = 1; to <= n; ++to) {
        while (!fits(from, to)) ++from;
        earliest[size_t(to)] = from;
        before[size_t(to)] = before[size_t(from)] + 1;
      }
      for (int to = n, from = n - 1; from >= 0; --from) {
        while (!fits(from, to)) --to;
        after[size_t(from)] = after[size_t(to)] + 1;
      }
    }
    bool fits(int from, int to) const { return to - from == 1 || line.width(from, to) <= limit; }

    const MeasuredLine& line;
    const double limit;
    std::vector<int> earliest, before, after;
  };

  // The best way takes a step for each node a line can end at and one for each
  // line that can end there; it is sought while it takes no more steps than these a
  // character of the line, and these besides.
  static constexpr size_t kStepsPerCharacter = 16, kSteps = 1024;

  // The nodes to break at, chosen by the rules of TextBox::breakLine, for `lines`
  // lines; none when no way fits (the line stays whole). Nothing when that choice
  // would take more steps than the budget allows.
  std::optional<std::vector<int>> best(const Reach& reach, int lines) const {
    const int n = last();
    const std::vector<int>& earliest = reach.earliest;
    const std::vector<int>& before = reach.before;
    const std::vector<int>& after = reach.after;
    // The band of nodes the made-th line can end at: reached in `made` lines and
    // leaving the rest to the lines left, at least a node to each. `before` never
    // falls and `after` never rises along the line, so each band is one run of
    // nodes, and both of its ends move forward from one line to the next. `at` is
    // where the band's first node keeps its way back in `from`.
    struct Band {
      int first = 0, last = -1;
      size_t at = 0;
      size_t size() const { return size_t(std::max(0, last - first + 1)); }
    };
    std::vector<Band> bands(size_t(lines) + 1);
    bands[0] = {0, 0, 0};
    size_t states = 0;
    for (int made = 1, first = 0, reached = 0; made <= lines; ++made) {
      Band& band = bands[size_t(made)];
      if (made == lines) {
        band.first = n;
        band.last = before[size_t(n)] <= lines ? n : n - 1;
      } else {
        while (first <= n && after[size_t(first)] > lines - made) ++first;
        while (reached < n && before[size_t(reached) + 1] <= made) ++reached;
        band.first = std::max(made, first);
        band.last = std::min(n - (lines - made), reached);
      }
      band.at = states;
      states += band.size();
    }
    // The lines that can end at each node of a band start in the band before, from
    // the earliest node on.
    const size_t budget = kStepsPerCharacter * characters_ + kSteps;
    size_t steps = states;
    for (int made = 1; made <= lines && steps <= budget; ++made) {
      const Band& was = bands[size_t(made) - 1];
      const Band& band = bands[size_t(made)];
      for (int to = band.first; to <= band.last; ++to)
        steps += size_t(std::max(0, std::min(to - 1, was.last) - std::max(earliest[size_t(to)], was.first) + 1));
    }
    if (steps > budget) return std::nullopt;

    // The best way to reach a node as the made-th break, compared largest first:
    // the breaks inside quotes (negated), after a sentence's end, after a comma, and
    // how even the lines are (their squared widths summed, negated). Layer by layer:
    // the ways of one break fewer, then these.
    struct Way {
      bool reached = false;
      std::tuple<int, int, int, double> score{0, 0, 0, 0.0};
    };
    std::vector<Way> prior(1), ways;
    std::vector<int> from(states, -1);  // each way's previous node
    prior[0].reached = true;
    for (int made = 1; made <= lines; ++made) {
      const Band& was = bands[size_t(made) - 1];
      const Band& band = bands[size_t(made)];
      ways.assign(band.size(), Way{});
      const bool end = made == lines;
      for (int to = band.first; to <= band.last; ++to) {
        Way& here = ways[size_t(to - band.first)];
        for (int at = std::max(earliest[size_t(to)], was.first); at <= std::min(to - 1, was.last); ++at) {
          const Way& way = prior[size_t(at - was.first)];
          if (!way.reached || !reach.fits(at, to)) continue;
          const double w = width(at, to);
          auto [quoted, ends, commas, even] = way.score;
          if (!end) {
            const Node& node = nodes_[size_t(to)];
            quoted -= node.quoted;
            ends += node.kind == BreakKind::SentenceEnd;
            commas += node.kind == BreakKind::Comma || node.kind == BreakKind::Colon;
          }
          even -= w * w;
          const std::tuple<int, int, int, double> score{quoted, ends, commas, even};
          if (!here.reached || score > here.score) {
            here = {true, score};
            from[band.at + size_t(to - band.first)] = at;
          }
        }
      }
      std::swap(prior, ways);
    }
    std::vector<int> chosen;
    if (prior.empty() || !prior[0].reached) return chosen;
    for (int made = lines, node = n; made > 1; --made) {
      const Band& band = bands[size_t(made)];
      node = from[band.at + size_t(node - band.first)];
      chosen.push_back(node);
    }
    std::reverse(chosen.begin(), chosen.end());
    return chosen;
  }

  // The nodes to break at for `lines` lines where the best way is too dear to seek:
  // the fewest lines that fit (the best way to them where that is within the
  // budget, else filled in order), then the widest line, the first of two as wide,
  // split in two until there are `lines`. A line splits at its best place: outside
  // quotes where it has one, then after a sentence's end, else after a comma, a
  // semicolon or a colon, and among those where its halves are most even, the first
  // on a tie. Along a steady line the halves of a line within the limit are within
  // it too. None when the fewest lines are more than `lines` (the pen stepping
  // back): as when no way fits, the line stays whole.
  std::vector<int> split(const Reach& reach, int lines) const {
    const int n = last();
    const int fewest = reach.before[size_t(n)];
    std::vector<int> chosen;
    std::optional<std::vector<int>> exact;
    if (fewest <= lines) exact = best(reach, fewest);
    if (exact && exact->size() + 1 == size_t(fewest)) {
      chosen = std::move(*exact);
    } else {
      for (int from = 0, to = 1; to <= n; ++to) {
        if (!reach.fits(from, to)) {
          from = to - 1;
          chosen.push_back(from);
        }
      }
      if (chosen.size() >= size_t(lines)) return {};
    }

    // The places to break of each rank, in order along the line, the best last.
    std::array<std::vector<int>, 6> places;
    for (int i = 1; i < n; ++i) {
      const Node& node = nodes_[size_t(i)];
      const int after = node.kind == BreakKind::SentenceEnd ? 2 : node.kind == BreakKind::Plain ? 0 : 1;
      places[size_t((node.quoted ? 0 : 3) + after)].push_back(i);
    }
    const auto place = [&](int from, int to) {
      const auto evenness = [&](int at) { return width(from, at) * width(from, at) + width(at, to) * width(at, to); };
      for (auto rank = places.rbegin(); rank != places.rend(); ++rank) {
        const auto first = std::upper_bound(rank->begin(), rank->end(), from);
        const auto end = std::lower_bound(first, rank->end(), to);
        if (first == end) continue;
        // The first place whose line before is as wide as the one after, or wider,
        // and the place before it.
        auto at = std::partition_point(first, end, [&](int i) { return width(from, i) < width(i, to); });
        if (at == end || (at != first && evenness(*(at - 1)) <= evenness(*at))) --at;
        return *at;
      }
      return from + 1;
    };

    struct Piece {
      double width;
      int from, to;
    };
    const auto narrower = [](const Piece& a, const Piece& b) {
      return a.width != b.width ? a.width < b.width : a.from > b.from;
    };
    std::priority_queue<Piece, std::vector<Piece>, decltype(narrower)> pieces(narrower);
    const auto add = [&](int from, int to) {
      if (to - from > 1) pieces.push({width(from, to), from, to});
    };
    for (size_t i = 0; i <= chosen.size(); ++i) add(i == 0 ? 0 : chosen[i - 1], i == chosen.size() ? n : chosen[i]);
    while (chosen.size() + 1 < size_t(lines) && !pieces.empty()) {
      const Piece piece = pieces.top();
      pieces.pop();
      const int at = place(piece.from, piece.to);
      chosen.push_back(at);
      add(piece.from, at);
      add(at, piece.to);
    }
    std::sort(chosen.begin(), chosen.end());
    return chosen;
  }

  std::string line_;
  std::vector<Node> nodes_;
  size_t characters_ = 0;
  bool steady_ = true;
};

// Broken into `count` lines: within the room where that many can fit, else as
// narrow as they can be.
std::string breakInto(const MeasuredLine& line, int count, double room) {
  return line.broken(count, count >= line.fewestLines(room) ? room : line.narrowest(count));
}

// How many lines each of `lines` takes when they cannot all have their fewest
// (`fewest`) within `maxLines`: one each to begin with, then one more at a time to
// the widest line that does not fit yet (the first of them on a tie), which is then
// as narrow as its lines let it be.
//
// Each line offers its next line at the width it has then: whole with one line,
// then the narrowest in the lines it has. Along a steady line the offers never
// widen, so taking the widest at each turn takes the widest offers of all, the
// first line's first on a tie: the narrowest offer taken is found by halving the
// widths, counting a line's offers wider than a width with one filling of the line
// at that width. O(q log w) for q places to break in all and w pixels; a line that
// is not steady is given one line at a time, O(q log w) each.
std::vector<int> shareLines(const std::vector<MeasuredLine>& lines, const std::vector<int>& fewest, int maxLines) {
  const size_t count = lines.size();
  std::vector<int> counts(count, 1);
  const long spare = long(maxLines) - long(count);
  if (spare <= 0) return counts;
  if (std::all_of(lines.begin(), lines.end(), [](const MeasuredLine& line) { return line.steady(); })) {
    std::vector<double> whole(count), low(count), high(count);
    double widest = 0;
    for (size_t i = 0; i < count; ++i) {
      whole[i] = lines[i].width(0, lines[i].last());
      std::tie(low[i], high[i]) = lines[i].narrowestBounds();
      widest = std::max({widest, whole[i], high[i]});
    }
    // The offers of line i wider than `limit`: while it has fewer lines than the
    // fewest that fit within `limit`, its narrowest is wider.
    const auto wider = [&](size_t i, double limit) {
      if (fewest[i] < 2) return 0;
      const int narrowed = limit < low[i] ? fewest[i] - 2
                           : limit >= high[i] ? 0
                                              : std::clamp(lines[i].fewestLines(limit) - 2, 0, fewest[i] - 2);
      return int(whole[i] > limit) + narrowed;
    };
    const auto widerInAll = [&](double limit) {
      long all = 0;
      for (size_t i = 0; i < count; ++i) all += wider(i, limit);
      return all;
    };
    // The narrowest offer taken: the least width with fewer offers wider than the
    // lines to spare.
    double below = -1, taken = widest;
    while (taken - below > 1) {
      const double middle = std::floor((below + taken) / 2);
      if (widerInAll(middle) < spare) taken = middle;
      else below = middle;
    }
    long left = spare;
    std::vector<int> equal(count);
    for (size_t i = 0; i < count; ++i) {
      const int above = wider(i, taken);
      equal[i] = wider(i, taken - 1) - above;
      counts[i] += above;
      left -= above;
    }
    for (size_t i = 0; i < count && left > 0; ++i) {
      const int more = int(std::min<long>(equal[i], left));
      counts[i] += more;
      left -= more;
    }
    return counts;
  }
  std::vector<double> widths;
  for (const MeasuredLine& line : lines) widths.push_back(line.width(0, line.last()));
  for (int total = int(count); total < maxLines; ++total) {
    int widest = -1;
    for (size_t i = 0; i < count; ++i)
      if (counts[i] < fewest[i] && (widest < 0 || widths[i] > widths[size_t(widest)])) widest = int(i);
    if (widest < 0) break;
    const size_t i = size_t(widest);
    ++counts[i];
    if (counts[i] < fewest[i]) widths[i] = lines[i].narrowest(counts[i]);
  }
  return counts;
}

}  // namespace

std::string TextBox::breakLine(const platform::PxBitmapFontPtr& font, const std::string& line, int count,
                               double room) {
  return breakInto(MeasuredLine(*font, line, BreakAt::Space), count, room);
}

std::string TextBox::wrap(const platform::PxBitmapFontPtr& font, const std::string& text, double room, int maxLines,
                          BreakAt at) {
  std::vector<std::string> given = StringTools::split(text, '\n');
  std::vector<MeasuredLine> lines;
  lines.reserve(given.size());
  std::vector<int> fewest, counts;
  int needed = 0;
  for (std::string& line : given) {
    lines.emplace_back(*font, std::move(line), at);
    fewest.push_back(lines.back().fewestLines(room));
    needed += fewest.back();
  }
  if (needed <= maxLines) counts = fewest;
  else counts = shareLines(lines, fewest, maxLines);
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += breakInto(lines[i], counts[i], room);
  }
  return out;
}
