/*
 * Records where a screen's texts and pictures land on the stage, then checks them. Each adding
 * method finds the visible part in the object's own coordinates (a text field's glyph bounds, or a
 * bitmap or tile's pixels at least kSeenAlpha opaque), maps it to the stage through the parents'
 * positions and scales, and stores it as a named Piece. faults() checks one layout against the
 * stage edges, the text scale, the keepAbove rules and overlaps between pieces; orderFaults()
 * compares this layout with a reference layout by piece name. Every comparison allows kSlack, half
 * a pixel, for rounding.
 */
#include "ScreenLayout.h"

#include <algorithm>
#include <sstream>

#include "Menu.h"
#include "TextBox.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/PixelBounds.h"
#include "platform/PxTextField.h"
#include "platform/SparrowTilesheet.h"
#include "platform/TileLayer.h"

namespace testing_support {

using platform::Rectangle;

namespace {

// Half a pixel either way is rounding, not a fault.
constexpr double kSlack = 0.5;

// Gathers the object and all its ancestors, then composes their x, y, scaleX and scaleY starting
// from the root; rotation is not taken in.
platform::Transform stageTransform(const platform::DisplayObject& object) {
  std::vector<const platform::DisplayObject*> chain;
  for (const platform::DisplayObject* at = &object; at; at = at->parent()) chain.push_back(at);
  platform::Transform t;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) t = t.then((*it)->x, (*it)->y, (*it)->scaleX, (*it)->scaleY, 1);
  return t;
}

// The test reads the pixel at (x0 + x, y0 + y), so the box is measured from the corner of
// `within`; alpha is the top byte of 0xAARRGGBB.
Rectangle opaquePart(const platform::BitmapData& data, const Rectangle& within) {
  const auto& pixels = data.pixels();
  const int x0 = int(within.x), y0 = int(within.y);
  Rectangle seen = platform::boundsWhere(int(within.width), int(within.height), [&](int x, int y) {
    return (pixels[size_t(y0 + y) * data.width() + size_t(x0 + x)] >> 24) >= ScreenLayout::kSeenAlpha;
  });
  return seen;
}

bool meet(const Rectangle& a, const Rectangle& b) {
  return a.x + kSlack < b.right() && b.x + kSlack < a.right() && a.y + kSlack < b.bottom() &&
         b.y + kSlack < a.bottom();
}

bool inside(const Rectangle& inner, const Rectangle& outer) {
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack && inner.right() <= outer.right() + kSlack &&
         inner.bottom() <= outer.bottom() + kSlack;
}

std::string show(const Rectangle& r) {
  std::ostringstream out;
  out << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
  return out.str();
}

}  // namespace

// Only the top-left corner is mapped and the size is scaled, which holds because the transform
// carries no rotation.
Rectangle onStage(const platform::DisplayObject& object, const Rectangle& local) {
  const platform::Transform t = stageTransform(object);
  return {t.mapX(local.x), t.mapY(local.y), local.width * t.sx, local.height * t.sy};
}

void ScreenLayout::text(const std::string& name, const platform::PxTextField& field, const std::string& group) {
  const Rectangle letters = field.glyphBounds();
  if (letters.isEmpty()) return;
  // The recorded scale is the field's vertical scale on the stage, which faults() compares with
  // kReadableScale.
  pieces_.push_back({name, Kind::Text, onStage(field, letters), stageTransform(field).sy, group});
}

void ScreenLayout::text(const std::string& name, const TextBox& box, const std::string& group) {
  if (box.txt) text(name, *box.txt, group);
}

void ScreenLayout::picture(const std::string& name, const platform::Bitmap& bitmap, const std::string& group,
                           Kind kind) {
  if (!bitmap.bitmapData) return;
  const auto& data = *bitmap.bitmapData;
  const Rectangle seen = opaquePart(data, {0, 0, double(data.width()), double(data.height())});
  if (seen.isEmpty()) return;
  // A picture's scale stays 1, since faults() checks the scale only for texts.
  pieces_.push_back({name, kind, onStage(bitmap, seen), 1, group});
}

void ScreenLayout::tile(const std::string& name, const platform::TileSprite& tile, const std::string& group) {
  const platform::TileLayer* layer = platform::layerOf(tile);
  if (!layer || !layer->sheet() || !layer->sheet()->image()) return;
  const auto& sheet = *layer->sheet();
  const Rectangle& frame = sheet.tileRect(tile.tileId());
  const platform::Point& centre = sheet.tileCenter(tile.tileId());
  Rectangle seen = opaquePart(*sheet.image(), frame);
  if (seen.isEmpty()) return;
  // From the tile's own pixels to the layer: about its centre point, then scaled.
  double x = tile.x, y = tile.y;
  // Only the offsets of the groups between the tile and its layer are added; their scales are not
  // applied.
  for (const platform::TileGroup* g = tile.parent(); g && g != layer; g = g->parent()) {
    x += g->x;
    y += g->y;
  }
  x += layer->x;
  y += layer->y;
  // The visible box is placed by its offset from the tile's centre point, times the tile's scale:
  // seen.x 10, centre.x 16, scaleX 2 and x 100 give a left edge at 100 + (10 - 16) * 2 = 88.
  const Rectangle inLayer{x + (seen.x - centre.x) * tile.scaleX, y + (seen.y - centre.y) * tile.scaleY,
                          seen.width * tile.scaleX, seen.height * tile.scaleY};
  pieces_.push_back({name, Kind::Picture, onStage(*layer->view(), inLayer), 1, group});
}

void ScreenLayout::menu(const std::string& name, const Menu& menu) {
  for (size_t i = 0; i < menu.buttons.size(); ++i) {
    const auto& b = *menu.buttons[i];
    const std::string entry = name + "[" + std::to_string(i) + "]";
    for (const auto& marker : {b.on, b.off})
      if (marker && marker->visible) picture(entry + (marker == b.on ? ".highlight" : ".marker"), *marker, entry);
    if (b.txt) text(entry + ".label", *b.txt, entry);
  }
}

const ScreenLayout::Piece* ScreenLayout::find(const std::string& name) const {
  for (const Piece& p : pieces_)
    if (p.name == name) return &p;
  return nullptr;
}

std::vector<std::string> ScreenLayout::faults() const {
  std::vector<std::string> out;
  const Rectangle stage{0, 0, width_, height_};
  for (const Piece& p : pieces_) {
    if (!inside(p.box, stage)) out.push_back(p.name + " " + show(p.box) + " leaves the stage");
    if (p.kind == Kind::Text && p.scale < kReadableScale)
      out.push_back(p.name + " is drawn at " + std::to_string(p.scale) + " of its font's size");
  }
  for (const Apart& rule : apart_) {
    const Piece* upper = find(rule.upper);
    const Piece* lower = find(rule.lower);
    // When both are missing, only the upper name is reported.
    if (!upper || !lower) {
      out.push_back("no " + (upper ? rule.lower : rule.upper) + " to keep apart");
      continue;
    }
    // Gap is the lower top minus the upper bottom: with air 8, upper bottom 100 and lower y 107.4,
    // the gap 7.4 falls below 7.5 and is reported.
    if (lower->box.y - upper->box.bottom() < rule.air - kSlack)
      out.push_back(upper->name + " " + show(upper->box) + " ends less than " + std::to_string(rule.air) +
                    " px above " + lower->name + " " + show(lower->box));
  }
  // Each pair is checked once; a backdrop may lie under anything, and an empty group is never
  // shared.
  for (size_t i = 0; i < pieces_.size(); ++i) {
    for (size_t j = i + 1; j < pieces_.size(); ++j) {
      const Piece& a = pieces_[i];
      const Piece& b = pieces_[j];
      if (a.kind == Kind::Backdrop || b.kind == Kind::Backdrop) continue;
      if (!a.group.empty() && a.group == b.group) continue;
      if (meet(a.box, b.box)) out.push_back(a.name + " " + show(a.box) + " lies over " + b.name + " " + show(b.box));
    }
  }
  return out;
}

std::vector<std::string> ScreenLayout::orderFaults(const ScreenLayout& reference, double minGap) const {
  std::vector<std::string> out;
  auto check = [&](const Piece& a, const Piece& b, double refGap, double gap, const char* relation) {
    // A pair that was not above (or left of) in the reference, beyond the slack, sets no rule
    // here.
    if (refGap < -kSlack) return;
    // Reference gap 20 with minGap 6 needs 6 here; a reference gap of 3 needs only 3.
    const double needed = std::min(refGap, minGap);
    if (gap < needed - kSlack)
      out.push_back(a.name + " " + show(a.box) + " no longer stands " + relation + " " + b.name + " " + show(b.box) +
                    " with " + std::to_string(needed) + " px between them");
  };
  for (const Piece& ra : reference.pieces_) {
    for (const Piece& rb : reference.pieces_) {
      if (&ra == &rb || ra.kind == Kind::Backdrop || rb.kind == Kind::Backdrop) continue;
      const Piece* a = find(ra.name);
      const Piece* b = find(rb.name);
      // Pieces are matched by name, taking the first of that name; one missing here is skipped
      // silently.
      if (!a || !b) continue;
      check(*a, *b, rb.box.y - ra.box.bottom(), b->box.y - a->box.bottom(), "above");
      // Side by side: left of the other where neither stands above the other.
      if (rb.box.y < ra.box.bottom() && ra.box.y < rb.box.bottom())
        check(*a, *b, rb.box.x - ra.box.right(), b->box.x - a->box.right(), "left of");
    }
  }
  return out;
}

std::string describe(const std::vector<std::string>& faults) {
  std::string out;
  // Each fault starts a new indented line, so an empty list gives an empty string.
  for (const auto& f : faults) out += "\n  " + f;
  return out;
}

}  // namespace testing_support
