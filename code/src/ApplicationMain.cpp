#include "ApplicationMain.h"

#include <exception>
#include <iostream>

#include <boost/stacktrace.hpp>

#include "App.h"
#include "Assets.h"
#include "platform/Lib.h"

ApplicationMain::Asset ApplicationMain::getAsset(const std::string& id) {
  const auto kind = Assets::kindOf(id);
  if (!kind) return {};
  if (*kind == "binary") {
    if (auto bytes = Assets::getBytes(id)) return *bytes;
  } else if (*kind == "sound" || *kind == "music") {
    if (auto sound = Assets::getSound(id)) return sound;
  } else if (*kind == "image") {
    if (auto image = Assets::getBitmapData(id)) return image;
  } else if (*kind == "text") {
    if (auto text = Assets::getText(id)) return *text;
  }
  return {};
}

void ApplicationMain::main() {
  platform::Lib::setPackage("Quillmere", "orvanel", "com.quillmere.tavik", "1.0.3");
  // The catalogue holds no icon, so the window opens without one.
  const Asset icon = getAsset("icon.png");
  const auto* iconImage = std::get_if<platform::BitmapDataPtr>(&icon);
  platform::Lib::create(
      [] {
        auto& stage = platform::Lib::stage();
        stage.align = platform::StageAlign::TOP_LEFT;
        stage.scaleMode = platform::StageScaleMode::NO_SCALE;
        App::main();
      },
      0, 0, 62.0, 0x000000, platform::Lib::FULLSCREEN | platform::Lib::HARDWARE, "Quillmere - Orvanel",
      iconImage ? *iconImage : nullptr);
}

int ApplicationMain::run() {
  try {
    main();
  } catch (const std::exception& e) {
    // An error that reaches the top ends the program, reported as a failure.
    std::cout << boost::stacktrace::stacktrace() << "Error : " << e.what() << std::endl;
    return 1;
  }
  return App::exitStatus;
}
