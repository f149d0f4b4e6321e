#include "AppStateError.h"

#include <iostream>

#include "App.h"
#include "AppStateStartGame.h"
#include "Language.h"
#include "TextBox.h"
#include "nme/quillmere/AssetManager.h"
#include "platform/Actuate.h"

void AppStateError::init() {
  // The cover and the timed way on come first, so that a screen whose picture or
  // font cannot be had still leads on to the start-game menu.
  hide = stageCover(0xFF000000, 0);
  state = States::Wait;

  try {
    img = std::make_shared<platform::Bitmap>(nme::quillmere::AssetManager::getBitmapData("media/gfx/ui/error.png"),
                                             true);
    img->x = app->centerAsset(img->width());
    img->y = app->centerAsset(img->height(), false);
    addChild(img);
    error = std::make_shared<TextBox>("assets/fonts/ubuntip_lowres.fnt", "assets/fonts/ubuntip_lowres_0.png");
    error->write(Language::get("error").value_or(""), img->y + img->height() + 50, int(app->stageWidth));
    addChild(error);
  } catch (const std::exception& e) {
    // Reporting this through the error handler would only open another error
    // screen with the same fault: say it and go on to the start-game menu.
    std::cerr << "The error screen cannot show itself: " << e.what() << std::endl;
  }
  addChild(hide);
}

void AppStateError::update() {
  switch (state) {
    case States::Wait:
      state = States::DoNothing;
      platform::Actuate::tween(hide, 0.5, {.alpha = 1}).ease(platform::Quad::easeIn).delay(6).onComplete([this] {
        state = States::End;
      });
      break;
    case States::End:
      state = States::DoNothing;
      app->setState<AppStateStartGame>();
      break;
    case States::DoNothing:
      break;
  }
}
