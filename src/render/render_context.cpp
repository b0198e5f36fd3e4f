// Render contexts, the point budget and the emitters.
#include "render/render_context.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "base/ascii.h"
#include "geom/bulge.h"
#include "doc/drawing_lookup.h"
#include "render/plot_styles.h"

namespace quodra::render {

// Keeps only the address of the drawing, which must outlive the state and any copy of it. Fields
// not set here keep their defaults.
DrawState top_level_draw_state(const doc::Drawing& drawing, std::uint64_t entity_id) {
  DrawState ds;
  ds.drawing = &drawing;
  ds.entity_id = entity_id;
  return ds;
}

// Null options are replaced by default ones, because the emitters read ctx.options without a
// check. Null plot styles stay null and mean that colours and widths pass through unchanged.
RenderContext new_render_context(std::shared_ptr<const RenderOptions> options, bool plot_output,
                                 std::shared_ptr<const ResolvedPlotStyles> plot_styles) {
  RenderContext ctx;
  ctx.plot_styles = std::move(plot_styles);
  ctx.options = std::move(options);
  if (!ctx.options) ctx.options = std::make_shared<const RenderOptions>();
  ctx.plot_output = plot_output;
  return ctx;
}

// The points counted against the budget: this context's own, less those already reported, plus the
// shared total. With 1000 of its own, 600 of them reported, and a shared total of 5000 that
// includes those 600, the result is 400 + 5000 = 5400. Sums saturate, so a huge count cannot wrap
// round to a small one.
std::uint64_t size_measure(const RenderContext& ctx) {
  const DisplayList& l = ctx.list;
  std::uint64_t own = saturating_add(ctx.units_base, l.vertices.size());
  own = saturating_add(own, l.fill_vertices.size());
  own = saturating_add(own, l.stand_in_points);
  own = saturating_add(own, 4ull * l.text_boxes.size());
  own = own > ctx.units_reported ? own - ctx.units_reported : 0;
  if (ctx.shared_units) own = saturating_add(own, ctx.shared_units->load(std::memory_order_relaxed));
  return own;
}

// Adds only the growth since the last report: 600 points and later 1000 add 600 and then 400.
// units_reported never goes down here, so repeated calls count nothing twice. The counter guards
// no other data, hence the relaxed order.
void report_shared_units(RenderContext& ctx) {
  if (!ctx.shared_units) return;
  const std::uint64_t size = ctx.list.vertices.size() + ctx.list.fill_vertices.size() + ctx.list.stand_in_points +
                             4 * ctx.list.text_boxes.size();
  if (size > ctx.units_reported) ctx.shared_units->fetch_add(size - ctx.units_reported, std::memory_order_relaxed);
  ctx.units_reported = std::max(ctx.units_reported, size);
}

namespace {

// The points must already be stored: first and count refer to fill_vertices for fills and to
// vertices for the other kinds emitted here. The entity argument counts only when ds is null.
// Transparency comes from the context, not from the colour.
void push(RenderContext& ctx, const DrawState* ds, std::uint64_t entity, PackedColor c, float width,
          std::uint32_t first, std::uint32_t count, PrimitiveKind kind) {
  DisplayPrimitive p;
  p.entity = ds ? ds->entity_id : entity;
  p.width = width;
  p.first = first;
  p.count = count;
  p.red = c.red;
  p.green = c.green;
  p.blue = c.blue;
  p.transparency = ctx.transparency;
  p.kind = kind;
  p.color_flags = c.flags;
  ctx.list.primitives.push_back(p);
}

// The plot style's colour (and width) in force for the current entity.
PackedColor styled(const RenderContext& ctx, PackedColor c, float* width) {
  // A null width means the primitive has none to style: zero is passed on and the width that comes
  // back is dropped.
  if (!ctx.plot_styles) return c;
  float w = width ? *width : 0.0f;
  auto [color, nw] = apply_plot_style(*ctx.plot_styles, c, ctx.named_style, w, ctx.options->lineweights);
  if (width) *width = nw;
  return color;
}

// Records the style's line end, join and fill for the primitive about to be pushed.
void record_style(RenderContext& ctx, PackedColor c) {
  // Must run before the primitive is pushed and with the colour as it was before styling, since
  // that colour selects the plot style.
  if (!ctx.plot_styles) return;
  const doc::PlotStyle* s = applying_plot_style(*ctx.plot_styles, c, ctx.named_style);
  if (!s || (s->end == doc::EndStyle::Object && s->join == doc::JoinStyle::Object && s->fill == doc::FillStyle::Object))
    return;
  // An entry in pending_styles has the same index as its primitive. With 5 primitives and 2
  // entries, the list is first padded to 5 with default entries, then the new one lands at index
  // 5, where the next push goes. Trailing primitives without a style leave the list shorter.
  ctx.list.pending_styles.resize(ctx.list.primitives.size());
  ctx.list.pending_styles.push_back({static_cast<std::uint8_t>(s->end), static_cast<std::uint8_t>(s->join),
                                     static_cast<std::uint8_t>(s->fill)});
}

void store(DisplayList& l, ListArray<Vec2>& into, Vec2 p) {
  into.push_back(p);
  l.extents.add(p);
}

}  // namespace

// Applies no plot style and has no minimum number of points; the styled emitters check and style
// before they call it. The points are transformed here, so callers pass them untransformed.
void emit_polyline(RenderContext& ctx, const DrawState& ds, PackedColor color, float width,
                   std::span<const Vec2> points) {
  auto first = static_cast<std::uint32_t>(ctx.list.vertices.size());
  for (Vec2 p : points) store(ctx.list, ctx.list.vertices, ds.transform.apply(p));
  push(ctx, &ds, 0, color, width, first, static_cast<std::uint32_t>(points.size()), PrimitiveKind::Stroke);
}

void emit_hairline(RenderContext& ctx, const DrawState& ds, PackedColor color, std::span<const Vec2> points) {
  if (points.size() < 2) return;
  emit_polyline(ctx, ds, styled(ctx, color, nullptr), 0.0f, points);
}

void emit_styled_polyline(RenderContext& ctx, const DrawState& ds, PackedColor color, float width,
                          std::span<const Vec2> points) {
  if (points.size() < 2) return;
  // The order matters: the next line replaces the colour by which record_style finds the style.
  record_style(ctx, color);
  color = styled(ctx, color, &width);
  emit_polyline(ctx, ds, color, width, points);
}

namespace {

void emit_fill(RenderContext& ctx, std::uint64_t entity_id, PackedColor color, std::span<const Vec2> triangles,
               const Affine2& transform) {
  if (triangles.size() < 3) return;
  record_style(ctx, color);
  color = styled(ctx, color, nullptr);
  ListArray<Vec2>& into = ctx.list.fill_vertices;
  const std::size_t first = into.size();
  // Grows once and leaves the new slots unset; the loop below fills each of them before the
  // extents read them. The write pointer is taken after the resize, which may move the storage.
  resize_for_overwrite(into, first + triangles.size());
  Vec2* out = into.data() + first;
  for (Vec2 p : triangles) *out++ = transform.apply(p);
  for (std::size_t i = first; i < into.size(); ++i) ctx.list.extents.add(into[i]);
  push(ctx, nullptr, entity_id, color, 0.0f, static_cast<std::uint32_t>(first),
       static_cast<std::uint32_t>(triangles.size()), PrimitiveKind::Fill);
}

}  // namespace

void emit_styled_polygon(RenderContext& ctx, std::uint64_t entity_id, PackedColor color,
                         std::span<const Vec2> triangles, const Affine2& transform) {
  emit_fill(ctx, entity_id, color, triangles, transform);
}

// Pushes a fill with no vertices, but adds kStandInPoints to the list's measure, so that it still
// weighs on the point budget.
void emit_styled_stand_in(RenderContext& ctx, std::uint64_t entity_id, PackedColor color) {
  record_style(ctx, color);
  color = styled(ctx, color, nullptr);
  ctx.list.stand_in_points = saturating_add(ctx.list.stand_in_points, kStandInPoints);
  push(ctx, nullptr, entity_id, color, 0.0f, static_cast<std::uint32_t>(ctx.list.fill_vertices.size()), 0,
       PrimitiveKind::Fill);
}

void emit_point(RenderContext& ctx, const DrawState& ds, PackedColor color, double x, double y) {
  color = styled(ctx, color, nullptr);
  auto first = static_cast<std::uint32_t>(ctx.list.vertices.size());
  store(ctx.list, ctx.list.vertices, ds.transform.apply({x, y}));
  push(ctx, &ds, 0, color, 0.0f, first, 1, PrimitiveKind::Point);
}

// Stores two vertices: the transformed base and a unit direction, not a second point. Both bypass
// store(), so the line does not widen the extents. Under an identity transform, direction (3, 4)
// is stored as (0.6, 0.8).
void emit_infinite_line(RenderContext& ctx, const DrawState& ds, PackedColor color, Vec2 base, Vec2 dir,
                        PrimitiveKind kind) {
  color = styled(ctx, color, nullptr);
  auto first = static_cast<std::uint32_t>(ctx.list.vertices.size());
  ctx.list.vertices.push_back(ds.transform.apply(base));
  Vec2 d = ds.transform.apply_vector(dir);
  double len = std::hypot(d.x, d.y);
  // A direction that the transform shrinks to almost nothing becomes the zero vector, which avoids
  // a division by zero.
  ctx.list.vertices.push_back(len > 1e-9 ? d / len : Vec2{0.0, 0.0});
  push(ctx, &ds, 0, color, 0.0f, first, 2, kind);
}

// Boxes are drawn only in place of text, so nothing is emitted when the text option is on. The 4
// tested against the budget is the weight size_measure gives a box.
void emit_text_box(RenderContext& ctx, const DrawState& ds, const std::optional<std::array<Vec2, 4>>& corners) {
  if (!ctx.options->text_boxes || ctx.options->text || !corners) return;
  if (saturating_add(size_measure(ctx), 4) > ctx.options->point_budget) return;
  TextBox box;
  for (int i = 0; i < 4; ++i) {
    box.corners[i] = ds.transform.apply((*corners)[i]);
    // One corner that is not finite drops the whole box; nothing has been added to the list yet.
    if (!geom::is_finite(box.corners[i])) return;
  }
  ctx.list.text_boxes.push_back(box);
}

// The draw state's own colours win over the drawing's layers. Names compare without regard to
// ASCII case, and the first match counts.
std::optional<doc::Color> layer_color(const DrawState& ds, std::string_view layer) {
  for (const auto& [name, color] : ds.layer_colors)
    if (base::ascii_iequal(name, layer)) return color;
  if (ds.drawing)
    for (const doc::Layer& l : ds.drawing->layers)
      if (base::ascii_iequal(l.name, layer)) return l.color;
  return std::nullopt;
}

namespace {

// Once either limit is reached, new results are still returned but no longer cached; nothing is
// evicted to make room.
constexpr std::size_t kMaxFlattenCacheEntries = 100000;
constexpr std::uint64_t kMaxFlattenCachePoints = 10000000;

// A normal tolerance loses its mantissa, so that nearby zoom steps share cache entries.
double rounded_tolerance(double t) {
  // Zero, subnormal, infinite and NaN tolerances are returned as they are. Others round down to a
  // power of two: 0.3 is 0.6 * 2^-1, so e is -1 and the result 0.25, as for all values from 0.25
  // up to 0.5. Rounding down never makes the curve coarser than asked.
  if (std::fpclassify(t) != FP_NORMAL) return t;
  int e = 0;
  std::frexp(t, &e);
  return std::copysign(std::ldexp(0.5, e), t);
}

}  // namespace

std::shared_ptr<const std::vector<Vec2>> flatten_polyline_cached(RenderContext& ctx,
                                                                 std::span<const geom::PolyVertex> vertices,
                                                                 bool closed, double tolerance, bool use_cache) {
  const double tol = rounded_tolerance(tolerance);
  // The key holds the address and number of the vertices, not their values. Caching therefore
  // suits only vertices that stay in place and unchanged while the entry lives.
  const auto key = std::make_tuple(reinterpret_cast<std::uintptr_t>(vertices.data()), vertices.size(),
                                   std::bit_cast<std::uint64_t>(tol));
  if (use_cache && !ctx.flatten_cache.empty())
    if (auto it = ctx.flatten_cache.find(key); it != ctx.flatten_cache.end()) return it->second;
  auto out = std::make_shared<std::vector<Vec2>>();
  const std::size_t n = vertices.size();
  if (n == 0) return out;
  std::vector<Vec2>& pts = *out;
  pts.push_back(vertices.front().p);
  const auto append = [&](Vec2 q) {
    // Distance is measured from the last point kept, not the last one seen, so many tiny steps
    // still add up to a new point.
    if (geom::length(q - pts.back()) > tol) pts.push_back(q);
  };
  std::vector<Vec2> piece_points;
  const std::size_t pieces = closed ? n : n - 1;
  for (std::size_t i = 0; i < pieces; ++i) {
    const geom::PolyVertex& a = vertices[i];
    const geom::PolyVertex& b = vertices[(i + 1) % n];
    const double u = geom::length(a.p - pts.back());
    const double chord = geom::length(b.p - a.p);
    const double bulge = std::abs(a.bulge);
    // The farthest any point of the piece lies from a: the chord up to a half circle, the full
    // diameter beyond it. For bulge 2 and chord 4 that is 4 * 5 / 4 = 5. Adding u bounds the
    // distance from the last point kept.
    const double v = bulge <= 1 ? chord : chord * (bulge * bulge + 1) / (2 * bulge);
    // A piece that lies wholly within the tolerance of the last point drawn adds nothing.
    if (tol >= u + v) continue;
    for (const geom::Segment& seg : geom::polyline_segments(geom::BulgePolyline{{a, b}, false})) {
      piece_points.clear();
      geom::segment_points(seg, tol, piece_points);
      for (Vec2 q : piece_points) append(q);
    }
  }
  // When everything fell within the tolerance, the middle vertex keeps a small closed shape from
  // shrinking to a single point. A tiny square gives its first corner, the opposite one and the
  // first again.
  if (pts.size() == 1 && !(vertices[n / 2].p == pts.front())) pts.push_back(vertices[n / 2].p);
  // The last point is added exactly, even within the tolerance, so that closed outlines meet and
  // open ones reach their end.
  const Vec2 end = closed ? vertices.front().p : vertices.back().p;
  if (!(end == pts.back())) pts.push_back(end);
  if (use_cache && ctx.flatten_cache.size() < kMaxFlattenCacheEntries &&
      ctx.flatten_cached_points + pts.size() <= kMaxFlattenCachePoints) {
    ctx.flatten_cache.emplace(key, out);
    ctx.flatten_cached_points += pts.size();
  }
  return out;
}

// Leaves the context with a fresh, empty list. The count of cached points is reset along with the
// cache, since the limit on new entries is checked against it. Results already handed out survive
// through their shared pointers.
DisplayList take_display_list(RenderContext& ctx) {
  DisplayList out = std::move(ctx.list);
  ctx.list = DisplayList{};
  ctx.flatten_cache.clear();
  ctx.flatten_cached_points = 0;
  return out;
}

}  // namespace quodra::render
