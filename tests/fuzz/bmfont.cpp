// Feeds arbitrary bytes to the bitmap-font reader as a font description, then lays
// out and builds the quads of a short multi-line text in whatever font came out.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "platform/PxBitmapFont.h"
#include "platform/PxTextField.h"
#include "platform/RenderContext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto page = std::make_shared<platform::BitmapData>(64, 64);
  platform::PxBitmapFontPtr font;
  try {
    font = platform::PxBitmapFont::loadAngelCode(page, std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const std::runtime_error&) {
    return 0;
  }
  platform::PxTextField field(font);
  field.setMultiLine(true);
  field.setFieldWidth(100);
  field.setAlignment(platform::PxTextAlign::CENTER);
  field.setText("AB Wy\n\xC3\xA9\xC3\x9F\xE2\x82\xAC\xFF!");
  platform::RenderContext ctx(nullptr);
  field.render(ctx, platform::Transform{});
  (void)field.getLocalBounds();
  return 0;
}
