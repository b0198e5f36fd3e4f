// Anonymous block content of tables.
#include "io/dxf_write/generated_blocks.h"

#include "io/dxf_write/file_records.h"
#include "render/table_layout.h"

namespace quodra::io {

namespace {

// On the table's own layer with the properties of a new entity, so that a program that
// draws the block shows the layer's linetype and widths, as the table record has them.
doc::Entity entity(const std::string& layer, doc::EntityKind k, doc::Color color,
                   doc::Lineweight lineweight = doc::Lineweight::by_layer()) {
  doc::Common c = doc::default_common();
  c.layer = layer;
  c.color = color;
  c.lineweight = lineweight;
  return doc::Entity{doc::Handle{0}, std::move(c), std::move(k)};
}

}  // namespace

std::vector<doc::Entity> table_block_entities(const doc::Drawing& d, const FileRecords& records, const doc::Table& t,
                                              const std::string& layer) {
  // The table's record places the block at its insertion point, so the block holds the
  // layout in its own coordinates: the first fragment's top left corner at the origin.
  // It is the layout the renderer draws, so other programs show what we show.
  doc::Table at_origin = t;
  at_origin.insert = {0.0, 0.0, 0.0};
  const render::TableLayout layout = render::table_layout(d, at_origin);
  std::vector<doc::Entity> out;
  out.reserve(layout.fills.size() + layout.borders.size() + layout.texts.size());
  for (const render::TableFill& f : layout.fills) {
    const auto& c = f.corners;
    // A solid's third and fourth corners run back across: left top before right top.
    doc::Solid s{{{{c[0].x, c[0].y, 0}, {c[1].x, c[1].y, 0}, {c[3].x, c[3].y, 0}, {c[2].x, c[2].y, 0}}}};
    out.push_back(entity(layer, s, f.color));
  }
  for (const render::TableBorderSegment& b : layout.borders)
    out.push_back(entity(layer, doc::Line{{b.start.x, b.start.y, 0}, {b.end.x, b.end.y, 0}}, b.color, b.lineweight));
  for (const render::TableCellText& text : layout.texts) {
    doc::MText m = render::table_text_mtext(text);
    // A cell style may name a text style the file lacks; the text would then name a
    // style no record defines.
    if (!records.text_style(m.style)) m.style = "Standard";
    out.push_back(entity(layer, std::move(m), text.color));
  }
  return out;
}

}  // namespace quodra::io
