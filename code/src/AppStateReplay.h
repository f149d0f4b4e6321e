#pragma once

#include <memory>
#include <optional>

#include "AppState.h"
#include "platform/Bitmap.h"
#include "platform/SparrowTilesheet.h"
#include "platform/TileLayer.h"

class TextBox;

// The replay picker: any level of the chapter game won so far, played again. It
// shows a bobbing mask, the chosen level's number (counted from 0, as the game
// screen labels a replay) and the best result recorded for it; the player steps
// through the won levels with wrap-around, launches the level or goes back to the
// start-game menu. The chosen level reaches the save file only when launched. Its
// handlers replace the base ones, so input here never changes the input mode.
class AppStateReplay : public AppState {
public:
  enum class States { Wait, DoNothing, ShowNext, ShowPrevious, BackToGallery, Launch };

  using AppState::AppState;

  // The mask's rest y.
  static inline double MASKY = 0;
  // How far right of the centre the level's number and record stand.
  static constexpr double COLUMN_X = 250;

  platform::TileSpritePtr curMask;
  platform::TileGroupPtr maskGroup;
  platform::TileLayerPtr uilayer;
  platform::SparrowTilesheetPtr tilesheet;
  double sinidx = 0;
  // Position of the chosen level in the level index of "chapters" and in the
  // slot's "record".
  int curIdx = 0;
  std::shared_ptr<TextBox> help;
  std::shared_ptr<TextBox> record;
  std::shared_ptr<TextBox> title;
  std::shared_ptr<TextBox> levelnumber;
  platform::BitmapPtr hide;
  States state = States::DoNothing;

  void init() override;
  void update() override;

  void onKeyDown(const platform::KeyboardEvent& event) override;
  void onButton(int id) override;
  void onUp() override;
  void onLeft() override;
  void onDown() override;
  void onRight() override;

  // The levels that can be replayed: those won, but no more than "chapters" holds
  // (an older or edited save may count more).
  static int replayableCount();
  // The moves recorded for the level at `position`; none when the slot has none,
  // or holds no count of one move or more there.
  static std::optional<int> recordAt(int position);

private:
  void bob();
  void showLevel();
  // The largest x at which `box`, centred in its field, keeps LINE_AIR clear of the
  // stage's right side.
  double keptInside(const TextBox& box) const;
  void step(bool forward);
  // Launching needs a level to launch.
  bool canLaunch() const { return levelCount_ > 0; }
  int levelCount_ = 0;
};
