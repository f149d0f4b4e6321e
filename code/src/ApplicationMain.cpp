#include "ApplicationMain.h"

#include <exception>
#include <iostream>

#include <boost/stacktrace.hpp>

#include "App.h"
#include "platform/Lib.h"

void ApplicationMain::main() {
  platform::Lib::setPackage("Quillmere", "orvanel", "com.quillmere.tavik", "1.0.3");
  platform::Lib::create(
      [] {
        auto& stage = platform::Lib::stage();
        stage.align = platform::StageAlign::TOP_LEFT;
        stage.scaleMode = platform::StageScaleMode::NO_SCALE;
        App::main();
      },
      0, 0, 62.0, 0x000000, platform::Lib::FULLSCREEN | platform::Lib::HARDWARE,
                        "Quillmere - Orvanel");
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
