// Text emission: the glyphs of outline fonts come from the shared cache of filled glyphs,
// so a character drawn a million times is triangulated once per detail level.
#include "render/text_emission.h"

#include <vector>

#include "doc/header_vars.h"
#include "render/glyph_geometry.h"
#include "render/plot_styles.h"
#include "render/tessellate.h"

namespace quodra::render {

namespace {

using geom::Vec2;

// The list keeps the placement's face alive for the record. This and cached_glyph run
// for every glyph; flattened, so that the small transforms in them are not calls
// (their results handed back through memory stalled on every glyph).
[[gnu::flatten]] void record_glyph(RenderContext& ctx, const DrawState& ds, const text::GlyphPlacement& g,
                                   std::uint32_t primitive, bool stand_in, std::uint8_t box_detail) {
  const Affine2& t = ds.transform;
  GlyphRecord r;
  keep_face(ctx.list, g.face_data);
  r.font_data = g.face_data.get();
  r.face_index = g.face_index;
  r.origin = t.apply(Vec2{g.x, g.y});
  r.matrix[0] = t.a * g.a + t.c * g.b;
  r.matrix[1] = t.b * g.a + t.d * g.b;
  r.matrix[2] = t.a * g.c + t.c * g.d;
  r.matrix[3] = t.b * g.c + t.d * g.d;
  r.character = g.character;
  r.glyph_id = g.glyph_id;
  r.primitive = primitive;
  r.stand_in = stand_in;
  r.box_detail = stand_in ? box_detail : 0;
  ctx.list.glyphs.push_back(r);
}

// A plot style that fills with a pattern works on the glyph's own triangles.
bool patterned_fill(const RenderContext& ctx, PackedColor color) {
  if (!ctx.plot_styles) return false;
  const doc::PlotStyle* s = applying_plot_style(*ctx.plot_styles, color, ctx.named_style);
  return s && s->fill != doc::FillStyle::Object && s->fill != doc::FillStyle::Solid;
}

// The glyph's cached triangles (in outline units, 1000 per em) placed by the glyph's
// own transform, or with `stand_in` a stand-in for its box (whose detail `box_detail`
// is told), the list's extents then growing by the glyph's own (its hull's); false
// when the cache has none, so the caller fills the contours.
[[gnu::flatten]] bool cached_glyph(RenderContext& ctx, const DrawState& ds, const text::GlyphPlacement& g,
                                   PackedColor color, bool& stand_in, std::uint8_t& box_detail) {
  const Affine2& t = ds.transform;
  const Vec2 at = t.apply(Vec2{g.x, g.y});
  const Affine2 glyph{(t.a * g.a + t.c * g.b) / 1000, (t.b * g.a + t.d * g.b) / 1000,
                      (t.a * g.c + t.c * g.d) / 1000, (t.b * g.c + t.d * g.d) / 1000, at.x, at.y};
  // Plot output keeps every glyph exact; on screen detail follows the pixel size.
  const double tolerance = ctx.plot_output ? 0.0 : ctx.options->pixel_size / 2;
  GlyphDetail detail;
  const GlyphGeometry* geometry = &glyph_geometry_here(g.face_data, g.face_index, g.glyph_id,
                                                       {glyph.a, glyph.b, glyph.c, glyph.d}, tolerance, &detail);
  if (geometry->triangles.empty()) return false;
  stand_in = stand_in && !geometry->box_triangles.empty();
  if (!stand_in) {
    emit_styled_polygon(ctx, ds.entity_id, color, geometry->triangles, glyph);
    return true;
  }
  emit_styled_stand_in(ctx, ds.entity_id, color);
  box_detail = pack_glyph_detail(detail);
  if (glyph.b == 0 && glyph.c == 0) {
    // Upright or mirrored only: each axis maps on its own and in order, so the hull's
    // box maps to the same extents as the hull, in two points.
    const geom::Extents& h = geometry->hull_box;
    if (!h.is_empty()) {
      ctx.list.extents.add(glyph.apply(h.min));
      ctx.list.extents.add(glyph.apply(h.max));
    }
  } else {
    for (const Vec2 p : geometry->hull) ctx.list.extents.add(glyph.apply(p));
  }
  return true;
}

}  // namespace

void emit_text(RenderContext& ctx, const DrawState& ds, PackedColor color, float width, const text::TextOutlines& text) {
  for (const auto& s : text.strokes) emit_styled_polyline(ctx, ds, color, width, s);
  if (text.fills.empty()) return;
  const doc::HeaderValue* tf = ds.drawing ? doc::header_var(ds.drawing->header, "TEXTFILL") : nullptr;
  const bool filled = ctx.options->fills && !(tf && doc::header_value_as_int(*tf) == 0);
  // A filled glyph with a font placement is drawn from the shared cache of filled
  // glyphs; plot output keeps the placement beside the fill, so that outputs that
  // embed fonts can write the glyph as real text.
  // One array per thread, not one per text.
  thread_local std::vector<const text::GlyphPlacement*> placed;
  placed.assign(text.fills.size(), nullptr);
  for (const auto& g : text.placements)
    if (g.fill_index < placed.size() && g.face_data && g.glyph_id != 0) placed[g.fill_index] = &g;
  // A placed glyph's fill may come without its contours (the layout leaves them to the
  // placement); they are built only where the glyph is not drawn from a cache.
  std::vector<text::Path> built;
  auto rings_of = [&](std::size_t i) -> const std::vector<text::Path>& {
    if (!text.fills[i].empty() || !placed[i]) return text.fills[i];
    built = text::placed_glyph_contours(*placed[i]);
    return built;
  };
  // Outputs that draw glyphs from their outlines get a stand-in fill and the placement.
  const bool outlines_out = filled && ctx.options->glyph_outlines && !patterned_fill(ctx, color);
  for (std::size_t i = 0; i < text.fills.size(); ++i) {
    if (filled) {
      const std::size_t before = ctx.list.primitives.size();
      bool stand_in = outlines_out;
      std::uint8_t box_detail = 0;
      if (!placed[i] || !cached_glyph(ctx, ds, *placed[i], color, stand_in, box_detail)) {
        stand_in = false;
        emit_styled_polygon(ctx, ds.entity_id, color, triangulate_polygon(rings_of(i), FillRule::NonZero),
                            ds.transform);
      }
      if ((ctx.plot_output || outlines_out) && placed[i] && ctx.list.primitives.size() == before + 1)
        record_glyph(ctx, ds, *placed[i], static_cast<std::uint32_t>(before), stand_in, box_detail);
      continue;
    }
    for (auto ring : rings_of(i)) {
      if (!ring.empty()) ring.push_back(ring.front());
      emit_styled_polyline(ctx, ds, color, width, ring);
    }
  }
}

}  // namespace quodra::render
