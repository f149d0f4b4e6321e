#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"

struct SDL_Texture;
struct SDL_Renderer;

namespace platform {

// Pixels, 32-bit 0xAARRGGBB, with a texture made for the renderer on first use and
// refreshed after the pixels change. A picture is held once: a bitmap of one colour
// keeps only that colour (and is drawn as a filled rectangle), and a bitmap whose
// pixels can be made again (decoded from a pack, composed from another picture)
// gives them back once its texture is made, bringing them back when they are read
// or a new renderer needs a texture.
class BitmapData {
public:
  // Makes the pixels of a bitmap again, width × height values in row order.
  using PixelSource = std::function<std::vector<uint32_t>()>;

  // An opaque bitmap starts filled with `fill` at full alpha; a transparent one
  // keeps the fill's alpha byte.
  BitmapData(int width, int height, bool transparent = true, uint32_t fill = 0xFFFFFFFF);
  // A bitmap of the given pixels (width × height values).
  BitmapData(int width, int height, std::vector<uint32_t> pixels);
  ~BitmapData();
  BitmapData(const BitmapData&) = delete;
  BitmapData& operator=(const BitmapData&) = delete;

  // Decodes a PNG (or any format stb_image reads); throws std::runtime_error on bad data.
  static std::shared_ptr<BitmapData> fromBytes(std::string_view bytes);
  // The same, for bytes that `reread` hands out again on request (a pack entry): the
  // decoded pixels are dropped once the texture is made.
  static std::shared_ptr<BitmapData> fromBytes(std::string_view bytes, std::function<std::string()> reread);

  int width() const { return width_; }
  int height() const { return height_; }
  bool transparent() const { return transparent_; }
  Rectangle rect() const { return {0, 0, double(width_), double(height_)}; }

  // Fills the rectangle (clipped to the bitmap); an opaque bitmap ignores the alpha byte.
  void fillRect(const Rectangle& r, uint32_t argb);
  uint32_t getPixel32(int x, int y) const;
  void setPixel32(int x, int y, uint32_t argb);
  const std::vector<uint32_t>& pixels() const;

  // The colour of every pixel, while the bitmap is of one colour.
  std::optional<uint32_t> solidColor() const { return solid_; }
  // Lets the bitmap drop its pixels once its texture is made; `source` makes them again.
  void setPixelSource(PixelSource source);
  // Gives the pixels back now if they can be made again (one colour, or a source).
  void releasePixels() const;
  // Whether memory for pixels is held now (for tests and measurements).
  bool holdsPixels() const { return pixels_.capacity() != 0; }
  // Whether a texture has been made (for tests and measurements).
  bool holdsTexture() const { return texture_ != nullptr; }

  // The texture for the renderer, (re)made when needed.
  SDL_Texture* texture(SDL_Renderer* renderer) const;
  // The smallest rectangle holding every pixel that is not fully transparent, as of
  // the last texture update (the whole bitmap before the first).
  const Rectangle& visibleBounds() const { return visible_; }

private:
  void ensurePixels() const;
  // Frees the pixels' memory (assigning an empty list would keep the capacity).
  void dropPixels() const;
  // The pixels are about to change: they no longer match a source or one colour.
  void detach();
  void findVisibleBounds() const;

  int width_;
  int height_;
  bool transparent_;
  mutable std::vector<uint32_t> pixels_;
  mutable bool havePixels_ = false;
  std::optional<uint32_t> solid_;
  PixelSource source_;
  mutable SDL_Texture* texture_ = nullptr;
  mutable uint64_t textureGeneration_ = 0;
  mutable bool dirty_ = true;
  mutable Rectangle visible_;
};

using BitmapDataPtr = std::shared_ptr<BitmapData>;

}  // namespace platform
