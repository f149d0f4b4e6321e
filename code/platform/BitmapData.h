#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"

struct SDL_Texture;
struct SDL_Renderer;

namespace platform {

// Pixels in memory, 32-bit 0xAARRGGBB, with a texture made for the renderer on
// first use and refreshed after the pixels change.
class BitmapData {
public:
  // An opaque bitmap starts filled with `fill` at full alpha; a transparent one
  // keeps the fill's alpha byte.
  BitmapData(int width, int height, bool transparent = true, uint32_t fill = 0xFFFFFFFF);
  ~BitmapData();
  BitmapData(const BitmapData&) = delete;
  BitmapData& operator=(const BitmapData&) = delete;

  // Decodes a PNG (or any format stb_image reads); throws std::runtime_error on bad data.
  static std::shared_ptr<BitmapData> fromBytes(std::string_view bytes);

  int width() const { return width_; }
  int height() const { return height_; }
  bool transparent() const { return transparent_; }
  Rectangle rect() const { return {0, 0, double(width_), double(height_)}; }

  // Fills the rectangle (clipped to the bitmap); an opaque bitmap ignores the alpha byte.
  void fillRect(const Rectangle& r, uint32_t argb);
  uint32_t getPixel32(int x, int y) const;
  void setPixel32(int x, int y, uint32_t argb);
  const std::vector<uint32_t>& pixels() const { return pixels_; }

  // The texture for the renderer, (re)made when needed.
  SDL_Texture* texture(SDL_Renderer* renderer) const;

private:
  int width_;
  int height_;
  bool transparent_;
  std::vector<uint32_t> pixels_;
  mutable SDL_Texture* texture_ = nullptr;
  mutable uint64_t textureGeneration_ = 0;
  mutable bool dirty_ = true;
};

using BitmapDataPtr = std::shared_ptr<BitmapData>;

}  // namespace platform
