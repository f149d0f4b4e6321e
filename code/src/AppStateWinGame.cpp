/*
 * Plays the ending as a chain of states that update() advances once per frame: Init starts the
 * cover's fade-out, then each line of the "end" text goes through NextIntro, ShowText, WaitText
 * and HideText, and End fades everything out before the start-game state takes over. States that
 * wait on a tween are set to DoNothing first, and the tween's completion sets the next state.
 * onKeyDown only shortens a WaitText.
 */
#include "AppStateWinGame.h"

#include <cmath>

#include "App.h"
#include "AppStateStartGame.h"
#include "Elapsed.h"
#include "Key.h"
#include "Language.h"
#include "Sound.h"
#include "TextBox.h"
#include "nme/quillmere/AssetManager.h"
#include "platform/Actuate.h"

using platform::Actuate;
using platform::Quad;
using S = WinGameStates;

namespace {
// How long a line of the ending stays, in seconds.
constexpr double LINE_TIME = 8;
}  // namespace

void AppStateWinGame::init() {
  const std::string name = App::HD ? "HD_endmask" : "endmask_hd";
  mask = std::make_shared<platform::Bitmap>(
      nme::quillmere::AssetManager::getBitmapData("media/gfx/ui/" + name + ".png"), true);
  mask->x = app->centerAsset(mask->width());
  mask->y = app->centerAsset(mask->height(), false);
  MASKY = mask->y;
  addChild(mask);

  textBox = std::make_shared<TextBox>("assets/fonts/ubuntu_big.fnt", "assets/fonts/ubuntu_big_0.png");
  textBox->write("", 50);
  addChild(textBox);

  hide = stageCover(0xFF000000, 1);
  addChild(hide);

  state = S::Init{};
}

void AppStateWinGame::floatMask() {
  // Skipped while the mask is hidden or at 49 FPS or less. Each frame sinidx grows by 0.03, so one
  // full swing takes about 2π/0.03 ≈ 209 frames: y moves ±0.2 around MASKY, scaleY goes from 0.98
  // to 1.02 and scaleX from 0.991 to 1.009.
  if (!mask->visible || App::FPS <= 49) return;
  sinidx += 0.03;
  mask->y = MASKY + 0.2 * std::sin(sinidx);
  mask->scaleY = 1 + 0.02 * std::sin(sinidx);
  mask->scaleX = 1 + 0.009 * std::cos(sinidx);
}

void AppStateWinGame::update() {
  floatMask();

  if (state.is<S::Init>()) {
    // Leaving Init at once keeps the fade from being started again on the next frame; a missing
    // "end" array gives an empty list, which goes straight to End.
    state = S::DoNothing{};
    Actuate::tween(hide, 1.0, {.alpha = 0}).ease(Quad::easeIn).onComplete([this] {
      state = S::NextIntro{Language::getArray("end").value_or(std::vector<std::string>{}), S::share(S::End{})};
    });
  } else if (const auto* intro = state.get<S::NextIntro>()) {
    if (intro->texts.empty()) {
      // The next state is copied out first, because assigning state destroys the NextIntro that
      // intro points into.
      const S next = *intro->next;
      state = next;
      return;
    }
    S::NextIntro rest = *intro;
    const std::string line = rest.texts.front();
    rest.texts.erase(rest.texts.begin());
    // Pops the first line and queues the rest as the next step, so three lines run ShowText, then
    // NextIntro with two lines, then with one, then with none, then End.
    state = S::ShowText{line, LINE_TIME, S::share(std::move(rest))};
  } else if (const auto* show = state.get<S::ShowText>()) {
    const S::ShowText shown = *show;
    textBox->write(shown.text, 50);
    state = S::WaitText{shown.next};
    textBox->alpha = 1;
    textBox->update();
    // WaitText polls this timer every frame; the activate key can end the wait sooner.
    if (shown.delay > 0) Elapsed::start(shown.delay);
  } else if (const auto* wait = state.get<S::WaitText>()) {
    if (Elapsed::started && Elapsed::done()) state = S::HideText{wait->next};
  } else if (const auto* hideText = state.get<S::HideText>()) {
    const S::Next next = hideText->next;
    // DoNothing while the fade runs, so update does nothing until the tween's completion sets the
    // queued state.
    state = S::DoNothing{};
    textBox->alpha = 0;
    textBox->update();
    // A throwaway sprite is the target of the half-second tween; each step copies its alpha onto
    // the text box, and it is removed once the state moves on.
    auto guide = std::make_shared<platform::Sprite>();
    guide->alpha = 0;
    addChild(guide);
    Actuate::tween(guide, 0.5, {.alpha = 0})
        .onUpdate([this, g = guide.get()] {
          textBox->alpha = g->alpha;
          textBox->update();
        })
        .onComplete([this, guide, next] {
          state = *next;
          removeChild(guide);
        });
  } else if (state.is<S::End>()) {
    Sound::fadeOutTheme(true, 0.5);
    state = S::DoNothing{};
    Actuate::tween(hide, 1.0, {.alpha = 1}).ease(Quad::easeIn).onComplete([this] {
      app->setState<AppStateStartGame>();
    });
  }
}

void AppStateWinGame::onKeyDown(const platform::KeyboardEvent& event) {
  if (keypressed) return;
  if (const auto* wait = state.get<S::WaitText>()) {
    // Has the same effect as the timer running out; in any other state the key is ignored.
    if (Key::is("activate", event.keyCode)) state = S::HideText{wait->next};
  }
}
