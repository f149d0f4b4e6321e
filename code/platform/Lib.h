#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/BitmapData.h"
#include "platform/Sprite.h"
#include "platform/Stage.h"

namespace platform {

class RenderContext;

// The window, its stage and the main loop.
class Lib {
public:
  static constexpr int FULLSCREEN = 1;
  static constexpr int BORDERLESS = 2;
  static constexpr int RESIZABLE = 4;
  static constexpr int HARDWARE = 8;
  static constexpr int VSYNC = 16;

  // The package data recorded at start: kept, though the game reads none of it.
  struct Package {
    std::string company;
    std::string file;
    std::string packageId;
    std::string version;
  };
  static void setPackage(const std::string& company, const std::string& file, const std::string& packageId,
                         const std::string& version);
  static const Package& package();

  // Opens the window (width and height 0: the desktop's size), calls `onStage`
  // once the stage exists, then runs frames at `fps` until close() and shuts down.
  static void create(const std::function<void()>& onStage, int width, int height, double fps, uint32_t background,
                     int flags, const std::string& title, const BitmapDataPtr& icon = nullptr);

  // The same in pieces, for a harness that steps frames itself.
  static void open(const std::function<void()>& onStage, int width, int height, double fps, uint32_t background,
                   int flags, const std::string& title, const BitmapDataPtr& icon = nullptr);
  // One frame: input events, frame listeners, tweens, drawing. False once closed.
  // Errors escaping the listeners and tween callbacks go to Callbacks' handler.
  static bool runFrame();
  // Delivers pending input events to the stage's listeners.
  static void pumpEvents();
  // Draws the display list; `present` shows it on the window.
  static void renderFrame(bool present = true);
  static void shutdown();

  // Ends the main loop (the window closes when it ends).
  static void close();
  static bool closed();
  // Whether a signal asking the program to end (SIGHUP, SIGINT, SIGTERM) has come
  // and not been turned into a close yet: an ending that waits stops waiting.
  static bool quitAsked();
  static bool isOpen();

  static Stage& stage();
  // The root container the game adds itself to.
  static const std::shared_ptr<Sprite>& current();
  static double frameRate();
  // The colour (0xRRGGBB) each frame is cleared to.
  static uint32_t background();

  // For tests: whether runFrame draws (frames are still drawn on demand by
  // renderFrame, readPixels and savePNG).
  static void setDrawEveryFrame(bool on);
  // For tests: a window of this size instead of the desktop's, not full-screen.
  static void forceWindowSize(int width, int height);

  // Reads the last drawn frame as 0xAARRGGBB pixels; false when there is no renderer.
  static bool readPixels(std::vector<uint32_t>& pixels, int& width, int& height);
  // Draws the display list and writes it as a PNG file.
  static bool savePNG(const std::string& path);
  static RenderContext* renderContext();
};

// The mouse pointer.
class Mouse {
public:
  static void hide();
  static void show();
};

}  // namespace platform
