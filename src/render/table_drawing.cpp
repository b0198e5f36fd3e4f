// Tables drawn from their layout.
#include "render/table_drawing.h"

#include <array>

#include "doc/header_vars.h"
#include "render/entity_style.h"
#include "render/table_layout.h"

namespace quodra::render {

namespace {

PackedColor piece_color(const doc::Color& c, PackedColor entity) {
  return c.is_by_layer() || c.is_by_block() ? entity : pack_color(c);
}

// Millimetres of a border: its own width, the drawing's default for Default, the
// entity's for ByLayer and ByBlock.
float border_width(const doc::Drawing& d, const doc::Lineweight& lw, float entity) {
  if (const auto* mm = std::get_if<doc::Lineweight::Mm100>(&lw.v)) return static_cast<float>(mm->value) / 100.0f;
  if (std::holds_alternative<doc::Lineweight::Default>(lw.v)) {
    const std::int64_t v = doc::header_int_or(d.header, "LWDEFAULT", -1);
    return v >= 0 && v <= 211 ? static_cast<float>(v) / 100.0f : 0.25f;
  }
  return entity;
}

}  // namespace

void draw_table(RenderContext& ctx, const DrawState& ds, const doc::Table& t, PackedColor color, float width,
                const TableTextDrawer& draw_text) {
  const TableLayout layout = table_layout(*ds.drawing, t);
  if (ctx.options->fills)
    for (const TableFill& f : layout.fills) {
      const auto& c = f.corners;
      const std::array<Vec2, 6> tris{c[0], c[1], c[2], c[0], c[2], c[3]};
      emit_styled_polygon(ctx, ds.entity_id, piece_color(f.color, color), tris, ds.transform);
    }
  for (const TableBorderSegment& b : layout.borders) {
    const float w = ctx.options->lineweights ? border_width(*ds.drawing, b.lineweight, width) : 0.0f;
    emit_styled_polyline(ctx, ds, piece_color(b.color, color), w, std::array<Vec2, 2>{b.start, b.end});
  }
  if (ctx.options->text && draw_text)
    for (const TableCellText& text : layout.texts) draw_text(table_text_mtext(text), piece_color(text.color, color));
}

}  // namespace quodra::render
