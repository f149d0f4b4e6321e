#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AppState.h"
#include "platform/Bitmap.h"
#include "platform/SparrowTilesheet.h"
#include "platform/TileLayer.h"

class TextBox;

// The credits: the embedded credits text paged one line at a time (a heading and
// the lines under it, 1 s in, 3 s held, 1 s out), in a loop, under the game's title
// and version and over a faint bobbing mask. Escape or gamepad B goes back to the
// title screen. The music is left as it is.
class AppStateCredits : public AppState {
public:
  enum class States { Init, DoNothing, Fade, Next, End };

  using AppState::AppState;

  static inline double MASKY = 0;
  // How far right of centre the mask rests, as a share of the stage width.
  static constexpr double MASK_SHIFT = 0.35;
  // Clear pixels between the widest page and the mask; pages that would come
  // closer in the large font take the smaller one.
  static constexpr double PAGE_AIR = 16;

  double sinidx = 0;
  platform::TileSpritePtr curMask;
  platform::TileGroupPtr maskGroup;
  platform::TileLayerPtr uilayer;
  platform::SparrowTilesheetPtr tilesheet;
  std::vector<std::string> texts;
  // The next line to show.
  int idx = 0;
  std::shared_ptr<TextBox> version;
  std::shared_ptr<TextBox> title;
  // The body of the current page.
  std::shared_ptr<TextBox> who;
  // The heading of the current page.
  std::shared_ptr<TextBox> what;
  platform::BitmapPtr hide;
  States state = States::DoNothing;

  void onButton(int id) override;
  void onKeyDown(const platform::KeyboardEvent& event) override;
  void update() override;
  void init() override;

private:
  void showPage();
  // A line of the credits as its page shows it: the heading, then the body with
  // one part a line.
  static std::vector<std::string> pageLines(const std::string& line);
  // The width of the widest heading or body line of any page written in `font`.
  double widestPage(const std::string& font) const;
  void holdPage();
  // Makes `who` and `what` follow a guide sprite's alpha.
  void follow(double alpha);
};
