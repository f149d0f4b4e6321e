#pragma once

#include <string>
#include <vector>

#include "platform/Geometry.h"

namespace platform {
class Bitmap;
class DisplayObject;
class PxTextField;
class TileSprite;
}  // namespace platform

class TextBox;
class Menu;

namespace testing_support {

// A screen as it is laid out: where each text's letters and each picture's visible
// pixels stand on the stage, taken from the display list as the screen built it.
// The checks say what a player would see wrong: a text over another text or over a
// picture it does not belong to, anything beyond the stage's edges, letters shrunk
// below a size that reads, and pieces in another order or closer together than
// they stand at the size the layout was drawn for.
class ScreenLayout {
public:
  enum class Kind { Text, Picture, Backdrop };
  struct Piece {
    std::string name;
    Kind kind;
    platform::Rectangle box;  // on the stage
    double scale = 1;         // a text's letters against the font's own size
    // Pieces of one group are drawn together (a button's label on its plate, a
    // choice's label under its pictures) and may touch; "" belongs to none.
    std::string group;
  };

  ScreenLayout(double stageWidth, double stageHeight) : width_(stageWidth), height_(stageHeight) {}

  // Nothing is added for an empty text or a picture without visible pixels.
  void text(const std::string& name, const platform::PxTextField& field, const std::string& group = "");
  void text(const std::string& name, const TextBox& box, const std::string& group = "");
  void picture(const std::string& name, const platform::Bitmap& bitmap, const std::string& group = "",
               Kind kind = Kind::Picture);
  void tile(const std::string& name, const platform::TileSprite& tile, const std::string& group = "");
  // Each entry of a title-style menu: its label, highlight and marker, as a group
  // (the plate behind them is a faint shadow a long label may run past).
  void menu(const std::string& name, const Menu& menu);
  void add(Piece piece) { pieces_.push_back(std::move(piece)); }
  // `upper` must stand at least `air` pixels above `lower`, where the design leaves
  // them little room.
  void keepAbove(const std::string& upper, const std::string& lower, double air) {
    apart_.push_back({upper, lower, air});
  }

  const std::vector<Piece>& pieces() const { return pieces_; }
  const Piece* find(const std::string& name) const;

  // What breaks the rules on this stage, one line each; empty when it holds.
  std::vector<std::string> faults() const;
  // Where this layout leaves the order of `reference` (the same screen laid out at
  // the size its design was drawn for): a pair one above (or left of) the other
  // there and no longer here, or brought closer than `minGap` where it stood
  // further apart.
  std::vector<std::string> orderFaults(const ScreenLayout& reference, double minGap = 6) const;

  // A picture's pixels at least this opaque are seen.
  static constexpr unsigned kSeenAlpha = 256 / 8;
  // Letters drawn smaller than this against their font no longer read well.
  static constexpr double kReadableScale = 0.8;

private:
  struct Apart {
    std::string upper, lower;
    double air;
  };
  double width_, height_;
  std::vector<Piece> pieces_;
  std::vector<Apart> apart_;
};

// Where a display object's own coordinates land on the stage.
platform::Rectangle onStage(const platform::DisplayObject& object, const platform::Rectangle& local);

// All of a layout's faults as one message, for an assertion.
std::string describe(const std::vector<std::string>& faults);

}  // namespace testing_support
