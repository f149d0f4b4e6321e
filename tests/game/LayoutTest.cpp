// Where the game screen's pieces are laid out, at every common desktop screen and on
// one a little lower than 720 (whose stage takes the smaller fonts and the closer
// bottom row), in every language: the goal text under its icon and the fire count
// beside it, the escape menu in the middle of the stage, every path sketch clear of
// every text, the lines at the top clear of the goal, the upper sketch and the mask,
// the texts on black within the stage, and the timer bar and the fire counter at
// their places, clear of each other, of the help line and of the lower sketch.
// Every text stands within the stage at a size that reads: no smaller than the
// goal label's letters, the smallest the screen writes, and shrunk, if at all, to no
// less than 0.8.
//
// The places are read from the laid-out boxes: a text's lines as wide as its widest
// line and as high as its lines, a tile as its picture.

#include "GameTestSupport.h"

#include <map>
#include <optional>

#include "DesktopSizes.h"

#include "ColorBar.h"
#include "Com.h"
#include "Language.h"
#include "LevelTimer.h"
#include "Menu.h"
#include "MiniMap.h"
#include "StepsBar.h"
#include "TextBox.h"
#include "platform/TileLayer.h"

namespace platform {
inline std::ostream& operator<<(std::ostream& os, const Rectangle& r) {
  return os << "(" << r.x << ", " << r.y << ")-(" << r.right() << ", " << r.bottom() << ")";
}
}  // namespace platform

namespace game_test {
namespace {

using platform::Rectangle;
using testing_support::DesktopSize;

double centreX(const Rectangle& r) { return r.x + r.width / 2; }
double centreY(const Rectangle& r) { return r.y + r.height / 2; }
bool meet(const Rectangle& a, const Rectangle& b) {
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

// A text box's lines on the stage (the boxes hang on the screen's layer at 0, 0).
Rectangle laidOut(const TextBox& box) {
  if (!box.txt || box.txt->text().empty()) return {};
  const platform::PxTextField& t = *box.txt;
  const double width = t.textWidth();
  const double field = t.fieldWidth() > 0 ? t.fieldWidth() : width;
  return {box.x + box.scaleX * (field - width) / 2, box.y, box.scaleX * width,
          box.scaleY * t.numLines() * t.font()->lineHeight()};
}
Rectangle laidOut(const platform::TileBase& tile) {
  const auto* sprite = dynamic_cast<const platform::TileSprite*>(&tile);
  if (!sprite) return {};
  return {tile.x - sprite->width() / 2, tile.y - sprite->height() / 2, sprite->width(), sprite->height()};
}
Rectangle laidOut(const std::vector<std::shared_ptr<platform::TileBase>>& tiles) {
  Rectangle all;
  for (const auto& tile : tiles) {
    const Rectangle r = laidOut(*tile);
    all = all.isEmpty() ? r : all.unite(r);
  }
  return all;
}
Rectangle placed(const platform::DisplayObject& o) {
  const Rectangle local = o.getLocalBounds();
  return {o.x + local.x, o.y + local.y, local.width, local.height};
}

// Whether a line of text ends a clause: a sentence's end or a colon, a closing
// quote and the space French sets before it belonging to the mark they follow.
bool endsClause(std::string line) {
  for (bool stripped = true; stripped;) {
    stripped = false;
    for (const char* closing : {"\u00bb", "\"", "\u201d", " ", "\u00a0", "\u202f"}) {
      if (line.ends_with(closing)) {
        line.resize(line.size() - std::string(closing).size());
        stripped = true;
      }
    }
  }
  return line.ends_with(".") || line.ends_with("!") || line.ends_with("?") || line.ends_with("\u2026") ||
         line.ends_with(":");
}

// Whether a clause ends where `line` meets `next`, the first letter after the space:
// an ellipsis before a word in lower case pauses inside its sentence.
bool endsClauseBefore(const std::string& line, char next) {
  const bool ellipsis = line.ends_with("...") || line.ends_with("\u2026");
  return endsClause(line) && !(ellipsis && next >= 'a' && next <= 'z');
}

// `text`'s clauses, line by line: its own lines cut after each clause's end.
std::vector<std::vector<std::string>> clausesOf(const std::string& text) {
  std::vector<std::vector<std::string>> lines(1, std::vector<std::string>(1));
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      lines.emplace_back(1);
    } else if (text[i] == ' ' && !lines.back().back().empty() && i + 1 < text.size() &&
               endsClauseBefore(lines.back().back(), text[i + 1]) &&
               std::string(":;!?").find(text[i + 1]) == std::string::npos) {
      lines.back().emplace_back();
    } else {
      lines.back().back() += text[i];
    }
  }
  return lines;
}

// Whether `shown` (the text as its box shows it) breaks `text` only where the text
// breaks itself or after a clause's end.
bool breaksBetweenClauses(const std::string& text, const std::string& shown) {
  for (size_t i = 0, j = 0; j < shown.size(); ++i, ++j) {
    if (shown[j] != '\n' || (i < text.size() && text[i] == '\n')) continue;
    if (!endsClauseBefore(shown.substr(0, j), j + 1 < shown.size() ? shown[j + 1] : '\0')) return false;
    while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
  }
  return true;
}

// The fewest lines `text` takes in `font` with whole clauses to a line no wider than
// `room`; 0 when a clause alone is wider.
int linesOfWholeClauses(const platform::PxBitmapFontPtr& font, const std::string& text, double room) {
  int lines = 0;
  for (const auto& clauses : clausesOf(text)) {
    std::string line;
    ++lines;
    for (const std::string& clause : clauses) {
      if (TextBox::widthOf(font, clause) > room) return 0;
      if (!line.empty() && TextBox::widthOf(font, line + " " + clause) > room) {
        ++lines;
        line.clear();
      }
      line += (line.empty() ? "" : " ") + clause;
    }
  }
  return lines;
}

// The common screens and one lower than any of them.
std::vector<DesktopSize> screens() {
  std::vector<DesktopSize> all(std::begin(testing_support::kDesktopSizes), std::end(testing_support::kDesktopSizes));
  all.push_back({1280, 700});
  return all;
}

class Layout : public GameFixture, public ::testing::WithParamInterface<DesktopSize> {
protected:
  Layout() : GameFixture(GetParam().width, GetParam().height) {}

  // Play on a level with a colour pair whose start cell has a neighbour below, with
  // the path sketches.
  AppStateGame* play() {
    toTitle({{"difficultyLevel", Com::MEDIUM}, {"visualMode", Com::EASY}});
    return playLevel(2, 5);
  }

  Rectangle stage() const { return {0, 0, App::instance->stageWidth, App::instance->stageHeight}; }

  // Within the stage, at a size that reads.
  void expectWhole(const std::string& what, const TextBox& box, const AppStateGame& s) {
    const Rectangle r = laidOut(box);
    EXPECT_GE(r.x, 0) << what << " " << r;
    EXPECT_GE(r.y, 0) << what << " " << r;
    EXPECT_LE(r.right(), stage().right()) << what << " " << r;
    EXPECT_LE(r.bottom(), stage().bottom()) << what << " " << r;
    EXPECT_GE(box.scaleY, 0.8) << what << " shrunk too far";
    EXPECT_GE(box.scaleY * box.font->lineHeight(), s.curTargetText->font->lineHeight())
        << what << " smaller than the goal's label";
  }

  // The four sketches of a start cell with a neighbour on every side, each with
  // every exit, at their fullest.
  std::map<std::string, Rectangle> sketches(AppStateGame& s) {
    s.updateSmallMap();
    const double cx = s.app->centerX, cy = s.app->centerY;
    std::map<std::string, std::vector<std::shared_ptr<platform::TileBase>>> sides;
    for (const auto& tile : s.minimapGroup->children()) {
      const char* side = tile->y < cy - 100 ? "upper" : tile->y > cy + 100 ? "lower" : tile->x < cx ? "left" : "right";
      sides[side].push_back(tile);
    }
    std::map<std::string, Rectangle> out;
    for (const auto& [side, tiles] : sides) out[side] = laidOut(tiles);
    return out;
  }
};

TEST_P(Layout, TheGoalTextIsCentredUnderItsIcon) {
  auto* s = play();
  ASSERT_NE(s, nullptr);
  struct Phase {
    const char* name;
    bool gathering;
    int required, remaining;
    std::shared_ptr<platform::TileSprite> icon;
  };
  const Phase phases[] = {{"colours", false, 2, 2, s->target_1},
                          {"fire to gather", true, 2, 1, s->target_2},
                          {"all fire gathered", true, 2, 0, s->target_3},
                          {"no fire needed", true, 0, 0, s->target_22}};
  for (const char* lang : {"fr", "de", "en"}) {  // English last, as the other tests expect
    SCOPED_TRACE(lang);
    Language::set(lang);
    for (const Phase& phase : phases) {
      SCOPED_TRACE(phase.name);
      s->gathering = phase.gathering;
      s->requiredFire = phase.required;
      s->stepsBar->remaining = phase.remaining;
      s->updateSmallMap();
      const Rectangle icon = laidOut(*phase.icon);
      const Rectangle text = laidOut(*s->curTargetText);
      ASSERT_FALSE(text.isEmpty());
      EXPECT_NEAR(centreX(text), centreX(icon), 2.0);
      EXPECT_GE(text.y, icon.bottom());
      expectWhole("the goal text", *s->curTargetText, *s);
    }
  }
}

TEST_P(Layout, TheEscapeMenuIsSeenInTheMiddleOfTheStage) {
  auto* s = play();
  ASSERT_NE(s, nullptr);
  game.h().keyPress(platform::KeyCode::ESCAPE);
  game.h().step();
  ASSERT_TRUE(until<S::WaitExitMenu>(2));
  // Seen in the renderer's pixels, which a large screen has more of than the stage.
  int outputWidth = 0, outputHeight = 0;
  game.h().outputSize(outputWidth, outputHeight);
  const double k = outputWidth / s->app->stageWidth;
  // Each entry highlighted in turn: the highlight moves, the menu stays put.
  for (int entry = 0; entry < 3; ++entry) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    const Rectangle seen = testing_support::drawnBounds(game.h(), *s->escapeMenu);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_NEAR(centreX(seen) / k, s->app->centerX, 8.0);
    EXPECT_NEAR(centreY(seen) / k, s->app->centerY, 8.0);
    s->onDown();
  }
}

// From the stage's bottom edge up: the lower sketch, the help line, the row of
// colours, whose place the timer bar takes once every colour is confirmed, and the
// fire counter.
TEST_P(Layout, InTheGatherPhaseTheSketchTheHelpLineTheTimerBarAndTheFireCounterStandApart) {
  auto* s = play();
  ASSERT_NE(s, nullptr);
  // The row of colours, as it stands in the colour phase.
  const Rectangle colours = laidOut(s->colorGroup->children());
  ASSERT_FALSE(colours.isEmpty());
  // The gather phase as its start leaves the screen: every colour confirmed, the
  // bar faded in, the counter shown, the overlays drawn again.
  for (const auto& [colour, marker] : std::vector(s->colorBar->pics)) s->colorBar->confirmColor(colour);
  s->colorBar->update(false, "");
  s->gathering = true;
  s->timer->alpha = 1;
  s->stepsBar->visible = true;
  s->updateSmallMap();
  std::vector<std::shared_ptr<platform::TileBase>> lower;
  for (const auto& tile : s->minimapGroup->children())
    if (tile->y > s->app->centerY + 100) lower.push_back(tile);
  const Rectangle sketch = laidOut(lower);
  const Rectangle bar = placed(*s->timer);
  const Rectangle counter = placed(*s->stepsBar);
  const Rectangle mask = laidOut(*s->curMask);
  ASSERT_FALSE(sketch.isEmpty());
  EXPECT_GE(counter.y, mask.bottom()) << "mask down to " << mask.bottom() << ", counter " << counter;
  EXPECT_GE(bar.y, counter.bottom()) << "counter " << counter << ", bar " << bar;
  EXPECT_GE(bar.x, 0);
  EXPECT_LE(bar.right(), stage().right());
  EXPECT_GT(sketch.bottom(), stage().bottom() - 30);  // the sketch itself has not moved
  for (const char* lang : {"fr", "de", "en"}) {
    SCOPED_TRACE(lang);
    Language::set(lang);
    for (const char* key : {"activate", "activate_instead", "find_pair", "tutorial_firstStep"}) {
      SCOPED_TRACE(key);
      s->help->write(Language::get(key).value(), s->help->y);
      const Rectangle help = laidOut(*s->help);
      EXPECT_GE(help.y, colours.bottom()) << "colours " << colours << ", help line " << help;
      EXPECT_GE(help.y, bar.bottom()) << "bar " << bar << ", help line " << help;
      EXPECT_GE(sketch.y, help.bottom()) << "help line " << help << ", sketch " << sketch;
      expectWhole(key, *s->help, *s);
    }
  }
}

TEST_P(Layout, TheFireCountStandsBesideItsIconClearOfItsRim) {
  auto* s = play();
  ASSERT_NE(s, nullptr);
  s->gathering = true;
  s->requiredFire = 12;
  for (int remaining : {1, 12}) {
    SCOPED_TRACE(remaining);
    s->stepsBar->remaining = remaining;
    s->updateSmallMap();
    const Rectangle icon = laidOut(*s->target_2);
    const Rectangle count = laidOut(*s->rqText);
    ASSERT_FALSE(count.isEmpty());
    EXPECT_GE(count.x, icon.right());
    EXPECT_LE(count.x, icon.right() + 20);  // beside it, not far off
    EXPECT_GT(centreY(count), icon.y);
    EXPECT_LT(centreY(count), icon.bottom());
    EXPECT_GE(count.y, 0);
  }
}

// The four sketches at their fullest against every line the help line, the line at
// the top and the goal text are written with, in every language.
TEST_P(Layout, EverySketchStandsClearOfEveryText) {
  toTitle({{"difficultyLevel", Com::MEDIUM}, {"visualMode", Com::EASY}});
  auto* s = playLevel(4, 1);
  ASSERT_NE(s, nullptr);
  const auto sides = sketches(*s);
  ASSERT_EQ(sides.size(), 4u);
  auto clear = [&](const std::string& what, TextBox& box) {
    const Rectangle text = laidOut(box);
    ASSERT_FALSE(text.isEmpty()) << what;
    for (const auto& [side, sketch] : sides)
      EXPECT_FALSE(meet(text, sketch)) << what << " " << text << " meets the " << side << " sketch " << sketch;
  };
  for (const char* lang : {"fr", "de", "en"}) {  // English last, as the other tests expect
    SCOPED_TRACE(lang);
    Language::set(lang);
    for (const char* key : {"tutorial_firstStep", "activate", "activate_pair", "activate_instead", "find_pair"}) {
      s->help->write(Language::get(key).value(), s->help->y);
      clear(key, *s->help);
    }
    s->help->write("", s->help->y);
    for (const char* key : {"tutorial_seenMean-1", "tutorial_seenStartActive", "mode_weird", "gallery_add"}) {
      s->state = S::DisplayInfo{Language::get(key).value(), S::ChooseMove{}, 0};
      game.h().step();
      clear(key, *s->timeBox);
    }
    s->timeBox->visible = false;
    for (const bool gathering : {false, true}) {
      s->gathering = gathering;
      s->updateSmallMap();
      clear("the goal text", *s->curTargetText);
      if (gathering) clear("the fire count", *s->rqText);
    }
    s->gathering = false;
  }
}

// Every line the top shows, in every language, stands clear of the goal in the
// corner (its icon, its label and the fire count), of the upper sketch and of the
// mask, whole and at a size that reads. So does a new mask's name over its face,
// and its description under it.
//
// Each keeps whole sentences to a line (a line may end after a colon too), in one
// font for every line of play: the largest of the fonts the line may take in which
// each of them that any of those fonts holds so is held so, 8 px clear of the goal
// in any of its states and of its mirror image, and 8 px above the larger face of a
// new mask's introduction. A sentence no font holds whole in that room is broken;
// those are listed below, and the list is exact.
TEST_P(Layout, EveryLineAtTheTopStandsClearOfTheGoalAndTheMask) {
  toTitle({{"difficultyLevel", Com::MEDIUM}, {"visualMode", Com::EASY}});
  auto* s = playLevel(4, 1);
  ASSERT_NE(s, nullptr);
  const Rectangle upper = sketches(*s).at("upper");
  const Rectangle mask = laidOut(*s->curMask);
  constexpr double clearance = 8;
  const platform::TileSprite face(*s->uilayer, App::HD ? "HD_neutral_mask" : "neutral_mask_hd");
  const double lowest = std::floor(s->app->centerY - face.height() / 2 - clearance);
  // The fonts the line may take: the screen's large one and the smaller ones.
  std::vector<platform::PxBitmapFontPtr> fonts = {s->textBox->font};
  for (const char* name : {"ubuntu_big_lowres", "ubuntip"}) {
    auto font =
        TextBox::loadFont(std::string("assets/fonts/") + name + ".fnt", std::string("assets/fonts/") + name + "_0.png");
    if (font->lineHeight() != fonts.back()->lineHeight()) fonts.push_back(font);
  }
  // The lines no font holds with whole sentences to a line, by screen, language and
  // key: none at these screens. A line that would come here is to be shortened.
  struct Broken {
    DesktopSize screen;
    std::string lang, key;
  };
  const std::vector<Broken> brokenEverywhere = {};
  const auto listed = [&](const std::string& lang, const std::string& key) {
    return std::any_of(brokenEverywhere.begin(), brokenEverywhere.end(), [&](const Broken& b) {
      return b.screen.width == GetParam().width && b.screen.height == GetParam().height && b.lang == lang &&
             b.key == key;
    });
  };
  for (const char* lang : {"fr", "de", "en"}) {  // English last, as the other tests expect
    SCOPED_TRACE(lang);
    Language::set(lang);
    // Every line of play: the hints, the cells' effects and the gallery's news, all
    // but the help line and the texts on black; then a new mask's name.
    std::vector<std::string> lines, names;
    for (const auto& [key, value] : Language::langs.at(lang)) {
      const bool top = key.starts_with("tutorial_seen") || key.starts_with("mode_") || key == "gallery_add";
      if (!top || key == "mode_eject" || value.find_first_not_of("0123456789,") == std::string::npos) continue;
      lines.push_back(Language::get(key).value());
      names.push_back(key);
    }
    const size_t ofPlay = lines.size();
    for (const auto& [key, value] : Language::langs.at(lang)) {
      if (!key.starts_with("gallery_") || key.starts_with("gallery_desc_") || key == "gallery_add") continue;
      lines.push_back(Language::format(Language::get("introducing").value(), Language::Values{{"n", value}}));
      names.push_back("introducing " + key);
    }
    // The goal in the corner reaches this far right in any of its states, its fire
    // count at two figures.
    double goalRight = 0;
    const struct {
      bool gathering;
      int required, remaining;
    } goals[] = {{false, 88, 88}, {true, 88, 88}, {true, 88, 0}, {true, 0, 0}};
    for (const auto& [gathering, required, remaining] : goals) {
      s->gathering = gathering;
      s->requiredFire = required;
      s->stepsBar->remaining = remaining;
      s->updateSmallMap();
      for (const auto* icon : {s->target_1.get(), s->target_2.get(), s->target_3.get(), s->target_22.get()})
        if (icon->alpha > 0) goalRight = std::max(goalRight, laidOut(*icon).right());
      goalRight = std::max({goalRight, laidOut(*s->curTargetText).right(), gathering ? laidOut(*s->rqText).right() : 0.0});
    }
    const double room = s->app->stageWidth - 2 * (goalRight + clearance);
    const auto holds = [&](const platform::PxBitmapFontPtr& font, const std::string& text, double top) {
      const int needed = linesOfWholeClauses(font, text, room);
      return needed > 0 && needed * font->lineHeight() <= lowest - top;
    };
    std::optional<int> lineHeight;
    for (const bool gathering : {false, true}) {
      s->gathering = gathering;
      s->requiredFire = 12;
      s->stepsBar->remaining = 12;
      s->updateSmallMap();
      const Rectangle icon = laidOut(gathering ? *s->target_2 : *s->target_1);
      const Rectangle label = laidOut(*s->curTargetText);
      const Rectangle count = gathering ? laidOut(*s->rqText) : Rectangle{};
      for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& text = lines[n];
        SCOPED_TRACE(names[n] + ": " + text);
        s->state = S::DisplayInfo{text, S::ChooseMove{}, 0};
        game.h().step();
        const Rectangle line = laidOut(*s->timeBox);
        ASSERT_FALSE(line.isEmpty());
        EXPECT_FALSE(meet(line, icon)) << "the line " << line << ", the icon " << icon;
        EXPECT_FALSE(meet(line, label)) << "the line " << line << ", the label " << label;
        if (gathering) EXPECT_FALSE(meet(line, count)) << "the line " << line << ", the count " << count;
        EXPECT_GE(line.y, upper.bottom()) << "the line " << line << ", the upper sketch " << upper;
        EXPECT_LE(line.bottom(), mask.y) << "the line " << line << ", the mask " << mask;
        EXPECT_NEAR(centreX(line), s->app->centerX, 1.0);
        expectWhole("the line", *s->timeBox, *s);
        // The one font: the first that holds whole every line of play some font
        // holds so.
        if (!lineHeight) {
          for (const auto& font : fonts) {
            bool all = true;
            for (size_t k = 0; k < ofPlay; ++k) {
              const bool some = std::any_of(fonts.begin(), fonts.end(),
                                            [&](const auto& f) { return holds(f, lines[k], line.y); });
              all = all && (!some || holds(font, lines[k], line.y));
            }
            if (all) {
              lineHeight = font->lineHeight();
              break;
            }
          }
          ASSERT_TRUE(lineHeight) << "no font holds every line of play that some font holds";
        }
        const bool some = std::any_of(fonts.begin(), fonts.end(), [&](const auto& f) { return holds(f, text, line.y); });
        EXPECT_EQ(!some, listed(lang, names[n])) << (some ? "listed, yet a font holds it whole"
                                                          : "no font holds it whole: shorten it");
        if (!some) continue;
        EXPECT_EQ(s->timeBox->font->lineHeight(), *lineHeight) << "not in the font of every line of play";
        EXPECT_EQ(s->timeBox->scaleY, 1);
        EXPECT_TRUE(breaksBetweenClauses(text, s->timeBox->txt->text())) << s->timeBox->txt->text();
      }
    }
    s->gathering = false;
    s->target_2->alpha = 0;
    s->updateSmallMap();
    // A new mask's description, where its introduction writes it.
    for (const char* kind : {"weird", "madteleport", "backtostart", "teleport", "neutral", "eject"}) {
      SCOPED_TRACE(kind);
      s->help->write(Language::get(std::string("desc_") + kind).value(), s->app->stageHeight - 100);
      EXPECT_GE(laidOut(*s->help).y, mask.bottom());
      expectWhole("the description", *s->help, *s);
    }
  }
}

// The texts on black between levels, each as the screen shows it: centred, within
// the stage, at a size that reads.
TEST_P(Layout, EveryTextOnBlackStandsWithinTheStage) {
  auto* s = play();
  ASSERT_NE(s, nullptr);
  for (const char* lang : {"fr", "de", "en"}) {  // English last, as the other tests expect
    SCOPED_TRACE(lang);
    Language::set(lang);
    int seen = 0;
    for (const auto& [key, value] : Language::langs.at(lang)) {
      const bool onBlack = key.starts_with("it-") || key.starts_with("intro") || key.starts_with("outro") ||
                           key.starts_with("win-") || key.starts_with("access_") || key.starts_with("performance_") ||
                           key.starts_with("tutorial_seenStart-") ||
                           (key == "timeup" || key == "gather" || key == "backtostart" || key == "mode_eject");
      if (!onBlack || value.find_first_not_of("0123456789,") == std::string::npos) continue;
      SCOPED_TRACE(key);
      ++seen;
      s->state = S::ShowText{Language::format(Language::get(key).value(), Language::Values{{"n", "88"}}),
                             S::ChooseMove{}};
      game.h().step();
      expectWhole(key, *s->textBox, *s);
    }
    EXPECT_GT(seen, 20);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, Layout, ::testing::ValuesIn(screens()),
                         [](const auto& info) { return testing_support::desktopSizeName(info.param); });

}  // namespace
}  // namespace game_test
