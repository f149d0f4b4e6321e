#include "platform/BitmapData.h"

#include <SDL.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/RenderContext.h"

namespace platform {

BitmapData::BitmapData(int width, int height, bool transparent, uint32_t fill)
    : width_(std::max(0, width)), height_(std::max(0, height)), transparent_(transparent) {
  if (!transparent_) fill |= 0xFF000000u;
  pixels_.assign(size_t(width_) * size_t(height_), fill);
}

BitmapData::~BitmapData() {
  if (texture_ && textureGeneration_ == RenderContext::generation()) SDL_DestroyTexture(texture_);
}

std::shared_ptr<BitmapData> BitmapData::fromBytes(std::string_view bytes) {
  int w = 0, h = 0, n = 0;
  if (bytes.size() > size_t(INT32_MAX)) throw std::runtime_error("image too large");
  unsigned char* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                              int(bytes.size()), &w, &h, &n, 4);
  if (!data) throw std::runtime_error(std::string("cannot decode image: ") + stbi_failure_reason());
  auto bmp = std::make_shared<BitmapData>(w, h, true, 0);
  const unsigned char* p = data;
  for (auto& px : bmp->pixels_) {
    px = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    p += 4;
  }
  stbi_image_free(data);
  return bmp;
}

void BitmapData::fillRect(const Rectangle& r, uint32_t argb) {
  if (!transparent_) argb |= 0xFF000000u;
  int x0 = std::max(0, int(std::floor(r.x))), y0 = std::max(0, int(std::floor(r.y)));
  int x1 = std::min(width_, int(std::floor(r.x + r.width))), y1 = std::min(height_, int(std::floor(r.y + r.height)));
  for (int y = y0; y < y1; ++y) std::fill(pixels_.begin() + size_t(y) * width_ + x0, pixels_.begin() + size_t(y) * width_ + x1, argb);
  dirty_ = true;
}

uint32_t BitmapData::getPixel32(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[size_t(y) * width_ + x];
}

void BitmapData::setPixel32(int x, int y, uint32_t argb) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  if (!transparent_) argb |= 0xFF000000u;
  pixels_[size_t(y) * width_ + x] = argb;
  dirty_ = true;
}

SDL_Texture* BitmapData::texture(SDL_Renderer* renderer) const {
  if (width_ == 0 || height_ == 0) return nullptr;
  if (texture_ && textureGeneration_ != RenderContext::generation()) {
    texture_ = nullptr;  // made for a renderer that no longer exists
    dirty_ = true;
  }
  if (!texture_) {
    texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width_, height_);
    if (!texture_) return nullptr;
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    textureGeneration_ = RenderContext::generation();
    dirty_ = true;
  }
  if (dirty_) {
    SDL_UpdateTexture(texture_, nullptr, pixels_.data(), width_ * 4);
    dirty_ = false;
  }
  return texture_;
}

}  // namespace platform
