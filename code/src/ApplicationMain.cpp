#include "ApplicationMain.h"

#include "platform/Lib.h"

void ApplicationMain::main() {
  platform::Lib::setPackage("Quillmere", "orvanel", "com.quillmere.tavik", "1.0.3");
  platform::Lib::create([] {}, 0, 0, 62.0, 0x000000, platform::Lib::FULLSCREEN | platform::Lib::HARDWARE,
                        "Quillmere - Orvanel");
}

int ApplicationMain::run() {
  main();
  return 0;
}
