/*
 * Runs the loading screen as a state machine that update() advances once per frame. init() fills
 * nextFunc with the loading steps and puts up the texts. The Init frame then loads the misc
 * sprites and background under a black cover and rebuilds the loading message in the saved
 * language, and SecondFrame fades the cover out. Each Next frame runs one step, adds one letter of
 * TITLE and sleeps; after the last step it finishes spelling the word. End fades the texts,
 * LaunchGame picks the next screen, and an Escape press turns the next Next frame into Abort,
 * which quits.
 */
#include "AppStateInit.h"

#include "App.h"
#include "AppStateChooseLanguage.h"
#include "AppStateTitle.h"
#include "Chapter.h"
#include "EmbeddedTexts.h"
#include "GameError.h"
#include "Language.h"
#include "ParticleSystem.h"
#include "Save.h"
#include "Sound.h"
#include "TextBox.h"
#include "nme/quillmere/AssetManager.h"
#include "platform/Actuate.h"
#include "platform/Clock.h"
#include "platform/Sprite.h"

using nme::quillmere::AssetManager;
using platform::Actuate;

namespace {
// Parses the particle catalogue into ParticleSystem; a GameError raised while parsing is tagged
// with the asset id through from() before it leaves.
void loadEffectCatalogue() {
  const std::string id = "media/particles/plist/system.part";
  const std::string& text = AssetManager::get(id);
  try {
    ParticleSystem::load(text);
  } catch (GameError& e) {
    e.from(id);
    // A bare throw rethrows the same object that e refers to, so the id added by from() travels
    // with it.
    throw;
  }
}
}  // namespace

// The text comes from whatever language is selected at the time of the call, 40 px below the stage
// centre; a second call makes a new box, so the caller removes the old one first.
void AppStateInit::addLoadingMessage() {
  mloading = std::make_shared<TextBox>("assets/fonts/ubuntip.fnt", "assets/fonts/ubuntip_0.png");
  mloading->write(Language::get("loading").value_or(""), int(app->centerY) + 40);
  addChild(mloading);
}

void AppStateInit::init() {
  // update() stays idle until the texts exist: state becomes FirstFrame only at the end of init().
  nextFuncidx = 0;
  state = States::DoNothing;
  // One step per Next frame, in this order; update() waits for the save's first read before the
  // final entry, so the sound step, which reads the saved volumes, has to stay last.
  nextFunc = {
      [] { AssetManager::load("assets/ui.sfk"); },
      [] { AssetManager::load("assets/sprites_sd.sfk"); },
      [] { AssetManager::load("assets/sprites_hd.sfk"); },
      [] { AssetManager::load("assets/chapters.sfk"); },
      [] { AssetManager::load("assets/particles.sfk"); },
      [] { Chapter::loadFromAssets("rainbow"); },
      [] { Chapter::loadFromAssets("shadow"); },
      [] { Chapter::loadFromAssets("chapters"); },
      loadEffectCatalogue,
      [] {
        auto s = Save::settings();
        Sound::init(s.getFloat("vol_music"), s.getFloat("vol_sound"), s.getBool("mute"));
      },
  };
  addLoadingMessage();

  version = std::make_shared<TextBox>("assets/fonts/ubuntip_lowres.fnt", "assets/fonts/ubuntip_lowres_0.png");
  // A line's height above the 20 pixels the line keeps from the bottom, so that its
  // letters, not its top, stand clear of the edge.
  version->write("v" + EmbeddedTexts::get("version").value_or(""), app->stageHeight - 20 - version->font->lineHeight());
  // Hidden until the cover's fade-out completes in SecondFrame.
  version->alpha = 0;
  version->update();
  addChild(version);

  loading = std::make_shared<TextBox>("assets/fonts/ubuntu_big.fnt", "assets/fonts/ubuntu_big_0.png");
  word = TITLE;
  // The big text starts as a single space; showNext() then spells TITLE one letter per call.
  loading->write(" ");
  addChild(loading);
  state = States::FirstFrame;
}

void AppStateInit::showNext() {
  letterIdx += 1;
  // The length is capped at the word's size: there are ten steps and TITLE has seven letters, so
  // letterIdx reaches 10 while the prefix stops at 7, and the last three steps rewrite the full
  // word.
  loading->write(word.substr(0, std::min<size_t>(size_t(letterIdx), word.size())));
}

void AppStateInit::onKeyDown(const platform::KeyboardEvent& event) {
  if (!keypressed && event.keyCode == 27) abort = true;
}

void AppStateInit::update() {
  switch (state) {
    case States::FirstFrame:
      // One frame passes with the first texts drawn before Init does its heavy loading.
      state = States::Init;
      break;
    case States::Init: {
      state = States::DoNothing;
      AssetManager::load("assets/sprites_misc.sfk");
      loadBackground();
      // A fully opaque black cover over everything added so far; SecondFrame fades it out.
      hide = stageCover(0xFF000000, 1);
      addChild(hide);
      // The save's first read has mostly answered by now: its language says "loading".
      if (Save::fileState() != Save::FileState::Unheard) Save::selectSavedLanguage();
      // Rebuilt rather than rewritten, so the message is read from the language just selected.
      removeChild(mloading);
      addLoadingMessage();
      state = States::SecondFrame;
      break;
    }
    case States::SecondFrame:
      state = States::DoNothing;
      // Next is set only when this fade completes, so the loading steps begin about 1.2 s later,
      // together with the version text.
      Actuate::tween(hide, 1.0, {.alpha = 0}).ease(platform::Quad::easeOut).delay(0.2).onComplete([this] {
        state = States::Next;
        version->alpha = 1;
        version->update();
      });
      break;
    case States::Next:
      if (abort) {
        state = States::Abort;
      } else if (nextFuncidx < int(nextFunc.size())) {
        // The last step takes the sound's volumes from the save: the save's first read
        // is waited for before it, a few seconds of the game's clock at most, while
        // the screen goes on drawing; then the game goes on as for a file that
        // cannot be read now.
        if (nextFuncidx + 1 == int(nextFunc.size())) {
          // Breaking without advancing leaves state at Next, so this check repeats each frame
          // until the save has settled.
          if (!Save::startSettled()) break;
          Save::selectSavedLanguage();
        }
        showNext();
        nextFunc[nextFuncidx++]();
        // Blocks the frame for STEP_PAUSE (0.7 s), so each step stays on screen at least that
        // long.
        platform::Clock::sleep(STEP_PAUSE);
      } else if (letterIdx < int(word.size())) {
        showNext();
        platform::Clock::sleep(LETTER_PAUSE);
      } else {
        updateKeys();
        // HD is only ever switched off here: a true App::HD stays true only when the settings' hd
        // flag is set too.
        if (App::HD && !Save::settings().getBool("hd")) App::HD = false;
        state = States::End;
      }
      break;
    case States::End: {
      App::loaded = true;
      state = States::DoNothing;
      // An empty sprite serves only as a tween target; its alpha, driven from 1 to 0, is copied
      // onto both loading texts on every tween update.
      auto guide = std::make_shared<platform::Sprite>();
      guide->alpha = 1;
      addChild(guide);
      Actuate::tween(guide, 1.2, {.alpha = 0})
          .ease(platform::Quad::easeOut)
          .delay(0.5)
          .onUpdate([this, g = guide.get()] {
            mloading->alpha = g->alpha;
            mloading->update();
            loading->alpha = g->alpha;
            loading->update();
          })
          .onComplete([this] { state = States::LaunchGame; });
      break;
    }
    case States::LaunchGame:
      state = States::DoNothing;
      // A saved language leads to the title screen; without one the player first chooses a
      // language.
      if (!Save::settings().isNull("lang")) app->setState<AppStateTitle>();
      else app->setState<AppStateChooseLanguage>();
      break;
    case States::Abort:
      state = States::DoNothing;
      // The screen is disposed and the app quits only once this tween completes.
      Actuate::tween(hide, 0.4, {.alpha = 0}).ease(platform::Quad::easeOut).onComplete([this] {
        disposeScreen();
        app->quit();
      });
      break;
    case States::DoNothing:
      break;
  }
}
