#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/DisplayObject.h"
#include "platform/RenderContext.h"
#include "platform/SparrowTilesheet.h"

namespace platform {

class TileGroup;
class TileLayer;

// A node of a tile layer's tree.
class TileBase : public Tweenable {
public:
  double x = 0, y = 0, alpha = 1;
  bool visible = true;

  TileGroup* parent() const { return parent_; }
  double tweenGet(TweenProp prop) const override;
  void tweenSet(TweenProp prop, double value) override;

private:
  friend class TileGroup;
  TileGroup* parent_ = nullptr;
};

// One named tile of the layer's atlas.
class TileSprite : public TileBase {
public:
  // Throws std::runtime_error when the atlas has no tile of that name.
  TileSprite(const TileLayer& layer, const std::string& name);

  double scaleX = 1, scaleY = 1;
  double rotation = 0;  // degrees, clockwise

  const std::string& tile() const { return name_; }
  int tileId() const { return id_; }
  double width() const { return frameWidth_ * scaleX; }
  double height() const { return frameHeight_ * scaleY; }
  double tweenGet(TweenProp prop) const override;
  void tweenSet(TweenProp prop, double value) override;

private:
  std::string name_;
  int id_;
  double frameWidth_;
  double frameHeight_;
};

// Tiles and groups drawn in list order, positioned relative to the group.
class TileGroup : public TileBase {
public:
  ~TileGroup() override;
  void addChild(const std::shared_ptr<TileBase>& child);
  void addChildAt(const std::shared_ptr<TileBase>& child, int index);
  void removeChild(const std::shared_ptr<TileBase>& child);
  void removeChild(const TileBase* child);
  void removeChildAt(int index);
  void removeAllChildren();
  int numChildren() const { return static_cast<int>(children_.size()); }
  int indexOf(const TileBase* child) const;
  const std::vector<std::shared_ptr<TileBase>>& children() const { return children_; }

private:
  std::vector<std::shared_ptr<TileBase>> children_;
};

// The display object a tile layer draws into.
class TileLayerView : public DisplayObjectContainer {
public:
  Rectangle getLocalBounds() const override;

protected:
  void drawContent(RenderContext& ctx, const Transform& t) const override;

private:
  friend class TileLayer;
  SparrowTilesheetPtr sheet_;
  bool smooth_ = true;
  bool additive_ = false;
  std::vector<Vertex> quads_;
  Rectangle bounds_;
};

// A tree of tiles over one atlas, drawn as one batch. What is on screen changes
// only when render() is called.
class TileLayer : public TileGroup {
public:
  TileLayer(SparrowTilesheetPtr sheet, bool smooth = true, bool additive = false);

  const std::shared_ptr<TileLayerView>& view() const { return view_; }
  const SparrowTilesheetPtr& sheet() const { return sheet_; }
  bool smooth() const { return smooth_; }
  bool additive() const { return additive_; }

  // Rebuilds the view's drawing from the current tree.
  void render();

private:
  void build(const TileGroup& group, double ox, double oy, double alpha);

  SparrowTilesheetPtr sheet_;
  bool smooth_;
  bool additive_;
  std::shared_ptr<TileLayerView> view_;
};

// The tile layer a node lies in, found through its parents (the node itself when
// it is a layer); null when it is in none.
TileLayer* layerOf(const TileBase& node);

using TileLayerPtr = std::shared_ptr<TileLayer>;
using TileGroupPtr = std::shared_ptr<TileGroup>;
using TileSpritePtr = std::shared_ptr<TileSprite>;

}  // namespace platform
