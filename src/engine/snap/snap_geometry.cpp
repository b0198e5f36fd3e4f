// Gathering object snap geometry near the cursor, bounded by the spatial query, an
// entity limit and a shared budget for block contents.
#include "engine/snap/snap_geometry.h"

#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/table_layout.h"
#include "engine/detail/numbers.h"
#include "engine/pick/candidates.h"
#include "engine/pick/hit_geometry.h"
#include "engine/snap/curve_eval.h"
#include "engine/snap/osnap_modes.h"
#include "engine/spatial/shown.h"
#include "geom/arc.h"
#include "geom/bulge.h"
#include "geom/curve_geometry.h"
#include "render/dimension_graphics.h"
#include "render/entity_extents.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

// Normalising a whole turn gives about 0, so a vanishing sweep counts as a full circle, as does
// one within 1e-9 of 2π.
bool full_turn(double s) { return s <= 1e-14 || s >= geom::kTau || std::fabs(s - geom::kTau) < 1e-9; }
// Measures q counter-clockwise from the start and accepts it up to the sweep. For an arc from 350°
// sweeping 20°, q = 0° lies 10° along and is on it, while q = 90° lies 100° along and is not. The
// last test catches a q just before the start, whose difference wraps to almost 2π.
bool on_sweep(double q, double start, double s) {
  const double r = geom::normalize_angle(q - start);
  return r <= (s <= 1e-14 ? geom::kTau : s) + 1e-12 || geom::kTau - r < 1e-12;
}

// Filters by mode, so callers may offer points that were not asked for. Distance to the cursor is
// not tested here.
void add(SnapCollector& c, std::uint32_t mode, Vec2 p) {
  if (c.modes & mode) c.geometry.candidates.push_back({mode, p});
}
// `d` is the cursor's distance to the outline, not to `p`. This lets a cursor on a rim reach a
// centre far outside the aperture: for a circle of radius 50 and a cursor 51 from its centre, d is
// 1.
void add_edge(SnapCollector& c, std::uint32_t mode, Vec2 p, double d) {
  if ((c.modes & mode) && d <= c.aperture) c.geometry.edge_candidates.push_back({p, mode, d});
}

// The point a text snaps to for Insertion.
Vec2 text_insertion(const doc::Text& t) {
  // Left baseline, Aligned and Fit text is placed by its insertion point. Other justifications are
  // placed by the alignment point, and fall back to the insertion point when there is none.
  const bool first = (t.halign == doc::TextHAlign::Left && t.valign == doc::TextVAlign::Baseline) ||
                     t.halign == doc::TextHAlign::Aligned || t.halign == doc::TextHAlign::Fit;
  return (!first && t.align_pt) ? t.align_pt->xy() : t.insert.xy();
}

}  // namespace

// Does not look at the active modes, so callers must check for Insertion first.
void attribute_insertion_points(const std::vector<doc::Attrib>& attribs, std::vector<SnapCandidate>& out) {
  for (const doc::Attrib& a : attribs)
    if (!a.invisible) out.push_back({kOsnapInsertion, text_insertion(a.text)});
}

namespace {

// gather_snap_geometry calls this for entities lying directly in the space, not for the contents
// of blocks. Kinds not named here offer nothing.
void insertion_candidates(SnapCollector& c, const doc::Entity& e) {
  e.kind.visit([&](const auto& r) {
    using T = std::decay_t<decltype(r)>;
    if constexpr (std::is_same_v<T, doc::Text>) {
      add(c, kOsnapInsertion, text_insertion(r));
    } else if constexpr (std::is_same_v<T, doc::AttDef>) {
      add(c, kOsnapInsertion, text_insertion(r.text));
    } else if constexpr (std::is_same_v<T, doc::MText> || std::is_same_v<T, doc::Table> ||
                         std::is_same_v<T, doc::Tolerance>) {
      add(c, kOsnapInsertion, r.insert.xy());
    } else if constexpr (std::is_same_v<T, doc::Insert>) {
      add(c, kOsnapInsertion, r.insert.xy());
      if (c.modes & kOsnapInsertion) attribute_insertion_points(r.attribs, c.geometry.candidates);
    } else if constexpr (std::is_same_v<T, doc::MLeader>) {
      if (r.text) add(c, kOsnapInsertion, r.text->insert.xy());
      if (r.block) add(c, kOsnapInsertion, r.block->insert.xy());
    }
  });
}

bool excluded_layer(const doc::Entity& e, const std::vector<std::string>& excluded) {
  for (const std::string& l : excluded)
    if (base::ascii_iequal(l, e.common.layer)) return true;
  return false;
}

// Finds the centroid of the enclosed area in the shape's own coordinates and maps it afterwards,
// which works because an affine map carries centroid to centroid. It is offered both as a plain
// point and by the cursor's distance to the outline.
void geometric_center(SnapCollector& c, const std::vector<Vec2>& pts_in, const geom::Affine2* t) {
  std::vector<Vec2> pts = pts_in;
  // A repeated closing point is dropped so that the count below is of distinct corners; otherwise
  // a line traced out and back would pass as three points.
  if (pts.size() >= 2 && pts.front() == pts.back()) pts.pop_back();
  const std::size_t n = pts.size();
  if (n <= 2) return;
  double a2 = 0, cx = 0, cy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 p = pts[i], q = pts[(i + 1) % n];
    // Twice the signed area of the triangle formed with the origin. For the square (0,0), (2,0),
    // (2,2), (0,2) the sums are a2 = 8 and cx = cy = 24, giving the centre (1, 1). A clockwise
    // outline flips all signs, which cancel in the division.
    const double ci = p.x * q.y - q.x * p.y;
    a2 += ci, cx += (p.x + q.x) * ci, cy += (p.y + q.y) * ci;
  }
  // An outline without area has no centroid, and the division below would fail.
  if (std::fabs(a2) < 1e-12) return;
  Vec2 centre{cx / (3 * a2), cy / (3 * a2)};
  if (t) {
    centre = t->apply(centre);
    // The outline is mapped too, because its distance is measured to a cursor in the space's
    // coordinates.
    for (Vec2& p : pts) p = t->apply(p);
  }
  add(c, kOsnapGeometricCenter, centre);
  double d = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < n; ++i) d = std::min(d, geom::segment_distance(pts[i], pts[(i + 1) % n], c.cursor));
  add_edge(c, kOsnapGeometricCenter, centre, d);
}

// The definition points offered depend on the kind of dimension; kinds not tested for take the
// last branch.
void dimension_nodes(SnapCollector& c, const doc::Dimension& d) {
  if (!(c.modes & kOsnapNode)) return;
  using K = doc::DimKind;
  std::vector<Vec2> pts;
  const auto& v = d.kind.v;
  if (std::holds_alternative<K::Angular>(v)) pts = {d.defpt.xy(), d.p13.xy(), d.p14.xy(), d.p15.xy(), d.p16.xy()};
  else if (std::holds_alternative<K::Angular3P>(v)) pts = {d.defpt.xy(), d.p13.xy(), d.p14.xy(), d.p15.xy()};
  else if (std::holds_alternative<K::Diameter>(v) || std::holds_alternative<K::Radius>(v)) pts = {d.defpt.xy(), d.p15.xy()};
  else if (std::holds_alternative<K::Ordinate>(v)) pts = {d.p13.xy(), d.p14.xy()};
  else pts = {d.defpt.xy(), d.p13.xy(), d.p14.xy()};
  for (Vec2 p : pts) add(c, kOsnapNode, p);
}

// A dimension drawn from its points (no block holds its geometry): the ends of each
// drawn piece, the middle of a straight one, and the lines near the cursor.
void dimension_drawn_lines(SnapCollector& c, const doc::Drawing& d, const doc::Dimension& dim) {
  // Only the polylines are used, so the text geometry is skipped.
  const render::DimGraphics g = render::dimension_graphics(d, dim, nullptr, render::DimTextGeometry::Skipped);
  for (const std::vector<Vec2>& pl : g.polylines) {
    if (pl.empty()) continue;
    add(c, kOsnapEnd, pl.front()), add(c, kOsnapEnd, pl.back());
    // Pieces with more than two points get no midpoint, only their two ends.
    if (pl.size() == 2) add(c, kOsnapMid, geom::point_midpoint(pl[0], pl[1]));
    for (std::size_t i = 0; i + 1 < pl.size(); ++i) {
      const Curve line = geom::Segment{geom::LineGeom{pl[i], pl[i + 1]}};
      if (curve_touches_box(line, c.query, c.aperture)) c.geometry.curves.push_back(line);
    }
  }
}

// A table is taken whole or not at all: 100 rows by 50 columns need 5000 units, and with fewer
// left it offers nothing and leaves the budget untouched for other entities.
void table_snap_geometry(SnapCollector& c, const doc::Table& t) {
  const std::size_t cells = t.row_heights.size() * t.col_widths.size();
  if (c.budget < cells) return;
  c.budget -= cells;
  // Already grown by the aperture, so the test in the loop uses no further margin.
  const geom::Extents near = grown(c.query, c.aperture);
  for (const geom::LineGeom& l : doc::table_grid_lines(t, doc::table_fragments(t))) {
    const Curve curve = geom::Segment{l};
    if (!curve_touches_box(curve, near, 0)) continue;
    add(c, kOsnapEnd, l.start), add(c, kOsnapEnd, l.end);
    add(c, kOsnapMid, (l.start + l.end) / 2);
    c.geometry.curves.push_back(curve);
  }
}

// Marks the candidates added past the given counts as the entity's.
void set_source(SnapCollector& c, const doc::Entity& e, std::size_t points, std::size_t edges) {
  // Plain pointers into the drawing, valid only as long as the entity itself.
  for (std::size_t i = points; i < c.geometry.candidates.size(); ++i) c.geometry.candidates[i].source = &e;
  for (std::size_t i = edges; i < c.geometry.edge_candidates.size(); ++i) c.geometry.edge_candidates[i].source = &e;
}

}  // namespace

// Compares bounding boxes, so it can accept a curve that passes by the rectangle. Callers use it
// to discard distant curves, not to prove contact.
bool curve_touches_box(const Curve& curve, const geom::Extents& rect, double margin) {
  geom::Extents b;
  bool always = false;
  std::visit(
      [&](const auto& g) {
        using T = std::decay_t<decltype(g)>;
        if constexpr (std::is_same_v<T, geom::Segment>) {
          if (const auto* l = std::get_if<geom::LineGeom>(&g)) b.add(l->start), b.add(l->end);
          else b = geom::arc_bounds(std::get<geom::ArcSegment>(g).arc);
        } else if constexpr (std::is_same_v<T, geom::CircleGeom>) {
          const double r = std::fabs(g.radius);
          b.add({g.center.x - r, g.center.y - r}), b.add({g.center.x + r, g.center.y + r});
        } else if constexpr (std::is_same_v<T, geom::EllipseGeom>) {
          b = geom::ellipse_bounds(g);
        } else if constexpr (std::is_same_v<T, geom::Spline>) {
          // The control points stand in for the curve, which stays within their hull when the
          // weights are positive.
          for (Vec2 p : g.control) b.add(p);
        } else if constexpr (std::is_same_v<T, PointCurve>) {
          b.add(g.p);
        } else if constexpr (std::is_same_v<T, InfiniteLine>) {
          // An infinite line has no finite box, so it is accepted without a test.
          always = true;
        } else {
          for (Vec2 p : g.points) b.add(p);
        }
      },
      curve);
  if (always) return true;
  if (rect.is_empty()) return false;
  return extents_meet(grown(b, margin), rect);
}

// Equal parameter steps do not cover equal lengths on an ellipse or spline, so the middle
// parameter is not the middle of the curve. This sums 512 chords, finds the one in which half the
// total is reached and interpolates the parameter inside it.
std::optional<Vec2> curve_midpoint_by_length(const Curve& curve, double t0, double t1) {
  const auto at = [&](double t) -> Vec2 {
    if (const auto* e = std::get_if<geom::EllipseGeom>(&curve)) return ellipse_point_eval(e->center, e->major_axis, e->ratio, t);
    if (const auto* s = std::get_if<geom::Spline>(&curve)) return spline_point_eval(*s, t);
    // Other curve kinds give NaN, which makes the total length NaN and the result no value.
    return {NAN, NAN};
  };
  std::array<double, 513> cum{};
  Vec2 prev = at(t0);
  for (int i = 1; i <= 512; ++i) {
    const Vec2 p = at(t0 + (t1 - t0) * i / 512);
    cum[i] = cum[i - 1] + geom::length(p - prev);
    prev = p;
  }
  const double L = cum[512];
  if (!(L > 0) || !std::isfinite(L)) return std::nullopt;
  for (int k = 0; k < 512; ++k)
    if (cum[k + 1] >= L / 2) {
      const double piece = cum[k + 1] - cum[k];
      // The share of this chord needed to reach the half: with 4 before it, 6 after it and a half
      // length of 5, f is 0.5.
      const double f = piece > 0 ? (L / 2 - cum[k]) / piece : 0;
      const Vec2 p = at(t0 + (k + f) * (t1 - t0) / 512);
      if (!geom::is_finite(p)) return std::nullopt;
      return p;
    }
  return std::nullopt;
}

// Offers the characteristic points of one curve, which must already be in the space's coordinates.
// `kind` is the entity's kind, since the curve alone does not tell where it came from.
void curve_snap_points(SnapCollector& c, doc::KindTag kind, const Curve& curve) {
  std::visit(
      [&](const auto& g) {
        using T = std::decay_t<decltype(g)>;
        if constexpr (std::is_same_v<T, geom::Segment>) {
          if (const auto* l = std::get_if<geom::LineGeom>(&g)) {
            add(c, kOsnapEnd, l->start), add(c, kOsnapEnd, l->end);
            add(c, kOsnapMid, (l->start + l->end) / 2);
            return;
          }
          const auto& as = std::get<geom::ArcSegment>(g);
          const geom::ArcGeom& a = as.arc;
          const auto pt = [&](double ang) { return a.center + Vec2{std::cos(ang), std::sin(ang)} * a.radius; };
          const double s = geom::normalize_angle(a.end_angle - a.start_angle);
          // Ends are offered in the direction of travel. Order matters because
          // nearest_snap_candidate keeps the earlier of two equal scores.
          if (as.ccw) add(c, kOsnapEnd, pt(a.start_angle)), add(c, kOsnapEnd, pt(a.end_angle));
          else add(c, kOsnapEnd, pt(a.end_angle)), add(c, kOsnapEnd, pt(a.start_angle));
          // An arc from 30° to 90° has its middle at 60°. A vanishing sweep means a full circle,
          // so its middle is half a turn from the start.
          add(c, kOsnapMid, pt(a.start_angle + (s <= 1e-14 ? geom::kPi : s / 2)));
          add(c, kOsnapCenter, a.center);
          add_edge(c, kOsnapCenter, a.center, geom::length(geom::arc_closest_point(a, c.cursor) - c.cursor));
          // Only the quadrant points that lie on the arc are offered.
          for (double q : {0.0, geom::kPi / 2, geom::kPi, 3 * geom::kPi / 2})
            if (full_turn(s) || on_sweep(q, a.start_angle, s)) add(c, kOsnapQuadrant, pt(q));
        } else if constexpr (std::is_same_v<T, geom::CircleGeom>) {
          add(c, kOsnapCenter, g.center);
          add_edge(c, kOsnapCenter, g.center, std::fabs(geom::length(c.cursor - g.center) - g.radius));
          for (double q : {0.0, geom::kPi / 2, geom::kPi, 3 * geom::kPi / 2})
            add(c, kOsnapQuadrant, g.center + Vec2{std::cos(q), std::sin(q)} * g.radius);
        } else if constexpr (std::is_same_v<T, geom::EllipseGeom>) {
          const double raw = g.end_param - g.start_param;
          const double s = geom::normalize_angle(raw);
          // The raw span is tested as well because normalising hides whole turns: a span of 3π
          // becomes π and would look like half an ellipse.
          const bool full = full_turn(s) || raw >= geom::kTau;
          const auto pt = [&](double t) { return ellipse_point_eval(g.center, g.major_axis, g.ratio, t); };
          add(c, kOsnapCenter, g.center);
          add_edge(c, kOsnapCenter, g.center,
                   geom::length(geom::ellipse_closest_point(g, c.cursor, geom::length(g.major_axis) * 1e-3) - c.cursor));
          constexpr Vec2 kQuadrants[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
          for (const std::optional<Vec2>& q : ellipse_arc_points_at(kQuadrants, g))
            if (q) add(c, kOsnapQuadrant, *q);
          // A full ellipse has neither ends nor a middle.
          if (!full) {
            add(c, kOsnapEnd, pt(g.start_param)), add(c, kOsnapEnd, pt(g.start_param + s));
            // `add` would filter the mode too, but checking first avoids the 513 curve evaluations
            // when Midpoint is off.
            if (c.modes & kOsnapMid)
              if (auto m = curve_midpoint_by_length(curve, g.start_param, g.start_param + s)) add(c, kOsnapMid, *m);
          }
        } else if constexpr (std::is_same_v<T, geom::Spline>) {
          if (!g.closed) {
            // Evaluating the domain needs a valid spline, so an invalid one uses its outer control
            // points for the ends and gets no midpoint.
            if (geom::spline_is_valid(g)) {
              auto [t0, t1] = geom::spline_domain(g);
              add(c, kOsnapEnd, geom::spline_point_at(g, t0)), add(c, kOsnapEnd, geom::spline_point_at(g, t1));
              if ((c.modes & kOsnapMid) && std::isfinite(t0) && t0 < t1)
                if (auto m = curve_midpoint_by_length(curve, t0, t1)) add(c, kOsnapMid, *m);
            } else {
              add(c, kOsnapEnd, g.control.empty() ? Vec2{} : g.control.front());
              add(c, kOsnapEnd, g.control.empty() ? Vec2{} : g.control.back());
            }
          }
        } else if constexpr (std::is_same_v<T, PointCurve>) {
          // Only point entities offer a Node, even if another kind of entity yields a point curve.
          if (kind == doc::KindTag::Point) add(c, kOsnapNode, g.p);
        } else if constexpr (std::is_same_v<T, InfiniteLine>) {
          // A one-sided line has a single end, its base; a line infinite both ways has none.
          if (g.one_sided) add(c, kOsnapEnd, g.base);
        }
      },
      curve);
  // Recorded whatever the modes and whether or not points were offered; the tracking curves in
  // osnap_cursor.cpp come from this list.
  c.geometry.curves.push_back(curve);
}

// Handles one entity. `t` is null for an entity lying directly in the space; for block contents it
// maps block coordinates into the space.
void entity_snap_geometry(SnapCollector& c, const doc::Drawing& d, const doc::Entity& e, const geom::Affine2* t) {
  // Hatch geometry needs its own mode bit, which lies outside the OSNAP_MODES table.
  if (e.kind.is<doc::Hatch>() && !(c.modes & kOsnapHatch)) return;
  // Taken before anything is added, so that set_source marks just this entity's candidates.
  const std::size_t points = c.geometry.candidates.size(), edges = c.geometry.edge_candidates.size();
  if (const auto* s = e.kind.get_if<doc::Solid>(); s && (c.modes & kOsnapEnd))
    for (const auto& p : s->corners) add(c, kOsnapEnd, t ? t->apply(p.xy()) : p.xy());
  if (const auto* s = e.kind.get_if<doc::Trace>(); s && (c.modes & kOsnapEnd))
    for (const auto& p : s->corners) add(c, kOsnapEnd, t ? t->apply(p.xy()) : p.xy());
  const std::size_t before = c.geometry.curves.size();
  for (const Curve& cv : entity_curves(d, e)) {
    if (!t) {
      curve_snap_points(c, e.kind.tag(), cv);
      continue;
    }
    Curve mapped = transform_curve_affine(cv, *t);
    // The nearness test of gather_snap_geometry covered only the placed block, so each mapped
    // curve is tested here. Curves out of reach give neither points nor a curve.
    if (curve_touches_box(mapped, c.query, c.aperture)) curve_snap_points(c, e.kind.tag(), mapped);
  }
  (void)before;
  // This centre depends on the whole outline, so it cannot come from the loop over single curves.
  // The points stay in the entity's own coordinates, because geometric_center applies `t`.
  if (c.modes & kOsnapGeometricCenter) {
    if (const auto* pl = e.kind.get_if<doc::LwPolyline>(); pl && pl->closed)
      geometric_center(c, geom::polyline_to_points(geom::BulgePolyline{pl->vertices, true}, c.aperture / 10), t);
    if (const auto* sp = e.kind.get_if<doc::Spline>(); sp && sp->closed) geometric_center(c, geom::spline_to_points(*sp, 0.001), t);
  }
  // A block's contents are placed in plan only: their points tell no height.
  if (!t) set_source(c, e, points, edges);
}

// True means that the mapped box misses the search rectangle; false only means that this was not
// shown. Once kBlockCullTests tests are spent it answers false, so later entities are visited and
// charged to the budget.
bool culled_by_box(BlockCull& cull, const geom::Extents& b, const geom::Affine2& t) {
  if (cull.tests >= kBlockCullTests) return false;
  ++cull.tests;
  // One NaN or infinite bound makes the sum non-finite, so a single test covers all four. Such an
  // entity is kept.
  if (b.is_empty() || !std::isfinite(b.min.x + b.min.y + b.max.x + b.max.y)) return false;
  geom::Extents m;
  // All four corners are needed because a rotation can make any of them extreme. Turning a unit
  // square by 45° puts (0,0) and (1,1) on one vertical line, and only the other two corners show
  // its width.
  for (Vec2 p : {b.min, b.max, Vec2{b.min.x, b.max.y}, Vec2{b.max.x, b.min.y}}) m.add(t.apply(p));
  if (m.is_empty()) return false;
  // Allows for rounding in the mapping, in proportion to the coordinates and the size, so that a
  // box just touching the rectangle is not lost. The tiny constant keeps the slack above zero.
  const double slack = (std::fabs(m.min.x) + std::fabs(m.min.y) + std::fabs(m.max.x) + std::fabs(m.max.y)) * 1e-12 +
                       (geom::bbox_width(m) + geom::bbox_height(m)) * 1e-9 + 1e-300;
  return !cull.rect.is_empty() && !extents_meet(grown(m, slack), cull.rect);
}

namespace {

// Closed shapes offer their geometric centre, which may lie far from their outline.
bool keeps_far_centre(const doc::Entity& e) {
  if (const auto* pl = e.kind.get_if<doc::LwPolyline>()) return pl->closed;
  if (const auto* sp = e.kind.get_if<doc::Spline>()) return sp->closed;
  return false;
}

}  // namespace

// Visits the entities of each placement of a block and follows nested inserts, composing their
// transforms. `budget` is shared by reference through the whole recursion and pays for placements
// and entities alike, so a huge array stops early and keeps what it has found.
void walk_block_entities(const doc::Drawing& d, const doc::Insert& ins, const geom::Affine2& parent, int depth,
                         std::size_t& budget, BlockCull* cull, const std::vector<std::string>& excluded,
                         const BlockEntityVisitor& visit) {
  // The depth limit also ends the walk through a block that contains itself, directly or through
  // others.
  if (depth >= kSnapBlockDepth) return;
  doc::SharedBlock block = doc::block_by_name(d, ins.block);
  if (!block || block->entities.empty()) return;
  for (const geom::Affine2& inst : insert_transforms(d, ins, budget)) {
    if (budget == 0) return;
    --budget;
    const geom::Affine2 t = geom::affine2_compose(parent, inst);
    bool stop = false;
    block->entities.for_each([&](const doc::Entity& inner) {
      if (stop) return;
      // The flag makes the remaining calls of this visitor return at once, and then ends the loop
      // over placements.
      if (budget == 0) return void(stop = true);
      // Runs before the entity is charged, so culled entities cost no budget and more remains for
      // those near the cursor. Rays and construction lines are unbounded, nested inserts are
      // culled by their own contents, and closed shapes stay when their centre is wanted.
      if (cull && !inner.kind.is<doc::Insert>() && !inner.kind.is<doc::Ray>() && !inner.kind.is<doc::XLine>() &&
          !(cull->geometric_center && keeps_far_centre(inner)) && culled_by_box(*cull, render::entity_extents(d, inner), t))
        return;
      --budget;
      // Attribute definitions are templates; a placed insert shows its own attributes instead.
      if (!inner.common.visible || inner.kind.is<doc::AttDef>()) return;
      // Contents on layer "0" take on the layer of the insert that places them, so their own layer
      // is not tested. That insert was tested by gather_snap_geometry or by an outer level of this
      // walk.
      if (inner.common.layer != "0" && (!entity_is_shown(d, inner) || excluded_layer(inner, excluded))) return;
      if (const auto* nested = inner.kind.get_if<doc::Insert>()) {
        walk_block_entities(d, *nested, t, depth + 1, budget, cull, excluded, visit);
        return;
      }
      visit(inner, t);
    });
    if (stop) return;
  }
}

void block_snap_geometry(SnapCollector& c, const doc::Drawing& d, const doc::Insert& ins, const geom::Affine2& parent,
                         int depth, const std::vector<std::string>& excluded) {
  // The budget and the cull state belong to the collector, so the blocks met in one pass draw on
  // the same limits.
  walk_block_entities(d, ins, parent, depth, c.budget, c.cull ? &*c.cull : nullptr, excluded,
                      [&](const doc::Entity& e, const geom::Affine2& t) { entity_snap_geometry(c, d, e, &t); });
}

// Takes the entities found near the cursor, drops hidden, excluded and distant ones, and collects
// points and curves from the rest, including block, dimension and table contents. No value means
// that the space has no entity store; finding nothing nearby still gives a value with empty lists.
std::optional<SnapGeometry> gather_snap_geometry(const doc::Drawing& d, SpaceRef space, const CachedSpatialIndex* index,
                                                 double x, double y, double aperture, std::uint32_t modes,
                                                 const std::vector<std::string>& excluded) {
  const doc::EntityStore* store = doc::space_entities(d, space);
  if (!store) return std::nullopt;
  SnapCollector c;
  c.aperture = aperture;
  c.cursor = {x, y};
  c.modes = modes;
  c.query = (std::isnan(x) || std::isnan(y)) ? geom::Extents{{x, y}, {x, y}}
                                             : geom::Extents{{x - aperture, y - aperture}, {x + aperture, y + aperture}};
  // Grown a second time: aperture 1 about the origin gives a query of ±1 and a search of ±2. This
  // matches the margin of the later curve tests, so the search does not drop what they would
  // accept.
  const geom::Extents search = grown(c.query, aperture);
  // Culling needs a finite rectangle. Without one, block contents are walked until the budget
  // ends.
  if (std::isfinite(search.min.x + search.min.y + search.max.x + search.max.y))
    c.cull = BlockCull{search, (modes & kOsnapGeometricCenter) != 0};
  std::size_t count = 0;
  for (const Candidate& cand : space_candidates(*store, index, search, true, false)) {
    const doc::Entity& e = *cand.entity;
    if (!entity_is_shown(d, e) || excluded_layer(e, excluded)) continue;
    if (!e.kind.is<doc::Ray>() && !e.kind.is<doc::XLine>()) {
      // A box delivered with the candidate is used when present, which saves computing the
      // extents.
      geom::Extents b = cand.raw ? geom::Extents{{cand.raw->min_x, cand.raw->min_y}, {cand.raw->max_x, cand.raw->max_y}}
                                 : render::entity_extents(d, e);
      if (!extents_meet(grown(b, aperture), c.query)) continue;
    }
    // Only entities that passed the tests above count toward the limit; later ones are left out.
    if (++count > kSnapEntityLimit) break;
    if (modes & kOsnapInsertion) {
      // These candidates are marked here because entity_snap_geometry marks only what it adds
      // itself.
      const std::size_t points = c.geometry.candidates.size();
      insertion_candidates(c, e);
      set_source(c, e, points, c.geometry.edge_candidates.size());
    }
    entity_snap_geometry(c, d, e, nullptr);
    if (const auto* ins = e.kind.get_if<doc::Insert>()) {
      block_snap_geometry(c, d, *ins, geom::Affine2::identity(), 0, excluded);
    } else if (const auto* dim = e.kind.get_if<doc::Dimension>()) {
      if (doc::SharedBlock block = dim->block ? doc::block_by_name(d, *dim->block) : nullptr) {
        doc::Insert at;
        at.block = *dim->block;
        // Placing the block at its own base point cancels the base offset, so the contents keep
        // their stored coordinates: a base of (3, 4) inserted at (3, 4) moves nothing.
        at.insert = block->base_point;
        block_snap_geometry(c, d, at, geom::Affine2::identity(), 0, excluded);
      } else {
        // Also reached when a block is named but not found.
        dimension_drawn_lines(c, d, *dim);
      }
      // Added in both cases, because the definition points belong to the dimension and not to its
      // drawn lines.
      dimension_nodes(c, *dim);
    } else if (const auto* table = e.kind.get_if<doc::Table>()) {
      table_snap_geometry(c, *table);
    }
  }
  // A member of a local is not moved implicitly, so without std::move the lists would be copied.
  return std::move(c.geometry);
}

}  // namespace quodra::engine
