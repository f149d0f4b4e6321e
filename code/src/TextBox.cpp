#include "TextBox.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string_view>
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

// What a break after `before` follows. A closing quote, and the space French sets
// before "»", belong to the mark they close: "« Partez. »" ends a sentence.
BreakKind kindOfBreakAfter(std::u32string_view before) {
  while (!before.empty() && (before.back() == U'\u00bb' || before.back() == U'"' || before.back() == U'\u201d')) {
    before.remove_suffix(1);
    while (!before.empty() && spaceLike(before.back())) before.remove_suffix(1);
  }
  if (before.empty()) return BreakKind::Plain;
  switch (before.back()) {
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
// result runs from one node to a later one, and its width is known at once.
//
// Costs, for a line of c characters with p places to break, w pixels wide:
// measuring O(c); the fewest lines that fit O(p); the narrowest widest line for a
// number of lines O(p log w); the best way to break into l lines O(p k l), k being
// the places one line spans (at most p, so O(p^2 l) at worst).
class MeasuredLine {
public:
  MeasuredLine(const PxBitmapFont& font, const std::string& line, TextBox::BreakAt at) : line_(line) {
    std::vector<size_t> spaceBytes;
    for (size_t i = line.find(' '); i != std::string::npos; i = line.find(' ', i + 1)) spaceBytes.push_back(i);
    // Every space byte decodes to one space, and nothing else does.
    const std::u32string codes = PxBitmapFont::decodeUtf8(line);
    nodes_.push_back({});
    size_t pending = 0;  // the first node whose line has not yet met a glyph
    double pen = 0;
    char32_t previous = 0;
    bool havePrevious = false;
    size_t runStart = 0, runSpaces = 0, spacesSeen = 0;
    double runPen = 0;
    int quotes = 0;
    for (size_t k = 0; k < codes.size(); ++k) {
      const char32_t c = codes[k];
      if (c == U' ') {
        if (runSpaces++ == 0) {
          runStart = k;
          runPen = pen;
        }
      } else if (runSpaces > 0) {
        const BreakKind kind = kindOfBreakAfter(std::u32string_view(codes).substr(0, runStart));
        const bool frenchMark = c == U':' || c == U';' || c == U'!' || c == U'?' || c == U'\u00bb';
        const bool wanted = at == TextBox::BreakAt::Space || kind == BreakKind::SentenceEnd || kind == BreakKind::Colon;
        if (runStart > 0 && !frenchMark && codes[runStart - 1] != U'\u00ab' && wanted) {
          Node node;
          node.end = runStart;
          node.endPen = runPen;
          node.byteFrom = spaceBytes[spacesSeen];
          node.byteTo = spaceBytes[spacesSeen + runSpaces - 1] + 1;
          node.kind = kind;
          node.quoted = quotes > 0;
          nodes_.push_back(node);
        }
        spacesSeen += runSpaces;
        runSpaces = 0;
      }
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
    Node last;
    last.end = codes.size();
    last.endPen = pen;
    nodes_.push_back(last);
  }

  int last() const { return int(nodes_.size()) - 1; }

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

  // The narrowest the widest of `lines` lines can be. Widths are whole pixels.
  double narrowest(int lines) const {
    double low = 0;
    for (int i = 0; i < last(); ++i) low = std::max(low, std::ceil(width(i, i + 1)));
    double high = std::max(low, std::ceil(width(0, last())));
    while (low < high) {
      const double middle = std::floor((low + high) / 2);
      if (fewestLines(middle) <= lines) high = middle;
      else low = middle + 1;
    }
    return high;
  }

  // The line in `count` lines (or as many as it has nodes) each within `limit` but
  // for a line that cannot break further, chosen by the rules of
  // TextBox::breakLine; `limit` must let that many lines fit.
  std::string broken(int count, double limit) const {
    const int n = last();
    const int breaks = std::clamp(count - 1, 0, n - 1);
    if (breaks == 0) return line_;
    const auto fits = [&](int from, int to) { return to - from == 1 || width(from, to) <= limit; };
    // The earliest node a line ending at a node may start from, and the latest a
    // line starting there may end at; then the fewest lines before and after each
    // node, to leave out the nodes a way of `breaks` breaks cannot pass through.
    std::vector<int> earliest(size_t(n) + 1, 0), latest(size_t(n) + 1, n), before(size_t(n) + 1, 0),
        after(size_t(n) + 1, 0);
    for (int from = 0, to = 1; to <= n; ++to) {
      while (!fits(from, to)) ++from;
      earliest[size_t(to)] = from;
      before[size_t(to)] = before[size_t(from)] + 1;
    }
    for (int to = n, from = n - 1; from >= 0; --from) {
      while (!fits(from, to)) --to;
      latest[size_t(from)] = to;
      after[size_t(from)] = after[size_t(to)] + 1;
    }

    // The best way to reach a node as the made-th break, compared largest first:
    // the breaks inside quotes (negated), after a sentence's end, after a comma, and
    // how even the lines are (their squared widths summed, negated). Layer by layer:
    // the ways of one break fewer, then these.
    struct Way {
      bool reached = false;
      std::tuple<int, int, int, double> score{0, 0, 0, 0.0};
    };
    std::vector<Way> prior(size_t(n) + 1), ways(size_t(n) + 1);
    std::vector<int> from(size_t(breaks + 2) * size_t(n + 1), -1);  // each way's previous node
    prior[0].reached = true;
    for (int made = 1; made <= breaks + 1; ++made) {
      std::fill(ways.begin(), ways.end(), Way{});
      const bool end = made == breaks + 1;
      for (int to = end ? n : made; to <= (end ? n : n - 1); ++to) {
        if (before[size_t(to)] > made || after[size_t(to)] > breaks + 1 - made) continue;
        Way& here = ways[size_t(to)];
        for (int at = earliest[size_t(to)]; at < to; ++at) {
          const Way& way = prior[size_t(at)];
          if (!way.reached || !fits(at, to)) continue;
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
            from[size_t(made) * size_t(n + 1) + size_t(to)] = at;
          }
        }
      }
      std::swap(prior, ways);
    }
    if (!prior[size_t(n)].reached) return line_;

    std::vector<int> chosen;
    for (int made = breaks + 1, node = n; made > 1; --made) {
      node = from[size_t(made) * size_t(n + 1) + size_t(node)];
      chosen.push_back(node);
    }
    std::string out;
    out.reserve(line_.size());
    size_t copied = 0;
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
      const Node& node = nodes_[size_t(*it)];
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
  const std::string& line_;
  std::vector<Node> nodes_;
};

// Broken into `count` lines: within the room where that many can fit, else as
// narrow as they can be.
std::string breakInto(const MeasuredLine& line, int count, double room) {
  return line.broken(count, count >= line.fewestLines(room) ? room : line.narrowest(count));
}

}  // namespace

std::string TextBox::breakLine(const platform::PxBitmapFontPtr& font, const std::string& line, int count,
                               double room) {
  return breakInto(MeasuredLine(*font, line, BreakAt::Space), count, room);
}

std::string TextBox::wrap(const platform::PxBitmapFontPtr& font, const std::string& text, double room, int maxLines,
                          BreakAt at) {
  const std::vector<std::string> given = StringTools::split(text, '\n');
  std::vector<MeasuredLine> lines;
  lines.reserve(given.size());
  std::vector<int> fewest, counts(given.size(), 1);
  int needed = 0;
  for (const std::string& line : given) {
    lines.emplace_back(*font, line, at);
    fewest.push_back(lines.back().fewestLines(room));
    needed += fewest.back();
  }
  if (needed <= maxLines) {
    counts = fewest;
  } else {
    // Not enough lines for all: one more at a time to the widest line that does not
    // fit yet.
    std::vector<double> widths;
    for (const MeasuredLine& line : lines) widths.push_back(line.width(0, line.last()));
    for (int total = int(given.size()); total < maxLines; ++total) {
      int widest = -1;
      for (size_t i = 0; i < lines.size(); ++i)
        if (counts[i] < fewest[i] && (widest < 0 || widths[i] > widths[size_t(widest)])) widest = int(i);
      if (widest < 0) break;
      const size_t i = size_t(widest);
      ++counts[i];
      if (counts[i] < fewest[i]) widths[i] = lines[i].narrowest(counts[i]);
    }
  }
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += breakInto(lines[i], counts[i], room);
  }
  return out;
}
