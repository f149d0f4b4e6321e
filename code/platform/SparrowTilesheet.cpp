/*
 * Parses the atlas XML into tiles of the base sheet, recording each tile's untrimmed frame size
 * and a name-to-id lookup; frames_ is indexed by the same ids addTileRect returns, counting from
 * 0.
 */
#include "platform/SparrowTilesheet.h"

#include <pugixml.hpp>

#include <stdexcept>

namespace platform {

SparrowTilesheet::SparrowTilesheet(BitmapDataPtr image, std::string_view xml) : Tilesheet(std::move(image)) {
  pugi::xml_document doc;
  auto res = doc.load_buffer(xml.data(), xml.size());
  if (!res) throw std::runtime_error(std::string("bad atlas: ") + res.description());
  pugi::xml_node root = doc.document_element();
  for (pugi::xml_node st : root.children("SubTexture")) {
    Rectangle r{st.attribute("x").as_double(), st.attribute("y").as_double(), st.attribute("width").as_double(),
                st.attribute("height").as_double()};
    Point center{r.width * 0.5, r.height * 0.5};
    Frame frame{r.width, r.height};
    // A trimmed subtexture centres on the middle of its full frame, measured from the cut
    // rectangle's corner: frameX -10 with frameWidth 100 gives centre x -10 + 50 = 40.
    if (st.attribute("frameX")) {
      frame = {st.attribute("frameWidth").as_double(), st.attribute("frameHeight").as_double()};
      center = {st.attribute("frameX").as_double() + frame.width * 0.5,
                st.attribute("frameY").as_double() + frame.height * 0.5};
    }
    int id = addTileRect(r, center);
    frames_.push_back(frame);
    ids_.emplace(st.attribute("name").as_string(), id);  // the first of two equal names wins
  }
}

int SparrowTilesheet::tileId(const std::string& name) const {
  auto it = ids_.find(name);
  return it == ids_.end() ? -1 : it->second;
}

}  // namespace platform
