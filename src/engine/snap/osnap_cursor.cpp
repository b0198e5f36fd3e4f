// Object snap at the cursor through the current space and floating viewports.
#include "engine/snap/osnap_cursor.h"

#include <cmath>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/snap/osnap_modes.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

// Zero, negatives, NaN and infinity fail, so a passing value can be divided by. Its reciprocal may
// still overflow, which is why viewport_model_window tests 1 / scale as well.
bool finite_positive(double v) { return std::isfinite(v) && v > 0; }
bool rect_finite(const geom::Extents& e) {
  return geom::is_finite(e.min) && geom::is_finite(e.max);
}
// Inverse of to_paper: takes the viewport's paper centre to the origin, undoes the scale, then
// adds the view centre. With centre (10, 10), scale 2 and view centre (0, 0), paper (14, 10)
// becomes model (2, 0).
Vec2 to_model(Vec2 p, const ViewportWindow& w) {
  return (p - w.viewport->center.xy()) / w.scale + w.viewport->view_center;
}
Vec2 to_paper(Vec2 p, const ViewportWindow& w) { return (p - w.viewport->view_center) * w.scale + w.viewport->center.xy(); }
bool in_rect(Vec2 p, const geom::Extents& r) { return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y; }

// Lower is better. The 0.15 × aperture bonus matches the one in nearest_snap_candidate, so results
// from different spaces compete under the same preference. Both points must be in the current
// space's coordinates.
double score(const SnapResult& r, Vec2 cursor, double aperture) {
  const double d = geom::length(r.point - cursor);
  return (r.mode == kOsnapEnd || r.mode == kOsnapIntersection) ? d - 0.15 * aperture : d;
}

}  // namespace

// The returned window keeps a pointer to `v`, so it must not outlive the viewport entity.
std::optional<ViewportWindow> viewport_model_window(const doc::Viewport& v, doc::Handle handle) {
  // In DWG and DXF layouts the viewport with id 1 is the sheet's own view, so no model space is
  // seen through it.
  if (v.id == 1) return std::nullopt;
  if (!geom::is_finite(v.center.xy()) || !geom::is_finite(v.view_center)) return std::nullopt;
  if (!finite_positive(v.width) || !finite_positive(v.height) || !finite_positive(v.view_height)) return std::nullopt;
  // A viewport 10 paper units high that shows 50 model units has scale 0.2; if it is 20 wide, its
  // model window is 100 × 50.
  const double scale = v.height / v.view_height;
  if (!finite_positive(scale) || !finite_positive(1 / scale)) return std::nullopt;
  ViewportWindow w;
  w.viewport = &v;
  w.handle = handle;
  w.scale = scale;
  const Vec2 c = v.center.xy(), half{v.width / 2, v.height / 2};
  w.paper_rect = {c - half, c + half};
  w.model_window = {v.view_center - half / scale, v.view_center + half / scale};
  // Finite centres and sizes can still overflow when added or divided, so the finished rectangles
  // are tested again.
  if (!rect_finite(w.paper_rect) || !rect_finite(w.model_window)) return std::nullopt;
  return w;
}

std::vector<ViewportWindow> viewports_under_point(const doc::Drawing& d, SpaceRef space, double x, double y,
                                                  double aperture) {
  std::vector<ViewportWindow> out;
  if (!space) return out;
  const doc::EntityStore* store = doc::space_entities(d, space);
  if (!store) return out;
  // The query is a square about the cursor, so a viewport is found even when the cursor lies just
  // outside its frame. Touching edges count as meeting.
  const geom::Extents q{{x - aperture, y - aperture}, {x + aperture, y + aperture}};
  std::size_t seen = 0;
  for (const doc::SharedChunk& chunk : store->chunks())
    for (const doc::SharedEntity& e : chunk->entities) {
      const auto* vp = e->kind.get_if<doc::Viewport>();
      if (!vp) continue;
      // Counted before the visibility, layer and size tests, so skipped viewports use up the limit
      // too.
      if (++seen > 256) return out;
      if (!e->common.visible) continue;
      if (const doc::Layer* l = doc::layer_by_name(d, e->common.layer); l && l->frozen) continue;
      std::optional<ViewportWindow> w = viewport_model_window(*vp, e->handle);
      if (!w) continue;
      if (w->paper_rect.min.x <= q.max.x && q.min.x <= w->paper_rect.max.x && w->paper_rect.min.y <= q.max.y &&
          q.min.y <= w->paper_rect.max.y)
        out.push_back(*w);
    }
  return out;
}

// Carries a model space snap onto the sheet. One whose paper point falls outside the viewport's
// frame is dropped, since that part of the model is not seen there.
std::optional<SnapResult> snap_result_to_paper(const SnapResult& r, const ViewportWindow& w) {
  const Vec2 p = to_paper(r.point, w);
  if (!geom::is_finite(p) || !in_rect(p, w.paper_rect)) return std::nullopt;
  SnapResult out = r;
  out.where = SnapWhere::ThroughViewport;
  out.model_point = r.point;
  out.point = p;
  out.viewport = w.handle;
  out.scale = w.scale;
  out.z.reset();  // the model's heights are not the sheet's
  // Deferred geometry must move with the point. Line ends map as points; the other kind maps its
  // centre and scales its radius, so radius 5 at scale 0.2 becomes 1. A result that is not finite,
  // or a radius that is not positive, drops the whole snap.
  if (r.deferred) {
    bool ok = true;
    std::visit(
        [&](auto& g) {
          using T = std::decay_t<decltype(g)>;
          if constexpr (std::is_same_v<T, DeferredLine>) {
            g.a = to_paper(g.a, w), g.b = to_paper(g.b, w);
            ok = geom::is_finite(g.a) && geom::is_finite(g.b);
          } else {
            g.center = to_paper(g.center, w), g.radius *= w.scale;
            ok = geom::is_finite(g.center) && finite_positive(g.radius);
          }
        },
        *out.deferred);
    if (!ok) return std::nullopt;
  }
  return out;
}

std::vector<TrackCurve> curves_to_paper(const std::vector<Curve>& curves, const ViewportWindow& w) {
  // The same map as to_paper, multiplied out to p * scale + shift so that it fits an affine
  // matrix. The curves are not trimmed; the paper rectangle goes along as their clip.
  const Vec2 shift = w.viewport->center.xy() - w.viewport->view_center * w.scale;
  const geom::Affine2 t{w.scale, 0, 0, w.scale, shift.x, shift.y};
  std::vector<TrackCurve> out;
  out.reserve(curves.size());
  for (const Curve& c : curves) out.push_back({transform_curve_affine(c, t), w.paper_rect});
  return out;
}

// Searches the current space first, then model space once for each viewport under the cursor, maps
// those hits to paper and keeps the lowest score. `index` must belong to the context's space; the
// model space index is fetched here.
CursorSnap osnap_at_cursor(const doc::Drawing& d, const SnapViewContext& ctx, const CachedSpatialIndex* index, double x,
                           double y, double aperture, std::uint32_t modes, std::optional<Vec2> last, bool deferred) {
  CursorSnap out;
  const Vec2 cursor{x, y};
  if (modes == 0 || (modes & kOsnapSuspended) || !geom::is_finite(cursor) || !finite_positive(aperture)) return out;
  SpaceRef space = ctx.space ? SpaceRef(*ctx.space) : std::nullopt;
  std::optional<SpaceSnap> here = snap_in_space(d, space, index, x, y, aperture, modes, last, deferred,
                                                ctx.excluded_layers, ctx.clip);
  std::optional<SnapResult> best;
  if (here) {
    if (here->result.where != SnapWhere::None) best = here->result;
    // Set even when no point was found, because a present list means that the space gave geometry.
    // The viewport loop adds its curves only when this list exists.
    out.curves.emplace();
    for (Curve& c : here->curves) out.curves->push_back({std::move(c), ctx.clip});
  }
  const std::vector<ViewportWindow> windows = viewports_under_point(d, space, x, y, aperture);
  if (!windows.empty()) {
    SharedSpatialIndex model_index = spatial_index_for_space(d, std::nullopt);
    for (const ViewportWindow& w : windows) {
      const Vec2 mc = to_model(cursor, w);
      std::optional<Vec2> ml;
      if (last) ml = to_model(*last, w);
      // The aperture is a length on paper: at scale 0.2 an aperture of 1 covers 5 model units.
      const double ma = aperture / w.scale;
      if (!finite_positive(ma) || !geom::is_finite(mc) || (ml && !geom::is_finite(*ml))) continue;
      std::optional<SpaceSnap> s = snap_in_space(d, std::nullopt, model_index.get(), mc.x, mc.y, ma, modes, ml, deferred,
                                                 w.viewport->frozen_layers, w.model_window);
      if (!s) continue;
      // Curves are added before the test for a snap point, so a viewport without a snap still
      // contributes its curves.
      if (out.curves) {
        std::vector<TrackCurve> mapped = curves_to_paper(s->curves, w);
        out.curves->insert(out.curves->end(), mapped.begin(), mapped.end());
      }
      if (s->result.where == SnapWhere::None) continue;
      std::optional<SnapResult> mapped = snap_result_to_paper(s->result, w);
      if (!mapped) continue;
      // The comparison is strict, so on equal scores the current space's own snap, or the earlier
      // viewport's, stays.
      if (!best || score(*mapped, cursor, aperture) < score(*best, cursor, aperture)) best = mapped;
    }
  }
  if (best) out.result = *best;
  return out;
}

CursorSnap cursor_osnap(const doc::Drawing& d, const SnapViewContext& ctx, double x, double y, double aperture,
                        std::uint32_t osmode, std::optional<Vec2> last, bool deferred) {
  if (osmode == 0 || (osmode & kOsnapSuspended)) return {};
  const SharedSpatialIndex index = spatial_index_for_space(d, ctx.space ? SpaceRef(*ctx.space) : std::nullopt);
  return osnap_at_cursor(d, ctx, index.get(), x, y, aperture, osmode, last, deferred);
}

// Collects curves only. gather_snap_geometry offers no points for the Nearest mode but still
// records the curves, except those of hatches, which need their own mode bit.
std::vector<TrackCurve> curves_near_cursor(const doc::Drawing& d, const SnapViewContext& ctx, double x, double y,
                                           double aperture) {
  std::vector<TrackCurve> out;
  if (!finite_positive(aperture) || !std::isfinite(x) || !std::isfinite(y)) return out;
  SpaceRef space = ctx.space ? SpaceRef(*ctx.space) : std::nullopt;
  SharedSpatialIndex index = spatial_index_for_space(d, space);
  if (auto g = gather_snap_geometry(d, space, index.get(), x, y, aperture, kOsnapNearest, ctx.excluded_layers))
    for (Curve& c : g->curves) out.push_back({std::move(c), ctx.clip});
  // Viewport curves are added here even when the current space gives no geometry, unlike in
  // osnap_at_cursor.
  for (const ViewportWindow& w : viewports_under_point(d, space, x, y, aperture)) {
    const Vec2 mc = to_model({x, y}, w);
    SharedSpatialIndex mi = spatial_index_for_space(d, std::nullopt);
    if (auto g = gather_snap_geometry(d, std::nullopt, mi.get(), mc.x, mc.y, aperture / w.scale, kOsnapNearest,
                                      w.viewport->frozen_layers)) {
      std::vector<TrackCurve> mapped = curves_to_paper(g->curves, w);
      out.insert(out.end(), mapped.begin(), mapped.end());
    }
  }
  return out;
}

}  // namespace quodra::engine
