// Hatch loop removal, addition, outer/hole flags and linking to boundary objects.
#include "engine/cmd/hatch/hatch_loop_edit.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "doc/drawing_lookup.h"
#include "doc/entity_store.h"
#include "engine/cmd/hatch/hatch_boundary.h"
#include "engine/cmd/hatch/hatch_create.h"
#include "engine/cmd/hatch/hatch_internal.h"
#include "geom/bulge.h"
#include "render/entity_extents.h"

namespace quodra::engine {

namespace {

using geom::Vec2;
using hatch_detail::kMaxFinite;

constexpr double kChordTolerance = 0.001;

double finite_span(double lo, double hi) {
  double d = hi - lo;
  return std::isfinite(d) ? d : kMaxFinite;
}

geom::Extents finite_box(const std::vector<Vec2>& pts) {
  geom::Extents box;
  for (Vec2 p : pts) box.add(p);
  return box;
}

// The outline of a closed bulge list as flattened points (the closing point dropped).
std::vector<Vec2> closed_outline(std::span<const geom::PolyVertex> vertices) {
  std::vector<Vec2> pts =
      geom::polyline_to_points(geom::BulgePolyline{{vertices.begin(), vertices.end()}, true}, kChordTolerance);
  if (pts.size() > 1 && geom::length(pts.back() - pts.front()) <= 1e-9) pts.pop_back();
  return pts;
}

// An outline with the box that gates the point-in-outline test.
struct Outline {
  std::vector<Vec2> points;
  geom::Extents box;
};

bool contains(const Outline& o, Vec2 p) {
  if (o.points.size() <= 2 || o.box.is_empty()) return false;
  if (p.x < o.box.min.x || p.x > o.box.max.x || p.y < o.box.min.y || p.y > o.box.max.y) return false;
  return crossing_rule_inside(o.points, p);
}

// A loop is outer when an even number of the other loops contain its first outline point.
void recompute_outer_flags(std::vector<doc::HatchLoop>& loops) {
  std::vector<Outline> outlines;
  outlines.reserve(loops.size());
  for (const doc::HatchLoop& l : loops) {
    Outline o{hatch_loop_outline(l), {}};
    o.box = finite_box(o.points);
    outlines.push_back(std::move(o));
  }
  for (std::size_t i = 0; i < loops.size(); ++i) {
    if (outlines[i].points.empty()) {
      loops[i].outer = true;
      continue;
    }
    const Vec2 probe = outlines[i].points.front();
    std::size_t count = 0;
    for (std::size_t j = 0; j < loops.size(); ++j)
      if (j != i && contains(outlines[j], probe)) ++count;
    loops[i].outer = count % 2 == 0;
  }
}

// Kinds whose closed outline a loop can follow.
bool may_have_closed_outline(const doc::EntityKind& k) {
  return k.is<doc::Circle>() || k.is<doc::Ellipse>() || k.is<doc::LwPolyline>() || k.is<geom::Spline>();
}

// An object a loop may follow, in search order; its outline is made only once its box
// fits, since flattening every ellipse and spline of a large space would dominate.
struct Candidate {
  std::size_t order = 0;
  const doc::Entity* entity = nullptr;
  geom::Extents box;
};

// The candidates sorted by the left edge of their boxes, so that a loop looks only at
// those whose left edge lies within its tolerance.
struct CandidatePool {
  std::vector<Candidate> by_left;

  void add(const doc::Drawing& drawing, const doc::Entity& e, doc::Handle hatch_handle) {
    if (e.handle == hatch_handle || !may_have_closed_outline(e.kind)) return;
    geom::Extents box = render::entity_extents(drawing, e);
    if (box.is_empty()) return;
    by_left.push_back(Candidate{by_left.size(), &e, box});
  }
  void sort() {
    std::sort(by_left.begin(), by_left.end(), [](const Candidate& a, const Candidate& b) {
      return a.box.min.x < b.box.min.x || (a.box.min.x == b.box.min.x && a.order < b.order);
    });
  }
  // The first object in search order whose box corners lie within t of the loop's and
  // whose closed outline encloses the same region.
  const doc::Entity* find(const doc::HatchLoop& loop, const geom::Extents& box, double t) const {
    auto lo = std::lower_bound(by_left.begin(), by_left.end(), box.min.x - t,
                               [](const Candidate& c, double x) { return c.box.min.x < x; });
    std::vector<const Candidate*> near;
    for (auto it = lo; it != by_left.end() && it->box.min.x <= box.min.x + t; ++it)
      if (geom::length(it->box.min - box.min) <= t && geom::length(it->box.max - box.max) <= t) near.push_back(&*it);
    std::sort(near.begin(), near.end(), [](const Candidate* a, const Candidate* b) { return a->order < b->order; });
    for (const Candidate* c : near) {
      auto outline = closed_loop_of_entity(c->entity->kind);
      if (outline && boundaries_match(loop.vertices, *outline)) return c->entity;
    }
    return nullptr;
  }
};

}  // namespace

std::vector<Vec2> hatch_loop_outline(const doc::HatchLoop& loop) { return closed_outline(loop.vertices); }

bool boundaries_match(std::span<const geom::PolyVertex> a, std::span<const geom::PolyVertex> b,
                      double flattening) {
  const std::vector<Vec2> pa = closed_outline(a), pb = closed_outline(b);
  const geom::Extents ba = finite_box(pa), bb = finite_box(pb);
  if (ba.is_empty() || bb.is_empty()) return false;
  double v = finite_span(ba.min.x, ba.max.x) + finite_span(ba.min.y, ba.max.y) + 1.0;
  if (!std::isfinite(v)) v = kMaxFinite;
  const double t = 1e-4 * v;
  double area_t = v * t;
  if (flattening > 0) {
    double perimeter = 0;
    for (std::size_t i = 0; i < pa.size(); ++i) perimeter += geom::length(pa[(i + 1) % pa.size()] - pa[i]);
    area_t += 2 * perimeter * flattening;
  }
  const double box_t = t + 2 * flattening;
  if (geom::length(ba.min - bb.min) > box_t || geom::length(ba.max - bb.max) > box_t) return false;
  return std::abs(shoelace_area(pa) - shoelace_area(pb)) <= area_t;
}

std::expected<void, CommandError> edit_hatch_loops(doc::Hatch& hatch, std::vector<doc::HatchLoop> added,
                                                   std::span<const std::size_t> removed) {
  if (added.empty() && removed.empty()) return {};
  std::vector<doc::HatchLoop> loops;
  loops.reserve(hatch.loops.size() + added.size());
  for (std::size_t i = 0; i < hatch.loops.size(); ++i)
    if (std::find(removed.begin(), removed.end(), i) == removed.end()) loops.push_back(std::move(hatch.loops[i]));
  for (doc::HatchLoop& l : added) loops.push_back(std::move(l));
  merge_duplicate_loops(loops);
  if (loops.empty())
    return std::unexpected(CommandError::invalid_params("hatchedit", "a hatch needs at least one boundary loop"));
  if (loops.size() > kMaxHatchLoops)
    return std::unexpected(
        CommandError::invalid_params("hatchedit", fmt::format("a hatch may have at most {} loops", kMaxHatchLoops)));
  recompute_outer_flags(loops);
  hatch.loops = std::move(loops);
  return {};
}

std::size_t link_hatch_loops(const doc::Drawing& drawing, doc::Handle hatch_handle, doc::Hatch& hatch,
                             const std::optional<std::vector<doc::Handle>>& candidates, std::size_t& budget) {
  // The objects are gathered once per call: a space may hold millions, and each loop
  // would otherwise measure every one of them again.
  std::optional<CandidatePool> pool;
  auto objects = [&]() -> const CandidatePool& {
    if (pool) return *pool;
    pool.emplace();
    if (candidates) {
      for (doc::Handle h : *candidates)
        if (const doc::SharedEntity* e = doc::entity_by_handle(drawing, h)) pool->add(drawing, **e, hatch_handle);
    } else if (std::optional<doc::Space> space = doc::space_of_entity(drawing, hatch_handle)) {
      std::optional<std::string_view> layout;
      if (const auto* paper = std::get_if<doc::Space::Paper>(&space->v)) layout = paper->layout;
      if (const doc::EntityStore* store = doc::space_entities(drawing, layout))
        store->for_each([&](const doc::Entity& e) { pool->add(drawing, e, hatch_handle); });
    }
    pool->sort();
    return *pool;
  };

  std::size_t unlinked = 0;
  for (doc::HatchLoop& loop : hatch.loops) {
    if (!candidates && !loop.sources.empty()) continue;
    if (budget == 0) {
      ++unlinked;
      continue;
    }
    --budget;
    const geom::Extents box = finite_box(hatch_loop_outline(loop));
    const doc::Entity* found = nullptr;
    if (!box.is_empty()) {
      const double t = (finite_span(box.min.x, box.max.x) + 1.0 + finite_span(box.min.y, box.max.y)) * 1e-4;
      found = objects().find(loop, box, t);
    }
    if (found) {
      loop.sources = {found->handle};
    } else {
      ++unlinked;
    }
  }
  hatch.associative = unlinked == 0;
  return unlinked;
}

}  // namespace quodra::engine
