// The game screen's state machine: the timer's pre-step, the dispatch, the states of
// texts and of the level's opening, the escape menu and the ways out of the screen.

#include "AppStateGame.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "App.h"
#include "AppStateStartGame.h"
#include "AppStateTitle.h"
#include "ColorBar.h"
#include "Com.h"
#include "Elapsed.h"
#include "Language.h"
#include "LevelTimer.h"
#include "Menu.h"
#include "MiniMap.h"
#include "Save.h"
#include "SmallMap.h"
#include "Sound.h"
#include "StepsBar.h"
#include "StringTools.h"
#include "TextBox.h"
#include "platform/Actuate.h"

using platform::Actuate;
using platform::Quad;
using S = AppStateGame::States;

namespace {

// Inherits every lambda passed to it and brings all their call operators into one overload set, so
// the std::visit in update calls the handler whose parameter is exactly the alternative held. The
// generic lambda is a template, so it loses to any exact non-template match and only takes the
// alternatives that have no handler of their own.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Clang before 17 does not deduce an aggregate's arguments by itself.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

// --- States as values ---

const char* AppStateGame::States::name() const {
  // The names must follow the variant's alternatives in the same order, because value.index()
  // picks the entry. Adding or moving an alternative needs the same change here: the static_assert
  // below catches a count that differs, but not a swapped order.
  static const char* names[] = {"Continue",     "RestartTimer", "ShowFace",   "NextIntro",    "WaitIron",
                                "AutoMove",     "ChooseMove",   "FlameUp",    "Teleport",     "BlankFlash",
                                "BackToStart",  "Eject",        "ShowText",   "WaitText",     "HideText",
                                "RemoveCurtain", "Start",       "StartGather", "Gather",      "DisplayInfo",
                                "Win",          "EndGame",      "DoNothing",  "VoidState",    "NewMaskIntro",
                                "LevelNumber",  "TimeUp",       "EndTimeUp",  "WaitExitMenu", "ExitMenu",
                                "ResumeGame",   "AbandonGame",  "ExitApp"};
  static_assert(std::size(names) == std::variant_size_v<Value>);
  return names[value.index()];
}

// Two empty Nexts are equal, an empty one never equals a filled one, and two filled ones compare
// the states they point to, which recurses through States::operator==.
bool AppStateGame::States::Next::operator==(const Next& o) const {
  if (!ptr_ || !o.ptr_) return !ptr_ && !o.ptr_;
  return *ptr_ == *o.ptr_;
}

// The alternatives must match first, then the fields each one carries, picked by which members it
// has. The branch order matters: a state with face also has next and done, and one with confirmed
// also has next, so each must be caught before the plainer branches below. Callbacks are compared
// only by whether they are set.
bool AppStateGame::States::operator==(const States& o) const {
  if (value.index() != o.value.index()) return false;
  return std::visit(
      [&o](const auto& a) -> bool {
        using T = std::decay_t<decltype(a)>;
        // The indices matched above, so get_if finds the same alternative and never yields null
        // here.
        const T& b = *std::get_if<T>(&o.value);
        if constexpr (requires { a.face; }) {
          return a.face == b.face && a.next == b.next && bool(a.done) == bool(b.done);
        } else if constexpr (requires { a.texts; }) {
          return a.texts == b.texts && a.next == b.next;
        } else if constexpr (requires { a.direction; }) {
          return a.direction == b.direction && a.target == b.target;
        } else if constexpr (requires { a.confirmed; }) {
          return a.confirmed == b.confirmed && a.next == b.next;
        } else if constexpr (requires { a.number; }) {
          return a.number == b.number;
        } else if constexpr (requires { a.done; }) {
          return bool(a.done) == bool(b.done);
        } else if constexpr (requires { a.delay; }) {
          return a.text == b.text && a.next == b.next && a.delay == b.delay;
        } else if constexpr (requires { a.seconds; }) {
          return a.next == b.next && a.seconds == b.seconds;
        } else if constexpr (requires { a.text; a.next; }) {
          return a.text == b.text && a.next == b.next;
        } else if constexpr (requires { a.text; }) {
          return a.text == b.text;
        } else if constexpr (requires { a.screen; }) {
          return a.screen == b.screen;
        } else if constexpr (requires { a.kind; }) {
          return a.kind.sameAs(b.kind);
        } else if constexpr (requires { a.next; }) {
          return a.next == b.next;
        } else {
          return true;
        }
      },
      value);
}

// --- The frame ---

void AppStateGame::update() {
  // The quit set by runExitApp's menu callback is carried out here, at the start of a frame, and
  // the return keeps any state handler from running on the disposed screen.
  if (quitRequested_) {
    quitRequested_ = false;
    disposeScreen();
    app->quit();
    return;
  }

  // The level timer only advances in chapter play, before the time is up, and once started
  // (runStartGather starts it). When it runs out the theme fades over 0.1 s, and the return leaves
  // the TimeUp state to run on the next frame.
  if (!playRainbow && !timeUp && timer && timer->started) {
    timer->update();
    if (timer->done) {
      Sound::fadeOutTheme(true, 0.1, 0, 0, 0);
      timeUp = true;
      state = S::TimeUp{};
      return;
    }
  }
  // An animation's completion may have replaced the state since the time ran out.
  if (timeUp && !launchedTimeUp) state = S::TimeUp{};
  // infoFade_ is set only while a DisplayInfo line is up. Refreshing every frame keeps the line's
  // alpha tied to the curtain even during the fade's delay, when its tween does not call back.
  if (infoFade_) showInfo();

  // The handlers replace `state`; they run on a copy so their argument outlives that.
  const States current = state;
  std::visit(Overloaded{
                 [this](const S::Continue& s) { runContinue(s); },
                 [this](const S::RestartTimer& s) { runRestartTimer(s); },
                 [this](const S::ShowFace& s) { runShowFace(s); },
                 [this](const S::NextIntro& s) { runNextIntro(s); },
                 [this](const S::WaitIron&) { runWaitIron(); },
                 [this](const S::AutoMove& s) { runAutoMove(s); },
                 [this](const S::FlameUp& s) { runFlameUp(s); },
                 [this](const S::Teleport& s) { runTeleport(s); },
                 [this](const S::BlankFlash& s) { runBlankFlash(s); },
                 [this](const S::BackToStart&) { runBackToStart(); },
                 [this](const S::Eject&) { runEject(); },
                 [this](const S::ShowText& s) { runShowText(s); },
                 [this](const S::HideText& s) { runHideText(s); },
                 [this](const S::RemoveCurtain& s) { runRemoveCurtain(s); },
                 [this](const S::Start&) { runStart(); },
                 [this](const S::StartGather&) { runStartGather(); },
                 [this](const S::Gather& s) { runGather(s); },
                 [this](const S::DisplayInfo& s) { runDisplayInfo(s); },
                 [this](const S::Win&) { runWin(); },
                 [this](const S::EndGame& s) { runEndGame(s); },
                 [this](const S::NewMaskIntro& s) { runNewMaskIntro(s); },
                 [this](const S::LevelNumber& s) { runLevelNumber(s); },
                 [this](const S::TimeUp&) { runTimeUp(); },
                 [this](const S::EndTimeUp&) { runEndTimeUp(); },
                 [this](const S::ExitMenu&) { runExitMenu(); },
                 [this](const S::ResumeGame&) { runResumeGame(); },
                 [this](const S::AbandonGame&) { runAbandonGame(); },
                 [this](const S::ExitApp&) { runExitApp(); },
                 // ChooseMove, WaitText and WaitExitMenu wait for input; DoNothing and
                 // VoidState wait for an animation.
                 [](const auto&) {},
             },
             current.value);
}

// --- Shared devices ---

platform::SpritePtr AppStateGame::addProxy(double alpha) {
  // A bare sprite added to the screen only as a tween target; its alpha drives other objects from
  // onUpdate callbacks, and each caller removes it with removeChild when its tween completes.
  auto proxy = std::make_shared<platform::Sprite>();
  proxy->alpha = alpha;
  addChild(proxy);
  return proxy;
}

void AppStateGame::clearHelp() { writeHelp(""); }

void AppStateGame::writeHelp(const std::string& text) { help->write(text, helpY_); }

// The find_pair hint shows while lastActivated is set and the slot's won levels are fewer than
// SHOW_MESSAGE; otherwise the help line is emptied.
void AppStateGame::restHelp() {
  const bool pairWaits = lastActivated && Save::slot().getInt("levelCount") < Com::SHOW_MESSAGE;
  writeHelp(pairWaits ? Language::get("find_pair").value_or("") : "");
}

// --- Texts and the opening ---

void AppStateGame::runContinue(const States::Continue& s) {
  restHelp();
  updateSmallMap();
  currentlyPlayingAction = false;
  state = *s.next;
}

void AppStateGame::runRestartTimer(const States::RestartTimer& s) {
  currentlyPlayingAction = false;
  keypressed = false;
  timer->resume();
  state = *s.next;
}

// Texts are used up one per round: the first becomes a ShowText whose follow-up is a NextIntro of
// the rest, so a list of three gives three ShowText rounds before s.next. A missing or empty list,
// or bypassTexts, goes straight to s.next.
void AppStateGame::runNextIntro(const States::NextIntro& s) {
  clearHelp();
  if (s.texts && !s.texts->empty() && !bypassTexts) {
    std::vector<std::string> rest(s.texts->begin() + 1, s.texts->end());
    state = S::ShowText{s.texts->front(), S::NextIntro{std::move(rest), s.next}};
    return;
  }
  state = *s.next;
}

void AppStateGame::writeOnBlack(const std::string& text) {
  // A line wider than the stage breaks into more; the text stays centred.
  constexpr double margin = 16;
  // As many lines as the stage height holds in the box's font, at least one; a 480-pixel stage
  // with 20-pixel lines allows 24.
  const int lines = std::max(1, int(app->stageHeight / textBox->font->lineHeight()));
  textBox->write(TextBox::wrap(textBox->font, text, app->stageWidth - 2 * margin, lines));
}

// The text waits in WaitText for input. The haiku sound plays for the first text only; runGather,
// runEject and runTimeUp set haikuPlayed first, so their texts come silently.
void AppStateGame::runShowText(const States::ShowText& s) {
  writeOnBlack(s.text);
  state = S::WaitText{s.next};
  textBox->alpha = 1;
  textBox->update();
  if (!haikuPlayed) {
    Sound::haiku();
    haikuPlayed = true;
  }
}

// The proxy starts at 0 and tweens to 0, so every update sets the box to alpha 0 at once and the
// tween acts as a half-second wait before next.
void AppStateGame::runHideText(const States::HideText& s) {
  state = S::VoidState{};
  auto proxy = addProxy(0);
  const S::Next next = s.next;
  Actuate::tween(proxy, 0.5, {.alpha = 0})
      .ease(Quad::easeIn)
      .onUpdate([this, proxy] {
        textBox->alpha = proxy->alpha;
        textBox->update();
      })
      .onComplete([this, proxy, next] {
        currentlyPlayingAction = false;
        state = *next;
        removeChild(proxy);
      });
}

// The state moves on at once while the line fades on its own; canDisplayInfo stays false until the
// fade completes.
void AppStateGame::runDisplayInfo(const States::DisplayInfo& s) {
  state = *s.next;
  // The newest line wins: one still on show gives way, its fade overwritten unseen.
  if (!infoFade_) infoFade_ = addProxy(1);
  infoFade_->alpha = 1;
  canDisplayInfo = false;
  writeInfo(s.text);
  timeBox->visible = true;
  showInfo();
  // The delay gives the line longer, beyond the time to read it.
  const platform::SpritePtr fade = infoFade_;
  // The fade is captured so the completion removes the proxy this line used; the completion also
  // resets infoFade_, which stops the per-frame showInfo call in update.
  Actuate::tween(fade, 0.4, {.alpha = 0})
      .ease(Quad::easeIn)
      .delay(TextBox::readingTime(s.text) + s.delay)
      .onUpdate([this] { showInfo(); })
      .onComplete([this, fade] {
        removeChild(fade);
        infoFade_.reset();
        timeBox->visible = false;
        timeBox->alpha = 1;
        timeBox->update();
        canDisplayInfo = true;
      });
}

// Both factors multiply: a fade at 0.5 under a curtain at 0.4 gives 0.5 × 0.6 = 0.3.
void AppStateGame::showInfo() {
  // The line lies above the curtain in the display list, for the new-mask
  // introduction; a line of play goes with play when the curtain falls.
  timeBox->alpha = infoFade_->alpha * (1 - hide->alpha);
  timeBox->update();
}

// Width left for the centred line between the goal area and its mirror on the other side. With a
// 320-pixel stage and goalRight at 100, 320 − 2 × 108 = 104; a crowded goal gives 0, never less.
double AppStateGame::infoRoom() const {
  constexpr double clearance = 8;
  // Room is kept for the widest label the goal shows (centred under its icon) and
  // for two figures of the fire count beside the icon, which may come and grow
  // while a line stands: the line's room, and so its breaks, stay whatever the goal
  // says.
  double label = 0;
  for (const std::string& goal : goalLabels()) label = std::max(label, TextBox::widthOf(curTargetText->font, goal));
  platform::PxTextField count(rqText->font);
  count.setText("88");
  const double iconRight = target_1->x + target_1->width() / 2;
  // The goal reaches as far right as the farthest of: the icon's right edge plus an 8-pixel gap
  // and the width of "88", half the widest label past the icon's centre, or the icon's right edge
  // itself.
  const double goalRight = std::max({iconRight + 8 + count.textWidth(), target_1->x + label / 2, iconRight});
  return std::max(0.0, app->stageWidth - 2 * (goalRight + clearance));
}

// Every line the info area may show during play, both the array keys and the single keys, so
// chooseInfoFont measures them all; a missing key adds an empty string.
std::vector<std::string> AppStateGame::linesOfPlay() {
  std::vector<std::string> lines;
  for (const char* list : {"tutorial_seenStart", "tutorial_seenNeutral", "tutorial_seenColor", "tutorial_seenMean",
                           "mode_broken"})
    for (std::string& text : Language::getArray(list).value_or(std::vector<std::string>{}))
      lines.push_back(std::move(text));
  for (const char* key : {"tutorial_seenStartActive", "tutorial_seenStartNoFire", "tutorial_seenColorTwin",
                          "tutorial_seenColorOther", "mode_weird", "mode_backtostart", "mode_pause",
                          "mode_pause_timeless", "mode_iron", "mode_iron_ok", "gallery_add"})
    lines.push_back(Language::get(key).value_or(""));
  return lines;
}

// The result holds for one language: writeInfo calls this again when the current language differs
// from infoLanguage_. whole[i][n] records whether font i holds line n whole.
void AppStateGame::chooseInfoFont() {
  infoLanguage_ = Language::currentLanguage.value_or("");
  infoRoom_ = infoRoom();
  const std::vector<std::string> lines = linesOfPlay();
  std::vector<std::vector<bool>> whole(infoFonts_.size());
  for (size_t i = 0; i < infoFonts_.size(); ++i)
    for (const std::string& line : lines) whole[i].push_back(wholeLines(infoFonts_[i], line).has_value());
  // The first font that holds whole every line some font holds so; the smallest
  // where no font holds them all.
  infoFont_ = infoFonts_.size() - 1;
  for (size_t i = 0; i < infoFonts_.size(); ++i) {
    bool all = true;
    for (size_t n = 0; n < lines.size() && all; ++n) {
      bool some = false;
      for (const auto& held : whole) some = some || held[n];
      all = whole[i][n] || !some;
    }
    if (all) {
      infoFont_ = i;
      break;
    }
  }
}

// Lines of this font that fit between infoY_ and infoBottom_, at least one.
int AppStateGame::infoLinesIn(const platform::PxBitmapFontPtr& font) const {
  return std::max(1, int((infoBottom_ - infoY_) / font->lineHeight()));
}

std::optional<std::string> AppStateGame::wholeLines(const platform::PxBitmapFontPtr& font,
                                                    const std::string& text) const {
  const int most = infoLinesIn(font);
  std::string lines = TextBox::wrap(font, text, infoRoom_, most, TextBox::BreakAt::SentenceEnd);
  // A result is rejected when any line is wider than the room or when it has as many breaks as
  // allowed lines: with room for 3 lines, 3 breaks means 4 lines.
  if (TextBox::widthOf(font, lines) > infoRoom_ || std::count(lines.begin(), lines.end(), '\n') >= most)
    return std::nullopt;
  return lines;
}

void AppStateGame::writeInfo(const std::string& text) {
  if (!infoLanguage_ || *infoLanguage_ != Language::currentLanguage.value_or("")) chooseInfoFont();
  const double room = infoRoom_;
  const double depth = infoBottom_ - infoY_;
  // Whole sentences (or what follows a colon) to a line in the font chosen for the
  // line, or in the first smaller one that holds them so; failing that, the first
  // of those whose lines fit both ways, broken where they must; failing that, the
  // one whose letters stay largest once made small enough.
  std::string best;
  platform::PxBitmapFontPtr bestFont;
  double bestScale = 0;
  // The first pass searches from the chosen font down the list for a whole-sentence fit at full
  // size; any hit sets bestScale to 1, which skips the second loop.
  for (size_t i = infoFont_; i < infoFonts_.size() && !bestFont; ++i) {
    if (std::optional<std::string> whole = wholeLines(infoFonts_[i], text)) {
      best = std::move(*whole);
      bestFont = infoFonts_[i];
      bestScale = 1;
    }
  }
  for (size_t i = infoFont_; i < infoFonts_.size() && bestScale < 1; ++i) {
    const platform::PxBitmapFontPtr& font = infoFonts_[i];
    const std::string fitted = TextBox::wrap(font, text, room, infoLinesIn(font));
    const double high = double(std::count(fitted.begin(), fitted.end(), '\n') + 1) * font->lineHeight();
    const double wide = TextBox::widthOf(font, fitted);
    // k is the largest scale up to 1 at which the plain wrap fits both ways. With room 200, width
    // 250, depth 60 and height 40, k = min(1, 0.8, 1.5) = 0.8.
    const double k = std::max(0.0, std::min({1.0, wide > 0 ? room / wide : 1.0, depth / high}));
    // The first candidate is always taken; after it, one that fits at full size, or one whose
    // scaled line height is larger. A 20-pixel font at 0.8 (16) beats a 14-pixel font at 1.1
    // capped to 1 only if k stays below 1.
    if (!bestFont || k >= 1 || k * font->lineHeight() > bestScale * bestFont->lineHeight()) {
      best = fitted;
      bestFont = font;
      bestScale = k;
    }
  }
  timeBox->font = bestFont;
  // Scale and x are reset so the text is laid out at full size. A scaled box is then shifted to
  // stay centred: at 0.8 on a 320-pixel stage, x = round(320 × 0.2 / 2) = 32.
  timeBox->scaleX = timeBox->scaleY = 1;
  timeBox->x = 0;
  timeBox->write(best, infoY_);
  if (bestScale < 1) {
    timeBox->scaleX = timeBox->scaleY = bestScale;
    timeBox->x = std::round(app->stageWidth * (1 - bestScale) / 2);
  }
}

// The face fades in over 0.5 s, holds for 2 s, and fades out over 0.5 s, with step copying the
// proxy's alpha to it; done runs before the state moves to next.
void AppStateGame::runShowFace(const States::ShowFace& s) {
  state = S::DoNothing{};
  auto face = std::make_shared<platform::TileSprite>(*chaplayer, s.face);
  face->x = app->centerX;
  face->y = app->centerY;
  face->alpha = 0;
  chapGroup->addChild(face);
  chaplayer->render();
  Sound::haiku();

  auto proxy = addProxy(0);
  auto step = [this, proxy, face] {
    face->alpha = proxy->alpha;
    chaplayer->render();
  };
  const S::Next next = s.next;
  const S::Callback done = s.done;
  Actuate::tween(proxy, 0.5, {.alpha = 1}).ease(Quad::easeIn).onUpdate(step).onComplete([=, this] {
    Actuate::tween(proxy, 0.5, {.alpha = 0}).ease(Quad::easeOut).delay(2).onUpdate(step).onComplete([=, this] {
      removeChild(proxy);
      chapGroup->removeChild(face.get());
      chaplayer->render();
      if (done) done();
      state = *next;
    });
  });
}

void AppStateGame::runNewMaskIntro(const States::NewMaskIntro& s) {
  state = S::DoNothing{};
  const std::string icon = Com::getTypeIcon(s.kind);
  // Introduced is collected: a mask that changes before the player steps on it (the
  // quiet one turns angry) would otherwise be introduced again at every level.
  Save::addMask(s.kind);
  // HD builds pick the face by prefix, others by suffix.
  const std::string faceName = App::HD ? "HD_" + icon + "_mask" : icon + "_mask_hd";
  Sound::haiku();

  const std::string kindName = Language::get("gallery_" + icon).value_or("");
  writeInfo(Language::format(Language::get("introducing").value_or(""), Language::Values{{"n", kindName}}));
  timeBox->visible = true;
  // A description wider than the stage takes a second line, under the first.
  constexpr double margin = 16;
  help->write(TextBox::wrap(help->font, Language::get("desc_" + icon).value_or(""), app->stageWidth - 2 * margin, 2),
              app->stageHeight - 100);

  auto face = std::make_shared<platform::TileSprite>(*chaplayer, faceName);
  face->x = app->centerX;
  face->y = app->centerY;
  face->alpha = 0;
  chapGroup->addChild(face);
  chaplayer->render();

  auto proxy = addProxy(0);
  Actuate::tween(proxy, 0.5, {.alpha = 1})
      .ease(Quad::easeIn)
      .onUpdate([this, proxy, face] {
        face->alpha = proxy->alpha;
        chaplayer->render();
      })
      .onComplete([this, proxy, face] {
        // After the fade in, face and line hold for 8 s and then fade out together; the completion
        // clears help and the line, restores the box's alpha and ends in getStartState().
        Actuate::tween(proxy, 0.5, {.alpha = 0})
            .ease(Quad::easeOut)
            .delay(8)
            .onUpdate([this, proxy, face] {
              face->alpha = proxy->alpha;
              timeBox->alpha = proxy->alpha;
              chaplayer->render();
              timeBox->update();
            })
            .onComplete([this, proxy, face] {
              clearHelp();
              timeBox->write("", infoY_);
              timeBox->alpha = 1;
              timeBox->visible = false;
              timeBox->update();
              removeChild(proxy);
              chapGroup->removeChild(face.get());
              chaplayer->render();
              state = getStartState();
            });
      });
}

// The level number fades in over 0.5 s, holds 0.8 s and fades over 0.3 s. It is removed and reset
// at the end, so it must be created again before another LevelNumber state runs.
void AppStateGame::runLevelNumber(const States::LevelNumber& s) {
  state = S::DoNothing{};
  Sound::haiku();
  auto proxy = addProxy(0);
  auto step = [this, proxy] {
    levelnumber->alpha = proxy->alpha;
    levelnumber->update();
  };
  const S::Next next = s.next;
  Actuate::tween(proxy, 0.5, {.alpha = 1}).ease(Quad::easeOut).onUpdate(step).onComplete([=, this] {
    Actuate::tween(proxy, 0.3, {.alpha = 0}).ease(Quad::easeIn).delay(0.8).onUpdate(step).onComplete([=, this] {
      removeChild(proxy);
      removeChild(levelnumber);
      levelnumber.reset();
      state = *next;
    });
  });
}

void AppStateGame::runRemoveCurtain(const States::RemoveCurtain& s) {
  state = S::DoNothing{};
  const S::Next next = s.next;
  // s.seconds sets the curtain's fade time, after a 0.1 s delay; runPlay's gathering start passes
  // 0.4.
  Actuate::tween(hide, s.seconds, {.alpha = 0}).ease(Quad::easeOut).delay(0.1).onComplete([this, next] {
    state = *next;
  });
}

void AppStateGame::runStart() {
  drawCell(0, 0, gathering);
  updateSmallMap();
  uilayer->render();
  hblock->x = curMask->x;
  vblock->y = curMask->y;
  Save::addMask(curCell->type);

  // seenStart counts level starts, stopping at INT_MAX instead of wrapping. The tutorial line
  // shows only while the count before this start is below TUTORIAL and outside rainbow play, and
  // only that path writes the settings.
  const auto tutorial = Save::tutorial();
  const int seen = tutorial.getInt("seenStart");
  tutorial.set("seenStart", seen == INT_MAX ? seen : seen + 1);
  if (seen >= Com::TUTORIAL || playRainbow) {
    state = S::ChooseMove{};
    return;
  }
  Save::saveSettings();
  state = S::DisplayInfo{Language::getRandomValue("tutorial_seenStart").value_or(""), S::ChooseMove{}, 1};
  // The firstStep hint appears once: the flag is cleared and saved before the hint is written.
  if (tutorial.getBool("firstStep")) {
    tutorial.set("firstStep", false);
    Save::saveSettings();
    writeHelp(Language::get("tutorial_firstStep").value_or(""));
  }
}

void AppStateGame::runWaitIron() {
  // Polled every frame until the Elapsed timer has started and finished, then shows the iron line
  // for a short extra 0.1 s.
  if (Elapsed::started && Elapsed::done()) {
    updateSmallMap();
    state = S::DisplayInfo{Language::get("mode_iron_ok").value_or(""), S::ChooseMove{}, 0.1};
  }
}

// --- Play ---

void AppStateGame::runAutoMove(const States::AutoMove& s) {
  state = S::DoNothing{};
  auto proxy = addProxy(0);
  const MOVE direction = s.direction;
  const int target = s.target;
  // The 0.7 s tween only waits; the move functions then take over the state.
  Actuate::tween(proxy, 0.7, {.alpha = 1}).onComplete([this, proxy, direction, target] {
    // The time ran out during the wait: the level is cleared, the mask gone.
    if (timeUp) {
      removeChild(proxy);
      return;
    }
    switch (direction) {
      case MOVE_LEFT: moveLeft(target); break;
      case MOVE_RIGHT: moveRight(target); break;
      case MOVE_UP: moveUp(target); break;
      case MOVE_DOWN: moveDown(target); break;
    }
    removeChild(proxy);
  });
}

// The state stays DoNothing after the flash, so done must set the next state itself, as
// runTeleport's and runBackToStart's callbacks do.
void AppStateGame::runBlankFlash(const States::BlankFlash& s) {
  state = S::DoNothing{};
  const S::Callback done = s.done;
  Actuate::tween(blank, 0.9, {.alpha = 1}).ease(Quad::easeIn).onComplete([done] {
    if (done) done();
  });
}

void AppStateGame::runBackToStart() {
  curCell = map->getStart();
  smallMap->reset();
  maplayer->render();
  // A time-up during this flash cancels blank's tweens in runTimeUp, so these callbacks do not run
  // over the time-up text.
  state = S::BlankFlash{[this] {
    removeCurrentFlame();
    drawCell();
    updateSmallMap();
    Actuate::tween(blank, 1.0, {.alpha = 0}).ease(Quad::easeOut).delay(0.1).onComplete([this] {
      state = S::ChooseMove{};
    });
  }};
}

void AppStateGame::runEject() {
  state = S::DoNothing{};
  Sound::fadeOutTheme(true, 0.5);
  Sound::lose();
  // After the curtain falls, one text shows and EndGame starts AppStateGame again.
  Actuate::tween(hide, 0.3, {.alpha = 1}).ease(Quad::easeIn).onComplete([this] {
    haikuPlayed = true;
    state = S::NextIntro{std::vector<std::string>{Language::get("mode_eject").value_or("")},
                         S::EndGame{StateClass::of<AppStateGame>()}};
  });
}

void AppStateGame::runEndGame(const States::EndGame& s) {
  // DoNothing is set before leaving, so a frame that still arrives runs no handler twice.
  state = S::DoNothing{};
  next(s.screen);
}

// --- The escape menu ---

void AppStateGame::runExitMenu() {
  state = S::DoNothing{};
  // keypressed is cleared only when the menu has finished showing, so only presses after that
  // count as choices.
  Actuate::tween(hide, 0.3, {.alpha = 1}).ease(Quad::easeIn).onComplete([this] {
    escapeMenu->show([this] {
      state = S::WaitExitMenu{};
      keypressed = false;
    });
  });
}

void AppStateGame::runResumeGame() {
  state = S::DoNothing{};
  // The timer resumes only once the menu is gone and the curtain has lifted.
  escapeMenu->hide([this] {
    Actuate::tween(hide, 0.3, {.alpha = 0}).ease(Quad::easeIn).onComplete([this] {
      state = S::ChooseMove{};
      timer->resume();
    });
  });
}

void AppStateGame::runAbandonGame() {
  state = S::DoNothing{};
  Sound::fadeOutTheme(true, 0.5);
  escapeMenu->hide([this] {
    replay = false;
    // The screen to return to depends on whether the mask gallery is enabled.
    if (Save::maskGalleryEnabled()) next<AppStateStartGame>();
    else next<AppStateTitle>();
  });
}

void AppStateGame::runExitApp() {
  state = S::DoNothing{};
  Sound::fadeOutTheme(true);
  // The menu's own fade ends here; the screen goes away at the start of the next
  // frame, not under the tween that is still calling back.
  escapeMenu->hide([this] { quitRequested_ = true; });
}

// --- Clearing the level ---

void AppStateGame::cleanup() {
  // The steps bar is removed only when it is on the layer, so a level cleared before gathering is
  // handled too. Each removal is followed by a render of its layer; in rainbow play the timer is
  // not stopped, since update never runs it there.
  if (stepsBar && layer->contains(stepsBar.get())) removeChild(stepsBar);
  for (const auto& sketch : {mm_left, mm_right, mm_up, mm_down}) sketch->reset();
  smallMap->cleanup();
  maplayer->render();
  if (curMask) maskGroup->removeChild(curMask.get());
  curMask.reset();
  uilayer->render();
  removeCurrentFlame();
  if (!playRainbow) timer->stop();
  if (layer->contains(timer.get())) removeChild(timer);
  colorBar->dispose();
  uilayer->render();
}
