// Hatch drawing: preparing (or reusing) the record, choosing fill or pattern, and
// emitting fills, gradient bands, dashes and dots.
#include "render/hatch/hatch_draw.h"

#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "render/entity_style.h"
#include "render/hatch/hatch_pattern_lines.h"
#include "render/hatch/hatch_prepare.h"
#include "render/tessellate.h"

namespace quodra::render {

using geom::Vec2;

namespace {

// Unsigned addition wraps, so a sum below `a` means overflow. Returning the largest value keeps an
// overflowing total from passing the budget test as a small number.
std::uint64_t add_sat(std::uint64_t a, std::uint64_t b) { return a + b < a ? ~0ull : a + b; }

std::uint64_t point_count(const std::vector<Polygon>& polys) {
  std::uint64_t n = 0;
  for (const auto& p : polys) n += p.size();
  return n;
}

// The cache is keyed by the entity's address alone, so the inputs are compared here. The raw
// polygons also stand for the chord tolerance: where another tolerance flattens the loops to other
// points, the record does not match and a new variant is prepared.
bool record_matches(const PreparedHatch& r, const doc::Hatch& h, const std::vector<Polygon>& raw) {
  return r.raw_polygons == raw && r.solid == h.solid && r.scale == h.scale && r.angle == h.angle &&
         r.associative == h.associative && r.style == h.style && r.elevation == h.elevation && r.pattern == h.pattern &&
         r.loops == h.loops && r.gradient == h.gradient && r.origin == h.origin && r.background == h.background &&
         r.own_pattern_lines == h.pattern_lines;
}

std::shared_ptr<PreparedHatch> obtain_record(RenderContext& ctx, const DrawState& ds, const doc::Entity& entity,
                                             const doc::Hatch& h, std::vector<Polygon> raw) {
  // At depth 0 the record is made for this one drawing and neither cached nor given a budget.
  if (ds.depth == 0) return std::make_shared<PreparedHatch>(prepare_hatch(h, std::move(raw)));
  auto& list = ctx.hatch_cache[&entity];
  for (const auto& r : list)
    if (record_matches(*r, h, raw)) return r;
  auto record = std::make_shared<PreparedHatch>(prepare_hatch(h, std::move(raw)));
  // Two values are counted per point: 10 raw and 15 fill points add 2 * 25 = 50.
  const std::uint64_t total = add_sat(
      *ctx.hatch_budget, 2 * add_sat(point_count(record->raw_polygons), point_count(record->fill_polygons)));
  if (list.size() < kMaxHatchVariants && total <= kHatchBudget) {
    *ctx.hatch_budget = total;
    // Only a record entering the cache is given the budget here, and `hatch_pattern_pieces` needs
    // one before it builds crossing tables. A record refused for space is still returned and
    // drawn.
    record->budget = ctx.hatch_budget;
    list.push_back(record);
  }
  return record;
}

// The largest singular value of the transform's linear part.
double largest_scale(const Affine2& t) {
  // S and D are half the sum and half the difference of the squared column lengths, and `off` is
  // the columns' dot product. For a = 3, d = 1, b = c = 0: S = 5, D = 4, off = 0, and sqrt(5 + 4)
  // gives 3.
  const double S = (t.a * t.a + t.b * t.b + t.c * t.c + t.d * t.d) / 2;
  const double D = (t.a * t.a + t.b * t.b - t.c * t.c - t.d * t.d) / 2;
  const double off = t.a * t.c + t.b * t.d;
  return std::sqrt(std::max(0.0, S + std::sqrt(D * D + off * off)));
}

std::optional<Rect> window_in_hatch(const RenderOptions& o, const Affine2& t) {
  if (!o.window) return std::nullopt;
  const double det = t.a * t.d - t.b * t.c;
  // A transform that flattens the plane has no inverse, so no window is returned and the pattern
  // is drawn unclipped.
  if (!std::isfinite(det) || std::abs(det) < 1e-300) return std::nullopt;
  geom::Extents e;
  for (Vec2 c : {Vec2{o.window->min_x, o.window->min_y}, Vec2{o.window->max_x, o.window->min_y},
                 Vec2{o.window->max_x, o.window->max_y}, Vec2{o.window->min_x, o.window->max_y}}) {
    const Vec2 q = c - Vec2{t.e, t.f};
    // The inverse of the linear part, applied after taking off the translation. The box around the
    // four mapped corners also covers a rotated window, though it may be larger.
    const Vec2 local{(t.d * q.x - t.c * q.y) / det, (-t.b * q.x + t.a * q.y) / det};
    if (geom::is_finite(local)) e.add(local);
  }
  // Nothing of the window is known: a window of no finite corner shows nothing.
  if (e.is_empty()) return Rect{NAN, NAN, NAN, NAN};
  return Rect{e.min.x, e.min.y, e.max.x, e.max.y};
}

PackedColor hatch_part_color(const DrawState& ds, const doc::Color& c, const doc::Color& layer) {
  if (c.is_by_layer()) return pack_color(layer);
  if (c.is_by_block()) return pack_color(ds.inherited_color);
  return pack_color(c);
}

void emit_gradient(RenderContext& ctx, const DrawState& ds, PreparedHatch& r, const doc::Color& layer) {
  const doc::Gradient& g = *r.gradient;
  const std::vector<Vec2>& tris = hatch_fill_triangles(r);
  const PackedColor c1 = hatch_part_color(ds, g.color1, layer), c2 = hatch_part_color(ds, g.color2, layer);
  auto mix = [&](double t, std::uint8_t aci) {
    auto ch = [&](int a, int b) {
      return static_cast<std::uint8_t>(std::clamp<long>(std::lround(a + (b - a) * t), 0, 255));
    };
    // The mixed colour keeps its flags only when both ends have them; channels are rounded and
    // clamped to 0..255.
    return PackedColor{static_cast<std::uint8_t>(c1.flags && c2.flags), ch(c1.red, c2.red), ch(c1.green, c2.green),
                       ch(c1.blue, c2.blue), aci};
  };
  // The halfway colour goes down first over the whole fill, so a gradient without bands still
  // shows a flat colour.
  emit_styled_polygon(ctx, ds.entity_id, mix(0.5, c2.aci), tris, ds.transform);
  // The outer optional tells whether the bands were computed, the inner one whether there are any.
  // A degenerate extent is thus remembered and not tried again.
  if (!r.gradient_bands) {
    r.gradient_bands = gradient_bands(g, tris);
    std::uint64_t pts = 0;
    if (*r.gradient_bands)
      for (const auto& band : **r.gradient_bands) pts += band.size();
    charge_hatch_budget(r, 2 * pts);
  }
  if (!*r.gradient_bands) return;
  const GradientBands& bands = **r.gradient_bands;
  for (std::size_t k = 0; k < bands.size(); ++k) {
    // t runs from exactly 0 in the first band to exactly 1 in the last. With 64 bands the index
    // colour switches between band 31 (31/63 = 0.49) and band 32 (0.51).
    const double t = static_cast<double>(k) / static_cast<double>(bands.size() - 1);
    emit_styled_polygon(ctx, ds.entity_id, mix(t, t < 0.5 ? c1.aci : c2.aci), bands[k], ds.transform);
  }
}

}  // namespace

bool hatch_is_dense(const std::vector<doc::PatternLine>& lines, double s, double h) {
  if (!(h > 0) || !std::isfinite(h)) return false;
  double coverage = 0;
  for (const auto& l : lines) {
    const double d = std::abs(l.delta.y * s);
    if (d == 0 || !std::isfinite(d)) continue;
    if (l.dashes.empty()) {
      // Continuous lines closer together than half a pixel merge, whatever the other families do.
      if (h > d) return true;
      coverage += h / d;
      continue;
    }
    double p = 0, ink = 0, gap = 0;
    for (double dash : l.dashes) {
      p += std::abs(dash * s);
      // A dash or dot counts as at least `h` of ink, so dots add coverage too.
      if (dash >= 0) ink += std::max(dash * s, h);
      else gap = std::max(gap, std::abs(dash * s));
    }
    // `f` is the inked share of a period, taken as full when the period is under one pixel. Dashes
    // 3, -1 with h = 0.5 give 3 / 4 = 0.75; at spacing 0.25 they add 0.75 * 0.5 / 0.25 = 1.5, not
    // dense alone.
    const double f = ink > 0 && p < 2 * h ? 1.0 : p > 0 ? std::min(ink / p, 1.0) : 0.0;
    if (h > d && ink > 0 && (f >= 1 || h > gap)) return true;
    coverage += f * h / d;
  }
  return std::isfinite(coverage) && coverage >= 2.0;
}

void draw_hatch(RenderContext& ctx, const DrawState& ds, const doc::Entity& entity, const doc::Hatch& h,
                PackedColor color, float width, double tolerance) {
  std::shared_ptr<PreparedHatch> record = obtain_record(ctx, ds, entity, h, flatten_hatch_loops(h.loops, tolerance));
  PreparedHatch& r = *record;
  // Counted before the pieces are made, since the second use is what starts the crossing tables.
  // The count stops at its maximum rather than wrapping to 0.
  if (r.uses < 0xFFFFFFFFu) ++r.uses;
  const RenderOptions& o = *ctx.options;

  std::string layer_name = entity.common.layer;
  if (layer_name == "0" && ds.inherited_layer) layer_name = *ds.inherited_layer;
  const doc::Color layer = layer_color(ds, layer_name).value_or(doc::Color::index(7));

  const double sigma = largest_scale(ds.transform);
  // Half a pixel brought into hatch units through the largest stretch: pixel size 0.1 and sigma 2
  // give 0.025. A collapsed or non-finite transform gives 0, which turns the density test off.
  double half_px = std::isfinite(sigma) && sigma > 1e-12 ? o.pixel_size * 0.5 / sigma : 0.0;
  const double s = std::isfinite(h.scale) && h.scale > 1e-9 ? h.scale : 1.0;
  auto lines = [&]() -> const std::vector<doc::PatternLine>& {
    if (!r.pattern_lines) r.pattern_lines = resolve_hatch_pattern_lines(*ds.drawing, r);
    return *r.pattern_lines;
  };
  // Density needs fills switched on; otherwise a dense pattern would take the fill branch and draw
  // nothing.
  const bool dense = o.fills && half_px > 0 && std::isfinite(half_px) && hatch_is_dense(lines(), s, half_px);
  const bool solid_name = h.pattern.size() == 5 && base::ascii_iequal(h.pattern, "SOLID");
  if (h.solid || solid_name || h.gradient || dense) {
    if (!o.fills) return;
    if (!h.gradient) emit_styled_polygon(ctx, ds.entity_id, color, hatch_fill_triangles(r), ds.transform);
    else emit_gradient(ctx, ds, r, layer);
    // No triangles together with an oversized fill is counted as left out, so it can be told from
    // a hatch that is simply empty.
    if (hatch_fill_triangles(r).empty() && scan_fill_too_large(r.fill_polygons)) ++ctx.list.left_out.large_fills;
    return;
  }
  if (h.background && o.fills)
    emit_styled_polygon(ctx, ds.entity_id, hatch_part_color(ds, *h.background, layer), hatch_fill_triangles(r),
                        ds.transform);
  const std::optional<Rect> window = window_in_hatch(o, ds.transform);
  if (!(half_px >= 0) || !std::isfinite(half_px)) half_px = 0;
  const std::vector<HatchPiece> pieces = hatch_pattern_pieces(*ds.drawing, r, half_px, window, o.stop.get());
  for (const HatchPiece& p : pieces) {
    if (p.size() == 1) emit_point(ctx, ds, color, p[0].x, p[0].y);
    else emit_styled_polyline(ctx, ds, color, width, p);
  }
}

}  // namespace quodra::render
