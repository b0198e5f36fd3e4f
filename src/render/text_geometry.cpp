/*
 * Gathers the stroke paths and glyph loops of laid-out runs into one list each, building the
 * contours of glyphs whose fill came empty; a multiline text is laid out first, then goes the same
 * way.
 */
#include "render/text_geometry.h"

#include "render/text_boxes.h"
#include "text/text_shown.h"

namespace quodra::render {

TextGeometry text_geometry_of(const std::vector<text::ColourGroup>& runs) {
  TextGeometry g;
  for (const text::ColourGroup& run : runs) {
    const text::TextOutlines& o = run.outlines;
    g.outer.insert(g.outer.end(), o.strokes.begin(), o.strokes.end());
    // Fill indexes count within one run: after a run of 3 fills, the next run's fill 0 is loop 3.
    const std::size_t first = g.loops.size();
    g.loops.insert(g.loops.end(), o.fills.begin(), o.fills.end());
    for (const text::GlyphPlacement& placed : o.placements) {
      if (placed.fill_index >= o.fills.size() || !o.fills[placed.fill_index].empty()) continue;
      g.loops[first + placed.fill_index] = text::placed_glyph_contours(placed);
    }
  }
  return g;
}

TextGeometry mtext_geometry(const doc::Drawing& drawing, const doc::MText& mtext) {
  const text::MTextOutlines laid =
      text::layout_mtext_outlines(text::text_shown(mtext.contents).text, mtext_layout_params(drawing, mtext));
  return text_geometry_of(laid.groups);
}

}  // namespace quodra::render
