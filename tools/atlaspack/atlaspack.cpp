// atlaspack: packs pictures into one sheet and writes its Sparrow atlas.
//
//   atlaspack <out.png> <out.xml> name=picture.png ...
//
// Tiles are placed on shelves, tallest first, with two pixels of clear space around
// each so that smoothed drawing never bleeds a neighbour in. The sheet is the smallest
// power-of-two width that keeps it roughly square. Output is deterministic: the same
// inputs give the same bytes.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Both the outer margin and the gap after each tile, so every tile has kPad clear pixels on each
// side, whether it borders another tile or the sheet's edge.
constexpr int kPad = 2;

// The x and y fields are the tile's top-left corner on the sheet; rgba holds w * h * 4 bytes, four
// channels per pixel.
struct Tile {
  std::string name;
  int w = 0, h = 0;
  int x = 0, y = 0;
  std::vector<unsigned char> rgba;
};

// Fills shelves left to right in the given order and opens a new shelf below the tallest tile of
// the current one when the next tile would cross the right margin. It fails only when one tile
// plus both margins is wider than the sheet. Example at width 64 with tiles 30x10 then 30x8: the
// first goes at (2,2); the second needs 34 + 30 + 2 = 66 > 64, so it goes at (2,14), and height
// becomes 14 + 8 + 2 = 24.
bool place(std::vector<Tile*>& order, int width, int& height) {
  int x = kPad, y = kPad, shelf = 0;
  for (Tile* t : order) {
    if (t->w + 2 * kPad > width) return false;
    if (x + t->w + kPad > width) {
      x = kPad;
      y += shelf + kPad;
      shelf = 0;
    }
    t->x = x;
    t->y = y;
    x += t->w + kPad;
    shelf = std::max(shelf, t->h);
  }
  height = y + shelf + kPad;
  return true;
}

// Replaces the characters that would end a double-quoted attribute or begin markup.
std::string escapeXml(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: atlaspack <out.png> <out.xml> name=picture.png ...\n";
    return 2;
  }
  std::string outPng = argv[1], outXml = argv[2];
  std::vector<Tile> tiles;
  for (int i = 3; i < argc; ++i) {
    std::string arg = argv[i];
    auto eq = arg.find('=');
    // An empty name (a leading '=') is rejected here; an empty path reaches stbi_load and fails
    // there.
    if (eq == std::string::npos || eq == 0) {
      std::cerr << "atlaspack: expected name=picture.png, got " << arg << "\n";
      return 2;
    }
    Tile t;
    t.name = arg.substr(0, eq);
    std::string path = arg.substr(eq + 1);
    int n = 0;
    // Asking for 4 channels makes stb return RGBA whatever the file holds, so the copy below is
    // always w * h * 4 bytes.
    unsigned char* px = stbi_load(path.c_str(), &t.w, &t.h, &n, 4);
    if (!px) {
      std::cerr << "atlaspack: cannot read " << path << ": " << stbi_failure_reason() << "\n";
      return 1;
    }
    t.rgba.assign(px, px + size_t(t.w) * t.h * 4);
    stbi_image_free(px);
    for (const Tile& other : tiles)
      if (other.name == t.name) {
        std::cerr << "atlaspack: tile name " << t.name << " given twice\n";
        return 2;
      }
    tiles.push_back(std::move(t));
  }

  std::vector<Tile*> order;
  long area = 0;
  for (Tile& t : tiles) {
    order.push_back(&t);
    // This first guess at the area counts one pad per tile on each axis; the loop below still
    // doubles the width until place succeeds.
    area += long(t.w + kPad) * (t.h + kPad);
  }
  // Sorting tallest first and breaking ties by name (which is unique) makes placement independent
  // of the order of the arguments.
  std::stable_sort(order.begin(), order.end(), [](const Tile* a, const Tile* b) {
    return a->h != b->h ? a->h > b->h : a->name < b->name;
  });
  // Doubles from 64 until width squared covers the area, then until everything fits no taller than
  // twice the width. Example: area 5000 gives 64 * 64 = 4096 < 5000, so the width is 128.
  int width = 64, height = 0;
  while (long(width) * width < area) width *= 2;
  while (!place(order, width, height) || height > width * 2) width *= 2;

  // Zero-filled, so the padding is transparent.
  std::vector<unsigned char> sheet(size_t(width) * height * 4, 0);
  for (const Tile& t : tiles)
    for (int row = 0; row < t.h; ++row)
      std::copy_n(&t.rgba[size_t(row) * t.w * 4], size_t(t.w) * 4,
                  &sheet[(size_t(t.y + row) * width + t.x) * 4]);
  stbi_write_png_compression_level = 9;
  if (!stbi_write_png(outPng.c_str(), width, height, 4, sheet.data(), width * 4)) {
    std::cerr << "atlaspack: cannot write " << outPng << "\n";
    return 1;
  }

  // When outPng has no '/', find_last_of gives npos and npos + 1 wraps to 0, so the whole name is
  // kept.
  std::string imageName = outPng.substr(outPng.find_last_of('/') + 1);
  std::ofstream xml(outXml, std::ios::binary);
  xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  xml << "<TextureAtlas imagePath=\"" << escapeXml(imageName) << "\">\n";
  // Entries follow the argument order, not the packing order.
  for (const Tile& t : tiles)
    xml << "  <SubTexture name=\"" << escapeXml(t.name) << "\" x=\"" << t.x << "\" y=\"" << t.y
        << "\" width=\"" << t.w << "\" height=\"" << t.h << "\"/>\n";
  xml << "</TextureAtlas>\n";
  if (!xml) {
    std::cerr << "atlaspack: cannot write " << outXml << "\n";
    return 1;
  }
  return 0;
}
