// The snap-point index: one pass over a space, one sort, then two bisections and a
// scan of a narrow band of x per look-up, so that tying the points of many new
// dimensions costs n log n rather than a walk of the space per point.
#include "engine/dimensions/assoc_snap_index.h"

#include <algorithm>
#include <cmath>

#include "doc/drawing_lookup.h"
#include "engine/dimensions/trim_associations.h"
#include "geom/arc_constructions.h"

namespace quodra::engine {

namespace {

// The added 1 keeps the tolerance at 1e-6 or more near the origin, and the larger coordinate
// scales it: at (5, 5) it is 6e-6, at x = 1e6 about 1. A NaN y falls back to |x|; a NaN x gives a
// NaN tolerance, which no comparison passes.
double tolerance_at(double x, double y) {
  const double ay = std::abs(y);
  return (std::max(std::abs(x), std::isnan(ay) ? std::abs(x) : ay) + 1) * 1e-6;
}

// The kind is tested before the place in the list, so a centre that comes first in its object's
// list gets 50, not 0, and loses to any endpoint or vertex at the same spot.
std::uint64_t snap_priority(const doc::DimSnap& snap, std::uint64_t i) {
  if (std::holds_alternative<doc::DimSnap::Mid>(snap.v)) return 100 + i;
  if (std::holds_alternative<doc::DimSnap::Center>(snap.v)) return 50 + i;
  return i == 0 ? 0 : 1;
}

// Sequence numbers are unique within a pass, so two records never tie. The winner therefore does
// not depend on the order of visiting, which is by x in the index and by drawing order in the
// single-point search.
bool better(const SnapPointRecord& a, const SnapPointRecord& b) {
  return a.priority < b.priority || (a.priority == b.priority && a.sequence < b.sequence);
}

// Every snap point of the space in draw order, with its priority and sequence.
template <typename Fn>
void for_each_snap_point(const doc::EntityStore& store, Fn&& fn) {
  std::uint64_t sequence = 0;
  store.for_each([&](const doc::Entity& e) {
    std::uint64_t i = 0;
    for (const AssocSnapPoint& p : entity_assoc_snap_points(e.kind)) {
      // The place is counted before non-finite points are skipped, so a second endpoint keeps
      // priority 1 even when the first was left out.
      const std::uint64_t at = i++;
      // A NaN x would break the ordering that the sort and both bisections rely on.
      if (!std::isfinite(p.at.x) || !std::isfinite(p.at.y)) continue;
      fn(SnapPointRecord{p.at.x, p.at.y, snap_priority(p.snap, at), sequence++, e.handle, p.snap});
    }
  });
}

}  // namespace

SnapPointIndex build_snap_point_index(const doc::Drawing& drawing, std::optional<std::string_view> layout) {
  SnapPointIndex index;
  const doc::EntityStore* store = doc::space_entities(drawing, layout);
  if (!store) return index;
  for_each_snap_point(*store, [&](SnapPointRecord r) { index.records.push_back(std::move(r)); });
  // Only x is sorted on; points with equal x are told apart by `better` during the scan.
  std::stable_sort(index.records.begin(), index.records.end(),
                   [](const SnapPointRecord& a, const SnapPointRecord& b) { return a.x < b.x; });
  return index;
}

// A point within distance t also has its x within t, so the band from x - t to x + t misses no
// candidate. The band says nothing about y, which is why each record in it still gets the full
// distance test.
std::optional<SnapTarget> find_snap_point(const SnapPointIndex& index, double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y) || index.records.empty()) return std::nullopt;
  const double t = tolerance_at(x, y);
  const auto& r = index.records;
  auto lo = std::lower_bound(r.begin(), r.end(), x - t, [](const SnapPointRecord& a, double v) { return a.x < v; });
  auto hi = std::upper_bound(lo, r.end(), x + t, [](double v, const SnapPointRecord& a) { return v < a.x; });
  const SnapPointRecord* best = nullptr;
  for (auto it = lo; it != hi; ++it)
    if (std::hypot(it->x - x, it->y - y) <= t && (!best || better(*it, *best))) best = &*it;
  if (!best) return std::nullopt;
  return SnapTarget{best->handle, best->snap};
}

// Takes one walk with no sort. It must use the same point source, tolerance and ranking as
// find_snap_point, or the two searches would stop agreeing.
std::optional<SnapTarget> snap_target_at_point(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                                               geom::Vec2 point) {
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return std::nullopt;
  const doc::EntityStore* store = doc::space_entities(drawing, layout);
  if (!store) return std::nullopt;
  const double t = tolerance_at(point.x, point.y);
  std::optional<SnapPointRecord> best;
  for_each_snap_point(*store, [&](SnapPointRecord r) {
    if (std::hypot(r.x - point.x, r.y - point.y) <= t && (!best || better(r, *best))) best = std::move(r);
  });
  if (!best) return std::nullopt;
  return SnapTarget{best->handle, best->snap};
}

std::optional<doc::Vec3> dimension_point_by_name(const doc::Dimension& d, std::string_view name) {
  if (name == "defpt") return d.defpt;
  if (name == "p13") return d.p13;
  if (name == "p14") return d.p14;
  if (name == "p15") return d.p15;
  if (name == "p16") return d.p16;
  return std::nullopt;
}

// Radius and diameter dimensions look for a matching circle or arc, the other kinds for a snap
// point under each definition point. A point that lies on nothing gets no association and does not
// stop the others.
std::vector<doc::DimAssoc> dimension_assoc_from_geometry(const doc::Drawing& drawing,
                                                         std::optional<std::string_view> layout,
                                                         const doc::Dimension& dim) {
  std::vector<doc::DimAssoc> out;
  const auto& kind = dim.kind.v;
  const bool diameter = std::holds_alternative<doc::DimKind::Diameter>(kind);
  if (diameter || std::holds_alternative<doc::DimKind::Radius>(kind)) {
    const geom::Vec2 d = dim.defpt.xy(), p = dim.p15.xy();
    // A diameter dimension holds two opposite points of the circle: defpt (45, 50) and p15 (55,
    // 50) give centre (50, 50) and radius 5. In a radius dimension defpt is the centre itself.
    const geom::Vec2 c = diameter ? geom::point_midpoint(d, p) : d;
    const double r = diameter ? geom::length(p - d) / 2 : geom::length(p - d);
    const doc::EntityStore* store = doc::space_entities(drawing, layout);
    if (!store) return out;
    std::optional<doc::Handle> found;
    store->for_each([&](const doc::Entity& e) {
      // The walk cannot be stopped from inside, so later entities are skipped here and the first
      // match in the store's order wins.
      if (found) return;
      std::optional<std::pair<geom::Vec2, double>> circle;
      if (const auto* ci = e.kind.get_if<doc::Circle>()) circle = {ci->center.xy(), ci->radius};
      else if (const auto* a = e.kind.get_if<doc::Arc>()) circle = {a->center.xy(), a->radius};
      // The centre tolerance grows with the candidate's coordinates and the radius tolerance with
      // the measured radius, so a radius of 5 may differ by 6e-6.
      if (circle && geom::length(circle->first - c) <= tolerance_at(circle->first.x, circle->first.y) &&
          std::abs(circle->second - r) <= (std::abs(r) + 1) * 1e-6)
        found = e.handle;
    });
    if (!found) return out;
    using S = doc::DimSnap;
    if (diameter) {
      // The points are tied by their angle about the centre rather than by position, so they can
      // stay on the circle when its radius changes.
      out.push_back({"defpt", *found, S{S::OnCircle{geom::angle_from(c, d)}}});
      out.push_back({"p15", *found, S{S::OnCircle{geom::angle_from(c, p)}}});
    } else {
      out.push_back({"defpt", *found, S{S::Center{}}});
      out.push_back({"p15", *found, S{S::OnCircle{geom::angle_from(d, p)}}});
    }
    return out;
  }
  std::vector<std::string_view> names;
  if (std::holds_alternative<doc::DimKind::Linear>(kind) || std::holds_alternative<doc::DimKind::Aligned>(kind))
    names = {"p13", "p14"};
  else if (std::holds_alternative<doc::DimKind::Angular>(kind)) names = {"p13", "p14", "defpt", "p15"};
  else if (std::holds_alternative<doc::DimKind::Ordinate>(kind)) names = {"p13"};
  else names = {"p13", "p14", "p15"};  // three-point angular and arc length
  // A few points of one dimension: a walk each costs less than sorting the space.
  for (std::string_view name : names) {
    // The dereference relies on every name listed above being one that dimension_point_by_name
    // knows; a name added there needs a branch in that function too.
    const doc::Vec3 at = *dimension_point_by_name(dim, name);
    if (auto target = snap_target_at_point(drawing, layout, at.xy()))
      out.push_back({std::string(name), target->handle, target->snap});
  }
  return out;
}

}  // namespace quodra::engine
