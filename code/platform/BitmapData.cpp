/*
 * Holds a bitmap's picture as one colour, as a source that rebuilds its pixels, or as pixels
 * alone, and uploads it to an SDL texture for the current renderer. Reads pass through
 * ensurePixels, which builds pixels_ from the colour or the source. Edits pass through detach,
 * which builds them and then forgets both forms so the change stays. texture() uploads when
 * dirty_, then frees the pixels again if they can be rebuilt.
 */
#include "platform/BitmapData.h"

#include <SDL.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/RenderContext.h"

namespace platform {

namespace {

std::vector<uint32_t> decode(std::string_view bytes, int& w, int& h) {
  int n = 0;
  // stb_image takes the length as an int, so longer inputs are refused before the cast.
  if (bytes.size() > size_t(INT32_MAX)) throw std::runtime_error("image too large");
  unsigned char* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                              int(bytes.size()), &w, &h, &n, 4);
  if (!data) throw std::runtime_error(std::string("cannot decode image: ") + stbi_failure_reason());
  std::vector<uint32_t> pixels(size_t(w) * size_t(h));
  const unsigned char* p = data;
  for (auto& px : pixels) {
    // Four channels were requested, so each pixel arrives as R, G, B, A bytes and is packed as
    // 0xAARRGGBB; bytes 11 22 33 44 give 0x44112233.
    px = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    p += 4;
  }
  stbi_image_free(data);
  return pixels;
}

}  // namespace

BitmapData::BitmapData(int width, int height, bool transparent, uint32_t fill)
    : width_(std::max(0, width)), height_(std::max(0, height)), transparent_(transparent) {
  // An opaque bitmap forces full alpha; the fill is kept as the one colour, so no pixel memory is
  // used until pixels are read or edited.
  if (!transparent_) fill |= 0xFF000000u;
  solid_ = fill;
  visible_ = rect();
}

BitmapData::BitmapData(int width, int height, std::vector<uint32_t> pixels)
    : width_(std::max(0, width)), height_(std::max(0, height)), transparent_(true), pixels_(std::move(pixels)) {
  // Pads with transparent zeros or truncates, so the list holds exactly width × height values.
  pixels_.resize(size_t(width_) * size_t(height_), 0);
  havePixels_ = true;
  visible_ = rect();
}

BitmapData::~BitmapData() {
  // Only a texture from the current renderer generation is destroyed; one made for an earlier
  // renderer is left alone.
  if (texture_ && textureGeneration_ == RenderContext::generation()) SDL_DestroyTexture(texture_);
}

std::shared_ptr<BitmapData> BitmapData::fromBytes(std::string_view bytes) {
  int w = 0, h = 0;
  auto pixels = decode(bytes, w, h);
  return std::make_shared<BitmapData>(w, h, std::move(pixels));
}

std::shared_ptr<BitmapData> BitmapData::fromBytes(std::string_view bytes, std::function<std::string()> reread) {
  auto bmp = fromBytes(bytes);
  if (reread) {
    const int w = bmp->width_, h = bmp->height_;
    // Rereads must decode to the first size; a mismatch throws, which ensurePixels turns into a
    // transparent picture.
    bmp->setPixelSource([reread = std::move(reread), w, h] {
      int rw = 0, rh = 0;
      auto pixels = decode(reread(), rw, rh);
      if (rw != w || rh != h) throw std::runtime_error("image changed size");
      return pixels;
    });
  }
  return bmp;
}

void BitmapData::findVisibleBounds() const {
  int x0 = width_, y0 = height_, x1 = 0, y1 = 0;
  for (int y = 0; y < height_; ++y) {
    const uint32_t* row = &pixels_[size_t(y) * width_];
    int first = 0;
    while (first < width_ && (row[first] >> 24) == 0) ++first;
    if (first == width_) continue;
    int last = width_ - 1;
    while ((row[last] >> 24) == 0) --last;
    x0 = std::min(x0, first);
    x1 = std::max(x1, last + 1);
    y0 = std::min(y0, y);
    y1 = y + 1;
  }
  // x0 < x1 only if some row had a visible pixel; a fully transparent bitmap gets an empty
  // rectangle.
  visible_ = x0 < x1 ? Rectangle{double(x0), double(y0), double(x1 - x0), double(y1 - y0)} : Rectangle{};
}

void BitmapData::setPixelSource(PixelSource source) {
  source_ = std::move(source);
  if (source_) solid_.reset();
}

void BitmapData::ensurePixels() const {
  if (havePixels_) return;
  const size_t count = size_t(width_) * size_t(height_);
  // The one colour wins over the source; with neither, or when the source throws, the resize below
  // leaves every pixel a transparent zero.
  if (solid_) {
    pixels_.assign(count, *solid_);
  } else {
    try {
      pixels_ = source_ ? source_() : std::vector<uint32_t>{};
    } catch (const std::exception&) {
      pixels_.clear();  // the source is gone: the picture reads as transparent
    }
    pixels_.resize(count, 0);
  }
  havePixels_ = true;
}

void BitmapData::detach() {
  // Pixels are built first so the edit lands on the current picture; afterwards nothing rebuilds
  // or drops them, and the next texture call uploads.
  ensurePixels();
  solid_.reset();
  source_ = nullptr;
  dirty_ = true;
}

void BitmapData::dropPixels() const {
  std::vector<uint32_t>().swap(pixels_);
  havePixels_ = false;
}

void BitmapData::releasePixels() const {
  // Pixels from edits or from the pixel constructor cannot be rebuilt, so they are kept.
  if (!havePixels_ || (!solid_ && !source_)) return;
  dropPixels();
}

const std::vector<uint32_t>& BitmapData::pixels() const {
  ensurePixels();
  return pixels_;
}

void BitmapData::fillRect(const Rectangle& r, uint32_t argb) {
  if (!transparent_) argb |= 0xFF000000u;
  int x0 = std::max(0, int(std::floor(r.x))), y0 = std::max(0, int(std::floor(r.y)));
  // Both edges are floored and clipped: r = {1.5, 0, 2, 1} gives x0 1, x1 3, so columns 1 and 2 of
  // row 0.
  int x1 = std::min(width_, int(std::floor(r.x + r.width))), y1 = std::min(height_, int(std::floor(r.y + r.height)));
  if (x0 >= x1 || y0 >= y1) return;
  if (x0 == 0 && y0 == 0 && x1 == width_ && y1 == height_) {
    // The whole bitmap becomes one colour: keep the colour, not the pixels.
    dropPixels();
    source_ = nullptr;
    solid_ = argb;
    dirty_ = true;
    return;
  }
  detach();
  for (int y = y0; y < y1; ++y)
    std::fill(pixels_.begin() + size_t(y) * width_ + x0, pixels_.begin() + size_t(y) * width_ + x1, argb);
}

uint32_t BitmapData::getPixel32(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  if (solid_) return *solid_;
  ensurePixels();
  return pixels_[size_t(y) * width_ + x];
}

void BitmapData::setPixel32(int x, int y, uint32_t argb) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  if (!transparent_) argb |= 0xFF000000u;
  detach();
  pixels_[size_t(y) * width_ + x] = argb;
}

SDL_Texture* BitmapData::texture(SDL_Renderer* renderer) const {
  if (width_ == 0 || height_ == 0) return nullptr;
  if (texture_ && textureGeneration_ != RenderContext::generation()) {
    texture_ = nullptr;  // made for a renderer that no longer exists
    dirty_ = true;
  }
  if (!texture_) {
    // On SDL's software renderer a streaming texture hands out its pixels where they
    // lie, so RenderContext can draw it scaled itself; elsewhere it would keep a
    // second copy of them.
    SDL_RendererInfo info;
    const bool software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                 software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, width_, height_);
    if (!texture_) return nullptr;
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    textureGeneration_ = RenderContext::generation();
    dirty_ = true;
  }
  if (dirty_) {
    ensurePixels();
    // Rows are width × 4 bytes, and 0xAARRGGBB words match SDL's ARGB8888 layout.
    SDL_UpdateTexture(texture_, nullptr, pixels_.data(), width_ * 4);
    findVisibleBounds();
    dirty_ = false;
    if (solid_ || source_) {
      // The texture holds the picture now; the pixels can be made again when needed.
      dropPixels();
    }
  }
  return texture_;
}

}  // namespace platform
