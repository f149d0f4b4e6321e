#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AppState.h"
#include "CellType.h"
#include "Flame.h"
#include "platform/Bitmap.h"
#include "platform/SparrowTilesheet.h"
#include "platform/Sprite.h"
#include "platform/TileLayer.h"

class TextBox;

// The mask gallery: the kinds of mask the player has met, one at a time, each
// with its particle effect below it, its name and a description. The player slides
// from mask to mask with wrap-around and goes back to the start-game menu; an empty
// gallery leads straight to the title. Entries of the save that name no mask the
// gallery can show are left out. Its handlers replace the base ones, so input here
// never changes the input mode.
class AppStateGallery : public AppState {
public:
  enum class States { Init, DoNothing, ShowNext, ShowPrevious, WaitChoice, End };

  using AppState::AppState;

  std::shared_ptr<TextBox> maskDesc;
  std::shared_ptr<TextBox> maskName;
  // Position of the shown mask among `entries`.
  int index = 0;
  int galleryLength = 0;
  // Holds the shown mask's effect, under the mask.
  std::shared_ptr<Flame> flame;
  platform::TileSpritePtr curMask;
  platform::TileLayerPtr uilayer;
  platform::TileGroupPtr maskGroup;
  platform::SparrowTilesheetPtr tilesheet;
  platform::BitmapPtr hide;
  States state = States::DoNothing;
  // The gallery keys of the save that the gallery can show, in the save's order.
  std::vector<std::string> entries;

  void init() override;
  void update() override;
  virtual CellType getCurrentMaskType();
  // Shows the picture, effect and texts of `type`; an x of 0 means the centre.
  virtual void drawMask(const CellType& type, double x = 0);
  virtual void updateDescription(const std::string& icon);
  // Slides the shown mask out to `x` and the mask at `index` in from `from`.
  virtual void move(double x, double from = 0);

  void onKeyDown(const platform::KeyboardEvent& event) override;
  void onButton(int id) override;
  void onUp() override;
  void onLeft() override;
  void onDown() override;
  void onRight() override;

  // The keys of the slot's gallery that read back as a kind the gallery has a
  // picture and effect for; the others are reported on standard output.
  static std::vector<std::string> readableEntries();

private:
  // Sets `next` when stepping is possible now.
  void stepTo(States next);
};
