// Dispatch by kind: curves, points, texts, fills, block references, dimensions and the
// annotation kinds, each resolved to its look first.
#include "render/draw_entity.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "base/ascii.h"
#include "doc/anno_scales.h"
#include "doc/dim_overrides.h"
#include "doc/drawing_copy.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/array_copies.h"
#include "doc/entity/entity_curves.h"
#include "doc/entity/grips.h"
#include "doc/entity/geometry_steps.h"
#include "doc/entity/mline_geometry.h"
#include "doc/header_vars.h"
#include "geom/bulge.h"
#include "geom/spline_sampling.h"
#include "render/arrowheads.h"
#include "render/dim/dim_block_backgrounds.h"
#include "render/dimension_graphics.h"
#include "render/entity_style.h"
#include "render/hatch/hatch_draw.h"
#include "render/linetype_stroke.h"
#include "render/mtext_background.h"
#include "render/near/block_geometry.h"
#include "render/plot_styles.h"
#include "render/point_marker.h"
#include "render/render_entity.h"
#include "render/style_font.h"
#include "render/table_drawing.h"
#include "render/tessellate.h"
#include "render/text_boxes.h"
#include "render/text_emission.h"
#include "render/tolerance_frame.h"
#include "render/wide_polyline.h"
#include "text/font_catalog.h"
#include "text/mtext_outlines.h"
#include "text/text_shown.h"
#include "text/stroke_font.h"
#include "text/text_placement.h"

namespace quodra::render {

using geom::Vec2;

double local_tolerance(const RenderContext& ctx, const DrawState& ds) {
  double det = std::sqrt(std::abs(ds.transform.det()));
  double tol = ctx.options->curve_tolerance / (det > 0 && std::isfinite(det) ? det : 1.0);
  return std::isfinite(tol) && tol > 1e-12 ? tol : 1e-12;
}

namespace {

// What a definition passes on to the attributes shown in its place: its properties,
// without its annotation scales and extended data.
doc::Common attdef_common(const doc::Common& common) {
  doc::Common out = common;
  out.set_anno_scales({});
  out.set_xdata({});
  return out;
}

// The draw scale: how much the level's transform enlarges areas, as a length factor.
double draw_scale(const DrawState& ds) {
  const double s = std::sqrt(std::abs(ds.transform.det()));
  return s >= 1e-12 && std::isfinite(s) ? s : 1e-12;
}

constexpr std::size_t kMaxCurvePoints = 4096;
constexpr std::size_t kMinFlattenCachedVertices = 64;

// Segments for an arc of radius r and sweep under chord tolerance tol.
std::size_t arc_steps(double r, double sweep, double tol) {
  if (!(r > 0) || !std::isfinite(r) || !std::isfinite(sweep)) return 1;
  double x = 1.0 - std::min(tol / r, 1.0);
  double step = 2.0 * std::acos(std::clamp(x, -1.0, 1.0));
  if (!(step > 1e-6)) step = 1e-6;
  double n = std::ceil(std::abs(sweep) / step);
  return static_cast<std::size_t>(std::clamp(n, 4.0, static_cast<double>(kMaxCurvePoints)));
}

std::vector<Vec2> arc_pts(Vec2 c, double r, double a0, double sweep, double tol) {
  std::size_t n = arc_steps(r, sweep, tol);
  std::vector<Vec2> out;
  out.reserve(n + 1);
  for (std::size_t i = 0; i <= n; ++i) {
    double t = a0 + sweep * static_cast<double>(i) / static_cast<double>(n);
    out.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
  }
  return out;
}

std::vector<Vec2> ellipse_pts(const doc::Ellipse& e, double tol) {
  Vec2 c = e.center.xy(), maj = e.major.xy();
  Vec2 min{-maj.y * e.ratio, maj.x * e.ratio};
  double sweep = e.end - e.start;
  if (sweep <= 0) sweep += geom::kTau;
  std::size_t n = arc_steps(geom::length(maj), sweep, tol);
  std::vector<Vec2> out;
  for (std::size_t i = 0; i <= n; ++i) {
    double t = e.start + sweep * static_cast<double>(i) / static_cast<double>(n);
    out.push_back(c + maj * std::cos(t) + min * std::sin(t));
  }
  return out;
}

// Culling tests a render makes through the block boxes; past them everything is drawn.
constexpr std::uint64_t kCachedBlockDrawLimit = 1000000;

// The block's boxes and the clip taken into the block's coordinates, for passing over
// what lies wholly outside the clip.
struct BlockCulling {
  const BlockNearGeometry* boxes = nullptr;
  geom::Extents window;
};

class Drawer {
 public:
  Drawer(RenderContext& ctx, const DrawState& ds, const doc::Entity& e)
      : ctx_(ctx), ds_(ds), e_(e), st_(resolve_entity_style(ds, e.common)), tol_(local_tolerance(ctx, ds)) {}

  void run() {
    if (!st_.visible) return;
    // A plot style's linetype fits its dashes to each curve when the style asks for it.
    if (const doc::PlotStyle* s = apply_plot_style_linetype(st_)) adaptive_ = s->adaptive;
    if (ctx_.options->transparency) ctx_.transparency = st_.transparency;
    e_.kind.visit([&](const auto& rec) { draw(rec); });
  }

 private:
  void curve(std::span<const Vec2> pts) { stroke(pts, true); }
  // `full`: the linetype's texts and adaptive fitting too; without, dashes and dots only.
  void stroke(std::span<const Vec2> pts, bool full) {
    StrokeBundle b;
    b.color = st_.color;
    b.width = width();
    if (ctx_.options->linetypes && !st_.dashes.empty()) {
      b.dashes = &st_.dashes;
      b.linetype = full ? st_.linetype_record : nullptr;
      b.scale = st_.linetype_scale;
      b.adaptive = full && adaptive_;
    }
    stroke_with_linetype(ctx_, ds_, b, pts);
  }
  float width() const { return ctx_.options->lineweights ? st_.width_mm : 0.0f; }
  void fill_rings(const std::vector<std::vector<Vec2>>& rings, PackedColor color, FillRule rule,
                  bool mask = false) {
    fill_triangles(triangulate_polygon(rings, rule), color, mask);
  }
  void fill_triangles(const std::vector<Vec2>& tris, PackedColor color, bool mask) {
    std::size_t before = ctx_.list.primitives.size();
    emit_styled_polygon(ctx_, ds_.entity_id, color, tris, ds_.transform);
    if (mask && ctx_.list.primitives.size() > before) ctx_.list.primitives.back().kind = PrimitiveKind::Mask;
  }

  void draw(const doc::Line& l) { curve(std::array<Vec2, 2>{l.a.xy(), l.b.xy()}); }
  void draw(const doc::Circle& c) { curve(arc_pts(c.center.xy(), c.radius, 0.0, geom::kTau, tol_)); }
  void draw(const doc::Arc& a) {
    double sweep = a.end - a.start;
    if (sweep <= 0) sweep += geom::kTau;
    curve(arc_pts(a.center.xy(), a.radius, a.start, sweep, tol_));
  }
  void draw(const doc::Ellipse& e) { curve(ellipse_pts(e, tol_)); }
  void draw(const doc::LwPolyline& p) {
    geom::BulgePolyline bp{p.vertices, p.closed};
    bool wide = p.const_width > 0;
    for (const auto& v : p.vertices) wide = wide || v.start_width > 0 || v.end_width > 0;
    const bool dashed = ctx_.options->linetypes && !st_.dashes.empty();
    if (!wide) {
      if (!dashed && p.vertices.size() >= kMinFlattenCachedVertices && ctx_.options->pixel_size > 0) {
        // On screen a long polyline drops the pieces too small to see; inside blocks the
        // points are kept for the next instance of the same block.
        curve(*flatten_polyline_cached(ctx_, p.vertices, p.closed, tol_, ds_.depth > 0));
        return;
      }
      if (!dashed || p.plinegen) {
        curve(geom::polyline_to_points(bp, tol_));
        return;
      }
      // Without linetype generation the pattern starts again at every vertex.
      std::vector<Vec2> pts;
      for (const geom::Segment& seg : geom::polyline_segments(bp)) {
        pts.clear();
        geom::segment_points(seg, tol_, pts);
        curve(pts);
      }
      return;
    }
    if (!ctx_.options->fills || !fill_mode()) {
      // Unfilled, a wide polyline shows as its centre line.
      curve(geom::polyline_to_points(bp, tol_));
      return;
    }
    if (dashed) {
      wide_dashes(p);
      return;
    }
    emit_styled_polygon(ctx_, ds_.entity_id, st_.color, wide_polyline_triangles(p, tol_), ds_.transform);
    // On screen the centre line goes along, so that a band narrower than a pixel still shows.
    if (band_outlines()) emit_hairline(ctx_, ds_, st_.color, geom::polyline_to_points(bp, tol_));
  }
  // Thin outlines go along a filled band only on screen, and not under transparency,
  // where they would show through the band.
  bool band_outlines() const {
    return !ctx_.plot_output && ctx_.options->pixel_size > 0 && ctx_.transparency == 0;
  }
  // Each dash a filled piece of the band; the dashes' centre lines go along as hairlines
  // so that a band narrower than a pixel still shows its pattern.
  void wide_dashes(const doc::LwPolyline& p) {
    const double pixel = ctx_.options->pixel_size > 0 ? ctx_.options->pixel_size / draw_scale(ds_) : 0.0;
    const WideDashes w = dashed_wide_polyline(p, tol_, st_.dashes, pixel);
    emit_styled_polygon(ctx_, ds_.entity_id, st_.color, w.fill_triangles, ds_.transform);
    for (const auto& piece : w.pieces) {
      if (piece.size() == 1) emit_point(ctx_, ds_, st_.color, piece[0].x, piece[0].y);
      else emit_styled_polyline(ctx_, ds_, st_.color, width(), piece);
    }
    if (band_outlines())
      for (const auto& line : w.centre_lines) emit_hairline(ctx_, ds_, st_.color, line);
  }
  void draw(const doc::Polyline3d& p) {
    if (p.polyface) {
      for (const doc::Face3d& f : doc::polyface_faces(p)) draw(f);
      return;
    }
    std::vector<Vec2> pts;
    for (const auto& q : p.points) pts.push_back(q.xy());
    if (p.closed && !pts.empty()) pts.push_back(pts.front());
    curve(pts);
  }
  // Flattened within the view's tolerance, so a close zoom shows a smooth curve.
  // A spline stored by its fit points alone draws through them.
  void draw(const doc::Spline& s) { curve(s.control.empty() ? s.fit : geom::spline_to_points(s, tol_)); }
  // A helix draws as the spline it is exploded and measured as.
  void draw(const doc::Helix& h) { curve(geom::spline_to_points(doc::helix_spline(h), tol_)); }
  void draw(const doc::Ray& r) {
    emit_infinite_line(ctx_, ds_, st_.color, r.base.xy(), r.dir.xy(), PrimitiveKind::Ray);
  }
  void draw(const doc::XLine& r) {
    emit_infinite_line(ctx_, ds_, st_.color, r.base.xy(), r.dir.xy(), PrimitiveKind::Xline);
  }
  void draw(const doc::Point& p) {
    const doc::HeaderMap& h = ds_.drawing->header;
    std::int64_t mode = doc::header_int_or(h, "PDMODE", 0);
    double size = doc::header_real_or(h, "PDSIZE", 0.0);
    if (!std::isfinite(size)) size = 0;
    if (size <= 0) {
      // A share of the reference length (5 % for 0), in the entity's own units, so that
      // markers inside scaled blocks keep their size on screen. Not the render window:
      // the canvas renders regions of the view, and every region must size markers alike.
      const double pct = size == 0 ? 5.0 : -size;
      const double view = ctx_.options->point_size_reference;
      size = view / draw_scale(ds_) * pct / 100.0;
    }
    const Vec2 c = p.p.xy();
    const PointMarker m = point_marker_geometry(mode, size, c.x, c.y, p.angle, tol_);
    if (m.dot) emit_point(ctx_, ds_, st_.color, c.x, c.y);
    // The marker's strokes plot with the point's lineweight, as any other stroke does.
    for (const auto& line : m.polylines) emit_styled_polyline(ctx_, ds_, st_.color, width(), line);
  }
  // A plot style that names a linetype replaces the style's own; gives the plot style
  // when it did.
  const doc::PlotStyle* apply_plot_style_linetype(EntityStyle& st) const {
    if (!ctx_.plot_styles || !ctx_.plot_styles->table) return nullptr;
    const doc::PlotStyle* s = applying_plot_style(*ctx_.plot_styles, st.color, ctx_.named_style);
    if (!s) return nullptr;
    auto idx = static_cast<std::size_t>(s - ctx_.plot_styles->table->styles.data());
    if (idx >= ctx_.plot_styles->linetypes.size() || !ctx_.plot_styles->linetypes[idx]) return nullptr;
    const DashPattern& base = *ctx_.plot_styles->linetypes[idx];
    // Only the pattern is replaced: it is drawn at the entity's own linetype scale
    // (LTSCALE, the entity's and the enclosing references' factors).
    st.dashes.clear();
    for (double d : base) st.dashes.push_back(d * st.linetype_scale);
    // The plot style's linetype brings its texts along.
    st.linetype_record = idx < ctx_.plot_styles->records.size() ? ctx_.plot_styles->records[idx].get() : nullptr;
    return s;
  }
  // The front of a text that is drawn; a longer one is counted as left out.
  std::string_view shown_text(std::string_view text) {
    const text::TextShown shown = text::text_shown(text);
    if (shown.left_out != 0) {
      LeftOut& l = ctx_.list.left_out;
      l.long_texts = saturating_add(l.long_texts, 1);
      l.text_characters = saturating_add(l.text_characters, shown.left_out);
    }
    return shown.text;
  }
  // A text whose glyphs outgrow the outline points of one text draws its first glyphs.
  void count_glyphs_left_out(std::uint64_t glyphs) {
    if (glyphs == 0) return;
    LeftOut& l = ctx_.list.left_out;
    l.heavy_texts = saturating_add(l.heavy_texts, 1);
    l.text_glyphs = saturating_add(l.text_glyphs, glyphs);
  }
  void text_of(const doc::Text& t, bool always_glyphs = false) {
    if (t.value.empty()) return;
    const text::TextParams p = text_layout_params(*ds_.drawing, t);
    const std::string_view value = shown_text(t.value);
    if (!ctx_.options->text && !always_glyphs) {
      // Boxes stand for the texts: the text's own frame, turned with it.
      emit_text_box(ctx_, ds_, text_corners(*ds_.drawing, t));
      return;
    }
    auto face = style_font(*ds_.drawing, t.style);
    text::PlacedText placed = text::text_outlines_with_box(face, value, p);
    count_glyphs_left_out(placed.outlines.glyphs_left_out);
    emit_text(ctx_, ds_, st_.color, width(), placed.outlines);
  }
  void draw_mtext(const doc::MText& m, PackedColor color) {
    if (!ctx_.options->text) {
      shown_text(m.contents);
      emit_text_box(ctx_, ds_, mtext_corners(*ds_.drawing, m));
      return;
    }
    // The same layout input as the text boxes, so a drawn MText fills its box.
    const text::MTextLayoutInput in = mtext_layout_params(*ds_.drawing, m);
    // A background is fitted to the glyphs' contours; otherwise glyphs with a placement
    // are filled from the glyph caches and need none.
    text::MTextOutlines o = text::layout_mtext_outlines(
        shown_text(m.contents), in, m.background ? text::GlyphContours::All : text::GlyphContours::Unplaced);
    if (m.background) mtext_background(m, o, color);
    colour_runs(o.groups, color);
  }
  // Laid-out multiline text, each run in its own colour where the text names one.
  void colour_runs(std::vector<text::ColourGroup>& runs, PackedColor color) {
    std::uint64_t glyphs_left_out = 0;
    for (const auto& g : runs) glyphs_left_out = saturating_add(glyphs_left_out, g.outlines.glyphs_left_out);
    count_glyphs_left_out(glyphs_left_out);
    for (auto& g : runs) {
      PackedColor c = color;
      if (const auto* i = std::get_if<text::ColourIndex>(&g.colour)) {
        if (i->index >= 1 && i->index <= 255) c = pack_color(doc::Color::index(static_cast<std::uint8_t>(i->index)));
      } else if (const auto* t = std::get_if<text::TrueColour>(&g.colour)) {
        c = pack_color(doc::Color::rgb(static_cast<std::uint8_t>(t->rgb >> 16), static_cast<std::uint8_t>(t->rgb >> 8),
                                       static_cast<std::uint8_t>(t->rgb)));
      }
      emit_text(ctx_, ds_, c, width(), g.outlines);
    }
  }
  // Mask bits 0 and 1 ask for a fill (bit 1 in the drawing's background colour), bit 4
  // for a frame; each column gets its own quadrilateral.
  void mtext_background(const doc::MText& m, const text::MTextOutlines& o, PackedColor color) {
    const doc::MTextBackground& bg = *m.background;
    const bool fill = (bg.mask & 3) != 0 && ctx_.options->fills, frame = (bg.mask & 16) != 0;
    if (!fill && !frame) return;
    const std::vector<BackgroundQuad> quads = mtext_background_quads(*ds_.drawing, m, o);
    if (fill && !quads.empty()) {
      const bool mask = (bg.mask & 2) != 0 || !bg.color;
      PackedColor paint = color;
      if (!mask)
        paint = bg.color->is_by_layer()   ? pack_color(layer_color(ds_, st_.layer).value_or(doc::Color::index(7)))
                : bg.color->is_by_block() ? pack_color(ds_.inherited_color)
                                          : pack_color(*bg.color);
      const std::vector<Vec2> tris = quads_to_triangles(quads);
      const std::size_t before = ctx_.list.primitives.size();
      emit_styled_polygon(ctx_, ds_.entity_id, paint, tris, ds_.transform);
      if (mask && ctx_.list.primitives.size() > before) ctx_.list.primitives.back().kind = PrimitiveKind::Mask;
    }
    if (frame)
      for (const BackgroundQuad& q : quads)
        emit_styled_polyline(ctx_, ds_, color, width(), std::array<Vec2, 5>{q[0], q[1], q[2], q[3], q[0]});
  }
  // A text that follows the paper's orientation (an annotative text whose stored turn
  // is undone on the sheet) draws unturned, as its box is measured.
  template <class T>
  const T& unturned(const T& t, std::optional<T>& copy) const {
    if (t.rotation == 0 || !doc::anno_po_flag(e_.common)) return t;
    copy = t;
    copy->rotation = 0;
    return *copy;
  }
  void draw(const doc::Text& t) {
    std::optional<doc::Text> copy;
    text_of(unturned(t, copy));
  }
  void draw(const doc::MText& m) {
    std::optional<doc::MText> copy;
    draw_mtext(unturned(m, copy), st_.color);
  }
  void draw(const doc::AttDef& a) {
    if (ds_.depth > 0) {
      // Through a reference only a constant definition shows, with its value, as an
      // attribute would: ATTMODE 0 hides it, 2 shows it even when invisible.
      const std::int64_t mode = attmode();
      if (mode == 0 || !a.constant || (a.invisible && mode != 2)) return;
      if (auto m = doc::attrib_mtext(a)) draw_mtext(*m, st_.color);
      else text_of(a.text);
      return;
    }
    // A definition shows its tag, where references will show their values, in glyphs
    // even where texts show as boxes: the tag is what marks the definition out.
    doc::Text tag = a.text;
    tag.value = a.tag;
    text_of(tag, true);
  }
  std::int64_t attmode() const {
    const doc::HeaderValue* v = doc::header_var(ds_.drawing->header, "ATTMODE");
    return v ? doc::header_value_as_int(*v).value_or(1) : 1;
  }
  void draw(const doc::Insert& ins) { emit_insert(ins); }
  // Dimension parts take the style's colours; ByBlock means the dimension entity's own.
  PackedColor dim_part_color(const doc::Color& c) {
    if (c.is_by_block()) return st_.color;
    if (c.is_by_layer()) return pack_color(layer_color(ds_, st_.layer).value_or(doc::Color::index(7)));
    return pack_color(c);
  }
  // Fill 1 paints the background colour (a mask), fill 2 the style's fill colour.
  void fill_text_background(const doc::DimStyle& style, std::vector<Vec2> corners) {
    if (style.text_fill == 2) fill_rings({std::move(corners)}, dim_part_color(style.text_fill_color), FillRule::NonZero);
    else fill_rings({std::move(corners)}, st_.color, FillRule::NonZero, true);
  }
  // The block's picture with the style's text background, which the block itself does
  // not carry: over what the block draws first, under its text and the lines over it.
  void render_dimension_block(const doc::Dimension& dim, const doc::BlockDefinition& blk) {
    const doc::DimStyle style = doc::dim_style_with_overrides(named_dim_style(*ds_.drawing, dim), dim.overrides);
    std::vector<TextQuad> backgrounds;
    DimGraphics g;
    if (style.text_fill != 0 && ctx_.options->fills) {
      g = dimension_graphics(*ds_.drawing, dim, nullptr, DimTextGeometry::Skipped);
      if (!g.text.empty())
        backgrounds = dimension_text_backgrounds(*ds_.drawing, blk,
                                                 std::abs(style.text_gap) * effective_dimscale(*ds_.drawing, style));
    }
    const std::function<void(const doc::Entity&)> before = [&](const doc::Entity& e) {
      if (backgrounds.empty() || !is_dimension_text_or_line(e.kind, g)) return;
      for (const TextQuad& q : backgrounds) fill_text_background(style, {q.begin(), q.end()});
      backgrounds.clear();
    };
    // What the block draws ByBlock, or on layer 0, takes the dimension's properties.
    draw_block_contents(blk, Affine2::identity(), true, backgrounds.empty() ? nullptr : &before);
  }
  // The record's laid-out text; the text's box where texts are shown as boxes.
  void dimension_text(DimGraphics& g, const doc::DimStyle& style) {
    const PackedColor color = dim_part_color(style.text_color);
    if (!ctx_.options->text) {
      draw_mtext(dimension_text_mtext(g, style), color);
      return;
    }
    shown_text(g.text);
    colour_runs(g.text_outlines, color);
  }
  void draw(const doc::Dimension& dim) {
    if (dim.block && ds_.depth < kMaxDimensionBlockDepth) {
      if (auto blk = doc::block_by_name(*ds_.drawing, *dim.block); blk) {
        render_dimension_block(dim, *blk);
        return;
      }
    }
    doc::DimStyle style;
    // Text shown as boxes needs no glyphs: its box comes from the text's own layout.
    DimGraphics g = dimension_graphics(*ds_.drawing, dim, &style,
                                       ctx_.options->text ? DimTextGeometry::Laid : DimTextGeometry::Skipped);
    // Dimension and extension lines take the style's colours and lineweights, coded -1
    // ByLayer, -2 ByBlock (the dimension's own), -3 Default, else hundredths of a
    // millimetre: the weights the parts get when the dimension is exploded.
    auto part_width = [&](std::int16_t lw) {
      if (!ctx_.options->lineweights || lw == -2) return width();
      if (lw >= 0 && lw <= 211) return static_cast<float>(lw) / 100.0f;
      if (lw != -3)  // ByLayer, and any other code
        if (const doc::Layer* layer = doc::layer_by_name(*ds_.drawing, st_.layer))
          if (const auto* mm = std::get_if<doc::Lineweight::Mm100>(&layer->lineweight.v))
            return static_cast<float>(std::min(mm->value, std::uint16_t{211})) / 100.0f;
      return default_lineweight_mm(*ds_.drawing);
    };
    const PackedColor dim_color = dim_part_color(style.dim_line_color), ext_color = dim_part_color(style.ext_line_color);
    const float dim_width = part_width(style.dim_lineweight), ext_width = part_width(style.ext_lineweight);
    // Linetypes: the style's own for each line class; ByBlock takes the dimension's, and
    // an empty name (the standard style's) draws solid.
    auto dashes_of = [&](const std::string& stored) {
      const std::string_view name = base::trim_ascii(stored);
      if (base::ascii_iequal(name, "ByBlock")) return st_.dashes;
      if (base::ascii_iequal(name, "ByLayer")) {
        const doc::Layer* layer = doc::layer_by_name(*ds_.drawing, st_.layer);
        return resolve_linetype_by_name(*ds_.drawing, layer ? layer->linetype : "Continuous", st_.linetype_scale);
      }
      return resolve_linetype_by_name(*ds_.drawing, name, st_.linetype_scale);
    };
    const DashPattern dim_dashes = dashes_of(style.dim_linetype), ext1_dashes = dashes_of(style.ext_linetype1),
                      ext2_dashes = dashes_of(style.ext_linetype2);
    std::vector<bool> second(g.polylines.size(), false);
    for (std::size_t i : g.second_ext_lines) second[i] = true;
    auto line = [&](std::size_t i) {
      const bool ext = g.polyline_kinds[i] == 1;
      StrokeBundle b;
      b.color = ext ? ext_color : dim_color;
      b.width = ext ? ext_width : dim_width;
      const DashPattern& d = !ext ? dim_dashes : second[i] ? ext2_dashes : ext1_dashes;
      if (ctx_.options->linetypes && !d.empty()) b.dashes = &d;
      stroke_with_linetype(ctx_, ds_, b, g.polylines[i]);
    };
    std::vector<bool> late(g.polylines.size(), false);
    for (std::size_t i : g.after_text) late[i] = true;
    for (std::size_t i = 0; i < g.polylines.size(); ++i)
      if (!late[i]) line(i);
    if (ctx_.options->fills) {
      for (const auto& f : g.fills) fill_rings({f}, dim_color, FillRule::NonZero);
      if (g.text_background.size() == 4) fill_text_background(style, g.text_background);
    }
    // The lines that go with the text (its box, an inspection frame, the arc sign) come
    // over its background, then the text itself.
    for (std::size_t i : g.after_text) line(i);
    if (!g.text.empty()) dimension_text(g, style);
  }
  void draw(const doc::MLine& ml) {
    const doc::MLineGeometry g = doc::mline_geometry(ml);
    const auto& elements = ml.def.elements;
    // The fill is even-odd: a closed multiline's lies between its two outermost rings,
    // and an open one that folds over itself leaves the fold open. A fill that defers
    // (ByLayer or ByBlock) takes the multiline's own colour.
    if (ml.def.fill && ctx_.options->fills && !g.fill.empty()) {
      const doc::Color& f = *ml.def.fill;
      fill_rings(g.fill, f.is_by_layer() || f.is_by_block() ? st_.color : pack_color(f), FillRule::EvenOdd);
    }
    // Each piece is a line of its own, so an element's pattern starts again at every
    // vertex and cut. Each element is resolved as an entity of its own colour and
    // linetype, so a plot style applies by the element's colour. Elements, caps and
    // joints are drawn in the pattern's dashes and dots alone, neither carrying its texts
    // nor fitted to length.
    std::vector<EntityStyle> styles = multiline_element_styles(ds_, e_.common, elements);
    for (std::size_t e = 0; e < styles.size(); ++e) {
      EntityStyle& es = styles[e];
      apply_plot_style_linetype(es);
      StrokeBundle b;
      b.color = es.color;
      b.width = width();
      if (ctx_.options->linetypes && !es.dashes.empty()) {
        b.dashes = &es.dashes;
        b.scale = es.linetype_scale;
      }
      for (const doc::MLinePiece& p : g.pieces)
        if (p.element == e) stroke_with_linetype(ctx_, ds_, b, std::array<Vec2, 2>{p.start, p.end});
    }
    std::vector<Vec2> pts;
    for (const geom::Segment& s : g.segments) {
      pts.clear();
      geom::segment_points(s, tol_, pts);
      stroke(pts, false);
    }
  }
  void leader_arrow(Vec2 tip, Vec2 from, double size, ArrowKind kind = ArrowKind::ClosedFilled) {
    // A first segment of no length has no direction: the arrowhead collapses onto its tip
    // rather than pointing along an arbitrary axis.
    const Vec2 along = tip - from;
    const bool aimed = geom::length(along) > 1e-9;
    const Vec2 d = aimed ? along / geom::length(along) : Vec2{0, 0};
    ArrowGeometry a = arrowhead_geometry(kind, tip, d, aimed ? size : 0.0);
    for (const auto& s : a.strokes) emit_styled_polyline(ctx_, ds_, st_.color, width(), s);
    emit_styled_polygon(ctx_, ds_.entity_id, st_.color, a.fill_triangles, ds_.transform);
  }
  // The style's arrow size at the style's scale, or DIMSCALE where the style has none; a
  // missing style stands for the standard one, whose own scale applies.
  double arrow_size(std::string_view style_name) {
    const doc::DimStyle* s = doc::dim_style_by_name(*ds_.drawing, style_name);
    return (s ? s->arrow_size : 0.18) * effective_dimscale(*ds_.drawing, s ? *s : doc::standard_dim_style());
  }
  ArrowKind leader_kind(std::string_view style_name) {
    const doc::DimStyle* s = doc::dim_style_by_name(*ds_.drawing, style_name);
    return s ? arrow_kind_from_name(s->leader_arrow_block) : ArrowKind::ClosedFilled;
  }
  void draw(const doc::Leader& l) {
    std::vector<Vec2> pts;
    for (const auto& v : l.vertices) pts.push_back(v.xy());
    curve(pts);
    if (l.arrow && pts.size() >= 2) leader_arrow(pts[0], pts[1], arrow_size(l.style), leader_kind(l.style));
  }
  void draw(const doc::MLeader& m) {
    // Leader lines are plain styled lines, each with a filled arrow of the entity's own
    // size at its first point; coincident first points collapse the arrow onto its tip.
    const double a = m.arrow_size;
    for (const std::vector<Vec2>& pts : doc::multileader_leader_paths(m.leaders, m.landing.xy(), m.spline)) {
      emit_styled_polyline(ctx_, ds_, st_.color, width(), pts);
      if (pts.size() < 2) continue;
      const Vec2 p0 = pts[0], along = pts[0] - pts[1];
      const Vec2 d = geom::length(along) > 1e-9 ? along / geom::length(along) : Vec2{0, 0};
      const Vec2 n{-d.y, d.x};
      emit_styled_polygon(ctx_, ds_.entity_id, st_.color,
                          std::vector<Vec2>{p0, p0 - d * a + n * (a / 6), p0 - d * a - n * (a / 6)}, ds_.transform);
    }
    // The landing runs from the end of the leaders towards the content, the dogleg's
    // length along x; with block content only when it has a length and leaders lead to it.
    const Vec2 landing = m.landing.xy();
    auto landing_line = [&](double content_x) {
      const double g = content_x >= landing.x ? m.dogleg : -m.dogleg;
      emit_styled_polyline(ctx_, ds_, st_.color, width(), std::array<Vec2, 2>{landing, {landing.x + g, landing.y}});
    };
    if (m.text) {
      landing_line(m.text->insert.x);
      draw_mtext(*m.text, st_.color);
    }
    if (m.block) {
      if (m.dogleg > 0 && !m.leaders.empty()) landing_line(m.block->insert.x);
      emit_insert(*m.block);
    }
  }
  std::vector<std::vector<Vec2>> loop_rings(const std::vector<doc::HatchLoop>& loops) {
    std::vector<std::vector<Vec2>> rings;
    for (const auto& loop : loops) {
      std::vector<Vec2> pts = geom::polyline_to_points({loop.vertices, true}, tol_);
      if (pts.size() >= 2 && pts.front() == pts.back()) pts.pop_back();
      if (pts.size() >= 3) rings.push_back(std::move(pts));
    }
    return rings;
  }
  void draw(const doc::Hatch& h) { draw_hatch(ctx_, ds_, e_, h, st_.color, width(), tol_); }
  void draw(const doc::Solid& s) { solid(s.corners); }
  void draw(const doc::Trace& s) { solid(s.corners); }
  // FILLMODE counts as on unless it is the integer 0.
  bool fill_mode() const {
    const doc::HeaderValue* fm = doc::header_var(ds_.drawing->header, "FILLMODE");
    const std::optional<std::int64_t> fillmode = fm ? doc::header_value_as_int(*fm) : std::nullopt;
    return !(fillmode && *fillmode == 0);
  }
  void solid(const std::array<doc::Vec3, 4>& c) {
    if (!ctx_.options->fills || !fill_mode()) {
      emit_styled_polyline(ctx_, ds_, st_.color, width(),
                           std::array<Vec2, 5>{c[0].xy(), c[1].xy(), c[3].xy(), c[2].xy(), c[0].xy()});
      return;
    }
    std::array<Vec2, 6> tris{c[0].xy(), c[1].xy(), c[3].xy(), c[0].xy(), c[3].xy(), c[2].xy()};
    emit_styled_polygon(ctx_, ds_.entity_id, st_.color, tris, ds_.transform);
  }
  void draw(const doc::Face3d& f) {
    for (int i = 0; i < 4; ++i)
      if (!(f.hidden_edges & (1 << i)))
        curve(std::array<Vec2, 2>{f.corners[i].xy(), f.corners[(i + 1) % 4].xy()});
  }
  void draw(const doc::Region& r) {
    for (auto ring : loop_rings(r.loops)) {
      ring.push_back(ring.front());
      curve(ring);
    }
  }
  // On a sheet the view renderer draws viewports with their views; anywhere else (model
  // space, a block) a viewport shows the four edges of its frame.
  void draw(const doc::Viewport&) {
    std::vector<Vec2> pts;
    for (const geom::Curve& c : doc::entity_curves(e_.kind))
      if (const auto* seg = std::get_if<geom::Segment>(&c)) {
        pts.clear();
        geom::segment_points(*seg, tol_, pts);
        curve(pts);
      }
  }
  void draw(const doc::Image& im) {
    // The picture's pixels are never drawn here: its frame and diagonals show where it lies.
    const Vec2 o = im.insert.xy(), u = im.u.xy() * im.size.x, v = im.v.xy() * im.size.y;
    emit_styled_polyline(ctx_, ds_, st_.color, width(), std::array<Vec2, 5>{o, o + u, o + u + v, o + v, o});
    emit_styled_polyline(ctx_, ds_, st_.color, width(), std::array<Vec2, 2>{o, o + u + v});
    emit_styled_polyline(ctx_, ds_, st_.color, width(), std::array<Vec2, 2>{o + u, o + v});
  }
  void draw(const doc::Wipeout& w) {
    // A wipeout masks by the even-odd rule, as its frame shows it: a self-crossing
    // boundary leaves its inner pockets open. Fewer than three points mask nothing but
    // still show their frame.
    if (ctx_.options->fills && w.boundary.size() >= 3) fill_triangles(triangulate_rings({w.boundary}), st_.color, true);
    // WIPEOUTFRAME 0 hides the frame, 2 hides it only in plots.
    const doc::HeaderValue* f = doc::header_var(ds_.drawing->header, "WIPEOUTFRAME");
    const std::optional<std::int64_t> frame = f ? doc::header_value_as_int(*f) : std::nullopt;
    if (frame && (*frame == 0 || (*frame == 2 && ctx_.plot_output))) return;
    emit_styled_polyline(ctx_, ds_, st_.color, width(), doc::close_point_ring(w.boundary));
  }
  void draw(const doc::Table& t) {
    draw_table(ctx_, ds_, t, st_.color, width(), [&](const doc::MText& m, PackedColor c) { draw_mtext(m, c); });
  }
  // The frame lines take the style's dimension-line colour, the symbols and texts its
  // text colour; with texts off only the lines show.
  void draw(const doc::Tolerance& t) { draw_tolerance(t); }
  void draw_tolerance(const doc::Tolerance& t) {
    const doc::FrameLayout layout = tolerance_frame_layout(*ds_.drawing, t);
    const doc::DimStyle* found = doc::dim_style_by_name(*ds_.drawing, t.style);
    const doc::DimStyle style = found ? *found : doc::standard_dim_style();
    const PackedColor own = st_.color, frame = dim_part_color(style.dim_line_color),
                      text = dim_part_color(style.text_color);
    // Boxes and symbols are solid strokes whatever the entity's linetype, and a triangle
    // symbol is always a fill: a frame reads the same in every drawing.
    auto shapes = [&](const std::vector<doc::FramePrimitive>& list) {
      for (const doc::FramePrimitive& p : list) {
        if (const auto* tri = std::get_if<doc::FrameTriangle>(&p)) {
          emit_styled_polygon(ctx_, ds_.entity_id, st_.color, tri->points, ds_.transform);
          continue;
        }
        if (const std::vector<Vec2> points = frame_shape_points(p, tol_); points.size() >= 2) curve(points);
      }
    };
    const DashPattern dashes = std::exchange(st_.dashes, {});
    st_.color = frame;
    shapes(layout.frame);
    if (ctx_.options->text) {
      st_.color = text;
      shapes(layout.symbols);
      // Drawn slanted as their style sets them; an exploded frame's texts stand upright.
      const ToleranceTextStyle text_style = tolerance_text_style(*ds_.drawing, t);
      for (doc::Text& run : tolerance_frame_texts(layout, text_style)) {
        run.oblique = text_style.oblique;
        text_of(run);
      }
    }
    st_.color = own;
    st_.dashes = dashes;
  }
  void draw(const doc::Unknown&) {}

  void emit_insert(const doc::Insert& ins);
  void draw_attributes(const doc::Insert& ins, const doc::BlockDefinition* blk);

 public:
  // The reference's attributes alone, for outputs that draw its block as an instance.
  void attributes_only(const doc::Insert& ins) {
    if (!st_.visible || ds_.depth >= kMaxBlockDepth) return;
    draw_attributes(ins, doc::block_by_name(*ds_.drawing, ins.block).get());
  }

 private:
  static const doc::Entity* find_attdef_by_tag(const doc::BlockDefinition& blk, std::string_view tag);
  DrawState child_draw_state(const Affine2& local) const;
  // `before` runs ahead of each entity of the block.
  void draw_block_contents(const doc::BlockDefinition& blk, const Affine2& local, bool inherit,
                           const std::function<void(const doc::Entity&)>* before = nullptr,
                           const BlockCulling* culling = nullptr);
  std::shared_ptr<const BlockNearGeometry> culling_boxes(const doc::BlockDefinition& blk);

  RenderContext& ctx_;
  const DrawState& ds_;
  const doc::Entity& e_;
  EntityStyle st_;
  double tol_;
  bool adaptive_ = false;
};

void Drawer::emit_insert(const doc::Insert& ins) {
  if (ds_.depth >= kMaxBlockDepth) {
    ++ctx_.list.left_out.deep_references;
    return;
  }
  auto blk = doc::block_by_name(*ds_.drawing, ins.block);
  if (blk) {
    // The render's limit of instances and entities bounds what arrays of arrays cost.
    // Copies on one another are drawn once: otherwise a file of a few bytes would draw a
    // circle two million times over the whole picture.
    const doc::ArrayGrid grid = doc::array_grid(ins);
    const std::uint32_t cols = grid.cols, rows = grid.rows;
    const std::uint64_t drawn = std::uint64_t(cols) * rows;
    const std::shared_ptr<const BlockNearGeometry> boxes = culling_boxes(*blk);
    if (grid.left_out != 0) {
      LeftOut& l = ctx_.list.left_out;
      l.cut_arrays = saturating_add(l.cut_arrays, 1);
      l.array_copies = saturating_add(l.array_copies, grid.left_out);
    }
    // Past the instance limit the attributes are still drawn; the copies not drawn are
    // counted with the entities they hold.
    for (std::uint64_t k = 0; k < drawn; ++k) {
      if (size_measure(ctx_) > ctx_.options->point_budget) break;
      if (ctx_.list.block_instances >= kMaxBlockInstances) {
        const std::uint64_t copies = drawn - k, each = blk->entities.count();
        LeftOut& l = ctx_.list.left_out;
        l.cut_instances = saturating_add(l.cut_instances, copies);
        l.instance_entities = saturating_add(l.instance_entities, each > ~0ull / copies ? ~0ull : each * copies);
        break;
      }
      const std::uint64_t r = k / cols, c = k % cols;
      double cr = std::cos(ins.rotation), sr = std::sin(ins.rotation);
      Vec2 off{c * ins.col_spacing, r * ins.row_spacing};
      Vec2 at = ins.insert.xy() + Vec2{off.x * cr - off.y * sr, off.x * sr + off.y * cr};
      Affine2 local{cr * ins.scale.x, sr * ins.scale.x, -sr * ins.scale.y, cr * ins.scale.y, at.x, at.y};
      Vec2 b = blk->base_point.xy();
      local.e -= local.a * b.x + local.c * b.y;
      local.f -= local.b * b.x + local.d * b.y;
      std::optional<BlockCulling> culling;
      if (boxes && ctx_.list.cached_block_draws < kCachedBlockDrawLimit) {
        const Rect& clip = *ctx_.options->clip;
        const geom::Extents window{{clip.min_x, clip.min_y}, {clip.max_x, clip.max_y}};
        if (auto inside = window_in_block_space(window, geom::affine2_compose(ds_.transform, local))) {
          ++ctx_.list.cached_block_draws;
          // An instance whose block lies wholly outside the clip draws nothing there.
          if (!boxes->incomplete && boxes_disjoint(boxes->extents, *inside)) {
            ctx_.list.block_instances = saturating_add(ctx_.list.block_instances, 1);
            continue;
          }
          culling = BlockCulling{boxes.get(), *inside};
        }
      }
      draw_block_contents(*blk, local, true, nullptr, culling ? &*culling : nullptr);
    }
  }
  draw_attributes(ins, blk.get());
}

// The block's boxes when a clip can pass over references and their entities: only
// without texts and lineweights, which may reach beyond the boxes, and with point
// markers whose size does not follow the view; and only boxes of the block as it is.
std::shared_ptr<const BlockNearGeometry> Drawer::culling_boxes(const doc::BlockDefinition& blk) {
  const RenderOptions& o = *ctx_.options;
  if (!o.clip || o.text || o.lineweights) return nullptr;
  const std::int64_t mode = doc::header_int_or(ds_.drawing->header, "PDMODE", 0);
  const bool sized_marker = (mode & 31) == 2 || (mode & 31) == 3 || (mode & 31) == 4 || (mode & 96) != 0;
  if (sized_marker && point_marker_size(*ds_.drawing) == 0 && o.point_size_reference > 0) return nullptr;
  if (!ctx_.block_cache) ctx_.block_cache = near_context_cached(*ds_.drawing);
  auto boxes = block_geometry_cached(*ctx_.block_cache, *ds_.drawing, blk, ds_.depth + 1);
  if (!boxes || boxes->boxes.size() != blk.entities.count()) return nullptr;
  return boxes;
}

void Drawer::draw_attributes(const doc::Insert& ins, const doc::BlockDefinition* blk) {
  const std::int64_t mode = attmode();
  if (mode == 0) return;
  for (const auto& a : ins.attribs) {
    if (a.invisible && mode != 2) continue;
    doc::Entity att{e_.handle, {}, doc::Text(a.text)};
    if (auto m = doc::attrib_mtext(a)) att.kind = std::move(*m);
    const doc::Entity* def = blk ? find_attdef_by_tag(*blk, a.tag) : nullptr;
    const doc::AttribProps& p = a.props;
    if (!def && !p.layer && !p.color && !p.linetype && !p.lineweight) {
      // Nothing of its own: the attribute looks like its reference.
      att.common = doc::attrib_common(a, e_.common);
      render_entity(ctx_, ds_, att);
      continue;
    }
    // Its definition's properties (or ByBlock ones), under its own overrides, resolved
    // inside the reference so that ByBlock means the reference's. Attributes are stored
    // in drawing coordinates, hence no instance transform.
    doc::Common base = doc::default_common();
    if (def) {
      base = attdef_common(def->common);
    } else {
      base.color = doc::Color::by_block();
      base.linetype = "ByBlock";
      base.lineweight = doc::Lineweight::by_block();
    }
    att.common = doc::attrib_common(a, base);
    render_entity(ctx_, child_draw_state(Affine2::identity()), att);
  }
}

const doc::Entity* Drawer::find_attdef_by_tag(const doc::BlockDefinition& blk, std::string_view tag) {
  for (const auto& chunk : blk.entities.chunks())
    for (const auto& e : chunk->entities)
      if (const auto* d = e->kind.get_if<doc::AttDef>(); d && base::ascii_iequal(d->tag, tag)) return e.get();
  return nullptr;
}

DrawState Drawer::child_draw_state(const Affine2& local) const {
  DrawState inner = ds_;
  inner.transform = geom::affine2_compose(ds_.transform, local);
  inner.depth = ds_.depth + 1;
  inner.inherited_layer = st_.layer;
  inner.inherited_color = st_.resolved;
  inner.inherited_lineweight = st_.lineweight;
  inner.inherited_linetype = st_.linetype;
  inner.inherited_transparency = st_.transparency;
  inner.inherited_named_style = ctx_.named_style;
  // The reference's own linetype scale carries on into its contents.
  const double own = e_.common.ltscale();
  if (std::isfinite(own) && own > 0) inner.linetype_scale = ds_.linetype_scale * own;
  return inner;
}

void Drawer::draw_block_contents(const doc::BlockDefinition& blk, const Affine2& local, bool inherit,
                                 const std::function<void(const doc::Entity&)>* before,
                                 const BlockCulling* culling) {
  DrawState inner = ds_;
  if (inherit) {
    inner = child_draw_state(local);
  } else {
    inner.transform = geom::affine2_compose(ds_.transform, local);
    inner.depth = ds_.depth + 1;
  }
  // The instance and each entity drawn inside it count towards one limit of the whole
  // render. Workers drawing in parallel take the instance's places in the shared count
  // at once (one atomic step per instance, not per entity), so that together they stop
  // where a single worker would.
  std::uint64_t place = ctx_.list.block_instances;
  if (ctx_.shared_instances)
    place = std::max(place, ctx_.shared_instances->fetch_add(saturating_add(blk.entities.count(), 1),
                                                              std::memory_order_relaxed));
  ctx_.list.block_instances = saturating_add(ctx_.list.block_instances, 1);
  place = saturating_add(place, 1);
  std::uint64_t drawn = 0;
  std::size_t index = 0;
  for (const auto& chunk : blk.entities.chunks())
    for (const auto& e : chunk->entities) {
      const std::size_t i = index++;
      if (culling && ctx_.list.cached_block_draws < kCachedBlockDrawLimit) {
        ++ctx_.list.cached_block_draws;
        if (boxes_disjoint(culling->boxes->boxes[i], culling->window)) continue;
      }
      if (std::max(ctx_.list.block_instances, place) >= kMaxBlockInstances) {
        LeftOut& l = ctx_.list.left_out;
        l.cut_instances = saturating_add(l.cut_instances, 1);
        l.instance_entities = saturating_add(l.instance_entities, blk.entities.count() - drawn);
        return;
      }
      ++drawn;
      ctx_.list.block_instances = saturating_add(ctx_.list.block_instances, 1);
      place = saturating_add(place, 1);
      if (before) (*before)(*e);
      render_entity(ctx_, inner, *e);
    }
}

}  // namespace

std::optional<double> annotation_factor(const DrawState& ds, const doc::Entity& e) {
  // Block members and paper space show as stored; the rest by the drawing's own rule,
  // the one its extents and picking follow, so what is drawn is what is measured.
  // Through a floating viewport the viewport's scale takes the current scale's place;
  // content drawn for no entity (no owner id) shows at the scale its transform draws it at.
  if (e.common.anno_scales().empty() || ds.depth > 0 || ds.paper_space) return 1.0;
  std::optional<double> target = ds.anno_factor;
  if (!target && ds.entity_id == 0) target = 1.0 / draw_scale(ds);
  const doc::AnnoVisibility shown = target ? doc::shown_at_anno_factor(*ds.drawing, e, *target)
                                           : doc::shown_at_anno_scale(*ds.drawing, e);
  if (shown.kind == doc::AnnoVisibility::Kind::Hidden) return std::nullopt;
  return shown.kind == doc::AnnoVisibility::Kind::Scaled ? shown.factor : 1.0;
}

void draw_reference_attributes(RenderContext& ctx, const DrawState& ds, const doc::Entity& reference) {
  const auto* ins = reference.kind.get_if<doc::Insert>();
  if (!ds.drawing || !ins || ins->attribs.empty()) return;
  Drawer(ctx, ds, reference).attributes_only(*ins);
}

void draw_entity(RenderContext& ctx, const DrawState& ds, const doc::Entity& entity) {
  if (!ds.drawing) return;
  const std::optional<double> factor = annotation_factor(ds, entity);
  if (!factor) return;
  if (*factor == 1.0 || !std::isfinite(*factor) || *factor <= 0) {
    Drawer(ctx, ds, entity).run();
    return;
  }
  const doc::Entity scaled = doc::entity_at_anno_ratio(entity, *factor);
  Drawer(ctx, ds, scaled).run();
}

}  // namespace quodra::render
