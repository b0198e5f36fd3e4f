// Window, crossing, polygon and fence selection: box tests first, then outlines.
#include "engine/pick/area_select.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/detail/numbers.h"
#include "engine/pick/candidates.h"
#include "engine/pick/hit_geometry.h"
#include "engine/pick/text_box_hits.h"
#include "engine/spatial/shown.h"
#include "geom/curve_geometry.h"
#include "render/entity_extents.h"

namespace quodra::engine {

namespace {

using geom::Vec2;
using Quad = std::array<Vec2, 4>;

// A store below kIndexThreshold gets no index, so space_candidates lists all its entities. Callers
// keep the result in a local for the whole loop, because candidates point into the index's boxes.
SharedSpatialIndex area_index(const doc::Drawing& d, const doc::EntityStore& store) {
  return store.count() >= kIndexThreshold ? cached_spatial_index(d, store) : nullptr;
}


bool box_inside(const geom::Extents& in, const geom::Extents& out) { return geom::extents_contains(out, in); }
bool point_in_box(Vec2 p, const geom::Extents& b) {
  return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y;
}

geom::Extents entity_box(const doc::Drawing& d, const Candidate& c) {
  if (c.raw) {
    geom::Extents raw = index_box_extents(*c.raw);
    // A text is judged by its laid-out box, which its envelope holds.
    if (c.entity->kind.is<doc::Text>() || c.entity->kind.is<doc::MText>()) return entity_pick_box(d, *c.entity);
    return raw;
  }
  return entity_pick_box(d, *c.entity);
}

// Where a candidate may draw: a block reference's envelope holds the reach of its texts
// beyond its extents. For "does it meet" tests; "is it inside" keeps the extents.
geom::Extents reach_of(const doc::Drawing& d, const Candidate& c, NearLookup& near) {
  // Other kinds use their plain box. For a block reference the envelope from the index spares
  // computing the reach, which is worked out only when the candidate came without one.
  if (!c.entity->kind.is<doc::Insert>()) return entity_box(d, c);
  if (c.envelope) return index_box_extents(*c.envelope);
  return pick::reach_box(d, *c.entity, entity_box(d, c), near);
}

// Rays and construction lines have no end, so no window can hold them and the extents tests are
// skipped for them. Only crossing and fence tests on their outline can select them.
bool is_infinite(const doc::Entity& e) { return e.kind.is<doc::Ray>() || e.kind.is<doc::XLine>(); }
bool is_text(const doc::Entity& e) { return e.kind.is<doc::Text>() || e.kind.is<doc::MText>(); }

std::vector<Vec2> box_polygon(const geom::Extents& b) {
  return {{b.min.x, b.min.y}, {b.max.x, b.min.y}, {b.max.x, b.max.y}, {b.min.x, b.max.y}};
}

std::optional<Quad> text_quad(const doc::Drawing& d, const doc::Entity& e) { return text_box_corners_at_scale(d, e); }

// Outline test of crossing selection against a box.
bool outline_meets_box(const doc::Drawing& d, const doc::Entity& e, const geom::Extents& box, double tol,
                       const geom::Extents& ebox, NearLookup& near) {
  const std::vector<Vec2> edges = box_polygon(box);
  for (const Chain& c : pick::entity_to_polylines_in(d, e, tol, true, box, near)) {
    if (c.size() == 1 && point_in_box(c[0], box)) return true;
    for (std::size_t i = 0; i + 1 < c.size(); ++i) {
      // An end inside the box settles the hit without the edge tests. Those remain for a segment
      // that passes right through, such as (-1,5) to (11,5) over a box from (0,0) to (10,10),
      // whose ends both lie outside.
      if (point_in_box(c[i], box) || point_in_box(c[i + 1], box)) return true;
      for (std::size_t k = 0; k < 4; ++k)
        if (geom::segments_cross(c[i], c[i + 1], edges[k], edges[(k + 1) % 4])) return true;
    }
  }
  // No outline reached the box, yet it may lie wholly within the entity. A text or block reference
  // counts as hit anywhere in its box; a solid or trace must really cover the window, which the
  // last call checks.
  if (box_inside(box, ebox) && (e.kind.is<doc::Text>() || e.kind.is<doc::MText>() || e.kind.is<doc::Insert>()))
    return true;
  return window_inside_filled_solid(e, box, {edges[0], edges[1], edges[2], edges[3]}, d, ebox);
}

// No value means the question stays open, because the entity is no text or has no laid-out box;
// the caller then goes on with entity_in_window.
std::optional<bool> text_in_window(const doc::Drawing& d, const Candidate& c, const geom::Extents& box, bool crossing) {
  if (!is_text(*c.entity)) return std::nullopt;
  // The envelope holds the laid-out box, so it settles the clear cases without laying the text
  // out: inside the window selects in both modes, apart from it rejects in both.
  if (c.envelope) {
    const geom::Extents env = index_box_extents(*c.envelope);
    if (env.is_empty()) return false;
    if (box_inside(env, box)) return true;
    if (!extents_meet(env, box)) return false;
  }
  // The envelope is upright and can be larger than a turned text. Corners (5,0), (10,5), (5,10)
  // and (0,5) have an envelope from 0 to 10, which meets a window from (0,0) to (1,1), while the
  // text's own box does not touch it.
  auto q = text_quad(d, *c.entity);
  if (!q) return std::nullopt;
  if (crossing) return text_box_touches_rect(*q, box.min, box.max);
  for (Vec2 p : *q)
    if (!point_in_box(p, box)) return false;
  return true;
}

bool entity_in_window(const doc::Drawing& d, const Candidate& c, const geom::Extents& box, bool crossing, double tol,
                      NearLookup& near) {
  const doc::Entity& e = *c.entity;
  const geom::Extents ebox = entity_box(d, c);
  if (is_infinite(e)) return crossing && outline_meets_box(d, e, box, tol, ebox, near);
  if (ebox.is_empty()) return false;
  if (box_inside(ebox, box)) return true;
  // From here only crossing can still succeed, and it must use the reach: a text of a block
  // reference may enter the window although the reference's extents stay outside.
  if (!crossing || !extents_meet(reach_of(d, c, near), box)) return false;
  return outline_meets_box(d, e, box, tol, ebox, near);
}

geom::Extents finite_bounds(const std::vector<Vec2>& pts) {
  geom::Extents b;
  for (Vec2 p : pts) b.add(p);
  return b;
}

// Finds what select_by_polygon does not report for a turned crossing window: an entity that lies
// all around it. The window's upright box must fit in the entity's box; a block reference is then
// taken, a solid or trace only if its fill holds the four turned corners.
bool encloses_window(const doc::Drawing& d, const Candidate& c, const Quad& corners, const geom::Extents& wbox) {
  const doc::Entity& e = *c.entity;
  if (!entity_is_selectable(d, e) || !box_inside(wbox, entity_box(d, c))) return false;
  if (e.kind.is<doc::Insert>()) return true;
  return window_inside_filled_solid(e, wbox, corners, d, entity_box(d, c));
}

}  // namespace

bool window_inside_filled_solid(const doc::Entity& entity, const geom::Extents& window,
                                const std::array<Vec2, 4>& corners, const doc::Drawing& drawing,
                                const std::optional<geom::Extents>& known_extents) {
  if (!entity_is_shown(drawing, entity)) return false;
  const geom::Extents ext = known_extents ? *known_extents : render::entity_extents(drawing, entity);
  // Written as a negated comparison, the test also turns down a window with a NaN bound. The
  // extents are checked before any curve is built.
  if (!(window.min.x <= window.max.x && window.min.y <= window.max.y) || !point_in_box(window.min, ext) ||
      !point_in_box(window.max, ext))
    return false;
  if (!entity.kind.is<doc::Solid>() && !entity.kind.is<doc::Trace>()) return false;
  for (const Curve& cv : entity_curves(drawing, entity)) {
    const auto* outline = std::get_if<PolygonCurve>(&cv);
    if (!outline || outline->points.size() <= 2) continue;
    if (std::ranges::all_of(corners, [&](Vec2 p) { return geom::point_in_polygon(outline->points, p); })) return true;
  }
  return false;
}

std::optional<Selection> select_by_gesture(const SelectionGesture& g, const doc::Drawing& d, SpaceRef space,
                                           double rotation) {
  if (g.points.size() < 2 || g.mode > 5) return std::nullopt;
  const Vec2 a = g.points[0], b = g.points[1];
  switch (g.mode) {
    case 0: case 1: return select_by_window(d, space, a.x, a.y, b.x, b.y, g.mode == 1, rotation);
    case 2: return select_entities_by_fence(d, space, g.points);
    case 3: case 4:
      if (g.points.size() == 2) return std::nullopt;
      return select_by_polygon(d, space, g.points, g.mode == 4);
    default: {
      const double r = std::isfinite(rotation) ? rotation : 0;
      // Mode 5 takes its kind from the drag: right to left on screen is crossing. In a turned view
      // the screen's horizontal is (cos r, -sin r). With r a quarter turn, a drag from (0,0) to
      // (2,3) compares 1 * 3 > 0 * 2 and is crossing, although x grows.
      const bool crossing = r == 0 ? a.x > b.x : std::sin(r) * (b.y - a.y) > std::cos(r) * (b.x - a.x);
      return select_by_window(d, space, a.x, a.y, b.x, b.y, crossing, r);
    }
  }
}

Selection select_by_window(const doc::Drawing& d, SpaceRef space, double x0, double y0, double x1, double y1,
                           bool crossing, double rotation) {
  const double r = std::isfinite(rotation) ? rotation : 0;
  if (r == 0)
    return select_entities_in_box(d, space, {{std::min(x0, x1), std::min(y0, y1)}, {std::max(x0, x1), std::max(y0, y1)}},
                                  crossing);
  const double c = std::cos(r), s = std::sin(r);
  // dd and e are the drag's lengths along the screen axes (c, -s) and (s, c); the two missing
  // corners lie one such step from the first. For a quarter turn (c = 0, s = 1) from (0,0) to
  // (2,3), dd = -3 and e = 2 give the corners (0,3) and (2,0).
  const double dd = (x1 - x0) * c - (y1 - y0) * s, e = (y1 - y0) * c + (x1 - x0) * s;
  const Quad corners{Vec2{x0, y0}, Vec2{x0 + c * dd, y0 - s * dd}, Vec2{x1, y1}, Vec2{x0 + s * e, y0 + c * e}};
  Selection out = select_by_polygon(d, space, {corners.begin(), corners.end()}, crossing);
  if (!crossing) return out;
  const doc::EntityStore* store = doc::space_entities(d, space);
  if (!store) return out;
  const geom::Extents wbox = finite_bounds({corners.begin(), corners.end()});
  SharedSpatialIndex index = area_index(d, *store);
  std::unordered_set<std::uint64_t> have;
  for (doc::Handle h : out) have.insert(h.value);
  // This second pass adds entities that surround the window without an outline crossing it.
  // Unbounded ones are not asked for, and the set of handles keeps an entity the polygon test
  // already took from being added twice.
  for (const Candidate& cand : space_candidates(*store, index.get(), wbox, false, false))
    if (!have.contains(cand.entity->handle.value) && encloses_window(d, cand, corners, wbox)) {
      out.push_back(cand.entity->handle);
      have.insert(cand.entity->handle.value);
    }
  return out;
}

double window_tolerance(const geom::Extents& box) {
  constexpr double kMax = std::numeric_limits<double>::max();
  // The difference of two finite bounds can overflow: -1e308 to 1e308 gives infinity and counts as
  // the largest double. An infinite bound keeps its infinite side.
  auto side = [](double lo, double hi) {
    const double d = hi - lo;
    return std::isinf(d) && std::isfinite(lo) && std::isfinite(hi) ? kMax : d;
  };
  // An inverted x range marks an empty box and yields the smallest tolerance. A 10 by 10 box gives
  // 20 / 2000 = 0.01.
  if (box.max.x < box.min.x) return 1e-9 / 2000;
  const double width = side(box.min.x, box.max.x);
  const double height = box.max.y < box.min.y ? 0.0 : side(box.min.y, box.max.y);
  return std::max(width + height, 1e-9) / 2000;
}

namespace {

Selection boxed_entities(const doc::Drawing& d, SpaceRef space, const geom::Extents& box, bool crossing,
                         bool selectable_only) {
  Selection out;
  const doc::EntityStore* store = doc::space_entities(d, space);
  if (!store) return out;
  SharedSpatialIndex index = area_index(d, *store);
  const double tol = window_tolerance(box);
  NearLookup near;
  for (const Candidate& c : space_candidates(*store, index.get(), box, crossing, false)) {
    if (selectable_only && !entity_is_selectable(d, *c.entity)) continue;
    // Text has its own test; any other entity, and a text which that test leaves open, goes to the
    // extents and outline tests. Candidates come in draw order, so the handles do too.
    std::optional<bool> t = text_in_window(d, c, box, crossing);
    if (t ? *t : entity_in_window(d, c, box, crossing, tol, near)) out.push_back(c.entity->handle);
  }
  return out;
}

}  // namespace

Selection select_entities_in_box(const doc::Drawing& d, SpaceRef space, const geom::Extents& box, bool crossing) {
  return boxed_entities(d, space, box, crossing, true);
}

Selection entities_in_box(const doc::Drawing& d, SpaceRef space, const geom::Extents& box, bool crossing) {
  return boxed_entities(d, space, box, crossing, false);
}

Selection select_entities_by_fence(const doc::Drawing& d, SpaceRef space, const std::vector<Vec2>& pts) {
  Selection out;
  const doc::EntityStore* store = doc::space_entities(d, space);
  if (!store || pts.size() < 2) return out;
  SharedSpatialIndex index = area_index(d, *store);
  geom::Extents box = finite_bounds(pts);
  // The same value as window_tolerance gives for an empty box, 1e-9 / 2000, for a fence whose
  // points yield no box.
  double tol = 5e-13;
  if (!box.is_empty()) {
    tol = window_tolerance(box);
    box.min = {box.min.x - tol, box.min.y - tol}, box.max = {box.max.x + tol, box.max.y + tol};
  }
  const auto fence_crosses = [&](Vec2 a, Vec2 b) {
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
      if (geom::segments_cross(pts[i], pts[i + 1], a, b)) return true;
    return false;
  };
  NearLookup near;
  for (const Candidate& c : space_candidates(*store, index.get(), box, true, false)) {
    const doc::Entity& e = *c.entity;
    if (!entity_is_selectable(d, e)) continue;
    if (is_text(e)) {
      if (c.envelope && !extents_meet(index_box_extents(*c.envelope), box)) continue;
      // A text is hit when a fence segment touches its laid-out box, so its outline is flattened
      // only when there is no such box.
      if (auto q = text_quad(d, e)) {
        bool hit = false;
        for (std::size_t i = 0; i + 1 < pts.size() && !hit; ++i) hit = text_box_touches_segment(*q, {pts[i], pts[i + 1]});
        if (hit) out.push_back(e.handle);
        continue;
      }
    }
    if (!is_infinite(e) && !extents_meet(reach_of(d, c, near), box)) continue;
    bool hit = false;
    // A piece that crosses the fence meets the fence's box.
    for (const Chain& ch : pick::entity_to_polylines_in(d, e, tol, true, box, near)) {
      for (std::size_t i = 0; i + 1 < ch.size() && !hit; ++i) hit = fence_crosses(ch[i], ch[i + 1]);
      if (hit) break;
    }
    if (hit) out.push_back(e.handle);
  }
  return out;
}

Selection select_by_polygon(const doc::Drawing& d, SpaceRef space, const std::vector<Vec2>& pts, bool crossing) {
  Selection out;
  const doc::EntityStore* store = doc::space_entities(d, space);
  if (!store || pts.size() < 3) return out;
  SharedSpatialIndex index = area_index(d, *store);
  const geom::Extents box = finite_bounds(pts);
  const double tol = window_tolerance(box);
  // Index 0 pairs the last point with the first, so the polygon closes itself and callers need not
  // repeat the first point.
  const auto crosses_edge = [&](Vec2 a, Vec2 b) {
    const std::size_t n = pts.size();
    for (std::size_t i = 0; i < n; ++i)
      if (geom::segments_cross(pts[i == 0 ? n - 1 : i - 1], pts[i], a, b)) return true;
    return false;
  };
  NearLookup near;
  for (const Candidate& c : space_candidates(*store, index.get(), box, crossing, false)) {
    const doc::Entity& e = *c.entity;
    if (!entity_is_selectable(d, e) || (!crossing && is_infinite(e))) continue;
    if (is_text(e)) {
      if (c.envelope) {
        const geom::Extents env = index_box_extents(*c.envelope);
        if (!extents_meet(env, box)) continue;
        const auto r = box_polygon(env);
        if (text_box_inside_polygon({r[0], r[1], r[2], r[3]}, pts)) {
          out.push_back(e.handle);
          continue;
        }
      }
      if (auto q = text_quad(d, e)) {
        if (crossing ? text_box_touches_polygon(*q, pts) : text_box_inside_polygon(*q, pts)) out.push_back(e.handle);
        continue;
      }
    }
    if (!is_infinite(e)) {
      // This test only rules out. Lying in the polygon's box is not enough for a window: an entity
      // can sit in the notch of an L-shaped polygon, so its outline is still checked below.
      if (crossing ? !extents_meet(reach_of(d, c, near), box) : !box_inside(entity_box(d, c), box)) continue;
    }
    bool crossed = false, any_in = false, all_in = true, any_vertex = false;
    // Crossing needs only what meets the polygon's box; a window needs every point.
    const std::vector<Chain> chains = crossing ? pick::entity_to_polylines_in(d, e, tol, true, box, near)
                                               : pick::entity_to_polylines(d, e, tol, true);
    for (const Chain& ch : chains) {
      for (std::size_t i = 0; i + 1 < ch.size() && !crossed; ++i) crossed = crosses_edge(ch[i], ch[i + 1]);
      // One crossing settles both modes, selecting for crossing and rejecting for a window, so the
      // vertex flags no longer matter.
      if (crossed) break;
      for (Vec2 p : ch) {
        any_vertex = true;
        const bool in = geom::point_in_polygon(pts, p);
        any_in = any_in || in, all_in = all_in && in;
      }
    }
    // any_vertex guards all_in, which starts out true and would otherwise let a window select an
    // entity that gave no points at all.
    if (crossed ? crossing : (any_vertex && (crossing ? any_in : all_in))) out.push_back(e.handle);
  }
  return out;
}

}  // namespace quodra::engine
