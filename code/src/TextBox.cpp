#include "TextBox.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "App.h"
#include "Assets.h"
#include "GameError.h"
#include "StringTools.h"

TextBox::TextBox(const std::string& fontDescription, const std::string& fontPage)
    : font(loadFont(fontDescription, fontPage)) {}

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

enum class BreakKind { Plain, Comma, SentenceEnd };

BreakKind kindOfBreakAfter(const std::string& before) {
  if (before.empty()) return BreakKind::Plain;
  const char c = before.back();
  if (c == '.' || c == '!' || c == '?' || before.ends_with("\u2026")) return BreakKind::SentenceEnd;
  if (c == ',' || c == ';' || c == ':') return BreakKind::Comma;
  return BreakKind::Plain;
}

// A space that may become a line break: not one that keeps a mark to the word
// before it, as French writes "Attention :" and "puis prenez-le !".
bool breakable(const std::string& line, size_t at) {
  if (at == 0 || at + 1 >= line.size() || line[at + 1] == ' ' || line[at - 1] == ' ') return false;
  const char next = line[at + 1];
  if (next == ':' || next == ';' || next == '!' || next == '?') return false;
  if (line.compare(at + 1, 2, "\u00bb") == 0 || (at >= 2 && line.compare(at - 2, 2, "\u00ab") == 0)) return false;
  return true;
}

}  // namespace

std::string TextBox::breakLine(const platform::PxBitmapFontPtr& font, const std::string& line, int count,
                               double room) {
  std::vector<size_t> spaces;
  for (size_t at = line.find(' '); at != std::string::npos; at = line.find(' ', at + 1))
    if (breakable(line, at)) spaces.push_back(at);
  const int breaks = std::min(count - 1, int(spaces.size()));
  if (breaks <= 0) return line;

  // Node 0 is the line's start, node i (1 to n - 1) its i-th space, node n its end;
  // a line of the result runs from one node to a later one.
  const int n = int(spaces.size()) + 1;
  const auto startOf = [&](int node) { return node == 0 ? size_t(0) : spaces[size_t(node - 1)] + 1; };
  const auto endOf = [&](int node) { return node == n ? line.size() : spaces[size_t(node - 1)]; };
  std::vector<double> widths(size_t(n) * size_t(n + 1), -1);
  const auto width = [&](int from, int to) {
    double& w = widths[size_t(from) * size_t(n + 1) + size_t(to)];
    if (w < 0) w = widthOf(font, line.substr(startOf(from), endOf(to) - startOf(from)));
    return w;
  };
  std::vector<BreakKind> kinds(size_t(n), BreakKind::Plain);
  for (int node = 1; node < n; ++node) kinds[size_t(node)] = kindOfBreakAfter(line.substr(0, endOf(node)));

  // The best way to reach a node with a number of breaks made, its score compared
  // largest first. With `fitting`, only lines within the room count, and the score
  // is the breaks after a sentence's end, then after a comma, then how even the
  // lines are (their squared widths summed, negated); without, the widest line so
  // far, negated.
  struct Way {
    bool reached = false;
    std::tuple<int, int, double> score{0, 0, 0.0};
    int from = -1;
  };
  std::vector<Way> ways(size_t(n + 1) * size_t(breaks + 1));
  const auto at = [&](int node, int made) -> Way& { return ways[size_t(node) * size_t(breaks + 1) + size_t(made)]; };
  const auto solve = [&](bool fitting) {
    std::fill(ways.begin(), ways.end(), Way{});
    at(0, 0).reached = true;
    for (int to = 1; to <= n; ++to) {
      for (int made = to == n ? breaks : 1; made <= breaks; ++made) {
        const int before = to == n ? made : made - 1;
        for (int from = 0; from < to; ++from) {
          const Way& prior = at(from, before);
          if (!prior.reached) continue;
          const double w = width(from, to);
          if (fitting && w > room) continue;
          auto [ends, commas, even] = prior.score;
          if (fitting) {
            if (to < n) {
              ends += kinds[size_t(to)] == BreakKind::SentenceEnd;
              commas += kinds[size_t(to)] == BreakKind::Comma;
            }
            even -= w * w;
          } else {
            even = std::min(even, -w);
          }
          const std::tuple<int, int, double> score{ends, commas, even};
          Way& here = at(to, made);
          if (!here.reached || score > here.score) here = {true, score, from};
        }
      }
    }
    return at(n, breaks).reached;
  };
  if (!solve(true)) solve(false);

  std::string out = line;
  for (int node = at(n, breaks).from, made = breaks; node > 0; node = at(node, made--).from)
    out[spaces[size_t(node - 1)]] = '\n';
  return out;
}

std::string TextBox::wrap(const platform::PxBitmapFontPtr& font, const std::string& text, double room, int maxLines) {
  const std::vector<std::string> given = StringTools::split(text, '\n');
  std::vector<std::string> lines = given;
  std::vector<int> counts(given.size(), 1);
  std::vector<bool> whole(given.size(), false);  // no space left to break at
  std::vector<double> widths;
  for (const std::string& line : lines) widths.push_back(widthOf(font, line));
  for (int total = int(given.size()); total < maxLines;) {
    int widest = -1;
    for (size_t i = 0; i < lines.size(); ++i)
      if (!whole[i] && widths[i] > room && (widest < 0 || widths[i] > widths[size_t(widest)])) widest = int(i);
    if (widest < 0) break;
    const size_t i = size_t(widest);
    const std::string broken = breakLine(font, given[i], counts[i] + 1, room);
    if (std::count(broken.begin(), broken.end(), '\n') < counts[i]) {
      whole[i] = true;
      continue;
    }
    ++counts[i];
    ++total;
    lines[i] = broken;
    widths[i] = widthOf(font, broken);
  }
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
  return out;
}
