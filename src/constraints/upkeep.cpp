// Repair of constraints after an edit.
#include "constraints/upkeep.h"

#include <algorithm>
#include <cmath>

#include "constraints/apply.h"
#include "constraints/kinds.h"
#include "constraints/layout.h"
#include "constraints/queries.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/entity.h"

namespace quodra::constraints {

namespace {

using geom::Vec2;

bool same_shape(const LayoutRecord& a, const LayoutRecord& b) {
  return a.kind == b.kind && a.flag_a == b.flag_a && a.flag_b == b.flag_b && a.point_count == b.point_count &&
         a.count == b.count;
}

bool differs(const doc::Drawing& now, const doc::Drawing& before, doc::Handle h) {
  const doc::SharedEntity* a = doc::entity_by_handle(now, h);
  const doc::SharedEntity* b = doc::entity_by_handle(before, h);
  if (!a || !*a || !b || !*b) return false;
  return *a != *b && !(**a == **b);
}

// The Fix constraints of `d` that `other` holds unchanged (same id, references, name and
// expression).
std::vector<const doc::Constraint*> standing_fixes(const doc::Drawing& d, const doc::Drawing& other) {
  std::vector<const doc::Constraint*> out;
  for (const doc::Constraint& c : d.constraints)
    if (c.kind == ConstraintKind::Fix &&
        std::find(other.constraints.begin(), other.constraints.end(), c) != other.constraints.end())
      out.push_back(&c);
  return out;
}

struct LayoutPair {
  GeometryLayout a, b;
};

LayoutPair layouts_of(const doc::Drawing& a, const doc::Drawing& b, const std::vector<doc::Handle>& handles) {
  std::uint64_t budget_a = kBuildBudget, budget_b = kBuildBudget;
  return {build_layout(a, handles, budget_a), build_layout(b, handles, budget_b)};
}

// Both records of the entity, when both layouts hold it with the same shape.
std::optional<std::pair<const LayoutRecord*, const LayoutRecord*>> same_entity(const LayoutPair& l, doc::Handle h) {
  const LayoutRecord* ra = layout_record(l.a, h);
  const LayoutRecord* rb = layout_record(l.b, h);
  if (!ra || !rb || !same_shape(*ra, *rb)) return std::nullopt;
  return std::pair{ra, rb};
}

std::optional<Vec2> point_of(const GeometryLayout& l, const std::vector<std::size_t>& u) {
  if (u.size() != 2 || u[0] >= l.values.size() || u[1] >= l.values.size()) return std::nullopt;
  return Vec2{l.values[u[0]], l.values[u[1]]};
}

// Whether the entity of record `w` was carried from `e` as a whole: every point shifted
// by one displacement longer than g, every other unknown (radius, angles, ratio) kept.
bool moved_rigidly(const LayoutPair& l, const LayoutRecord& w, const LayoutRecord& e) {
  const std::span<const double> ev(l.b.values.data() + e.first, e.count);
  const double g = 1e-8 * unknown_scale(ev);
  if (!std::isfinite(g)) return false;
  std::vector<std::size_t> offsets;  // of each point's x, from the entity's first unknown
  for (const doc::GeomRef& r : entity_point_refs(l.b, e.handle))
    if (auto u = ref_unknowns(l.b, r); u && u->size() == 2 && (*u)[0] >= e.first) offsets.push_back((*u)[0] - e.first);
  if (offsets.empty()) return false;
  auto at = [](const GeometryLayout& layout, const LayoutRecord& r, std::size_t k) {
    return r.first + k + 1 < layout.values.size() && k + 1 < r.count
               ? std::optional(Vec2{layout.values[r.first + k], layout.values[r.first + k + 1]})
               : std::nullopt;
  };
  std::optional<Vec2> d0;
  for (std::size_t k : offsets) {
    const auto pw = at(l.a, w, k), pe = at(l.b, e, k);
    if (!pw || !pe) return false;
    const Vec2 d = *pw - *pe;
    if (!d0) {
      if (!(geom::length(d) > g)) return false;
      d0 = d;
    } else if (!(geom::length(d - *d0) <= g)) {
      return false;
    }
  }
  for (std::size_t k = 0; k < e.count; ++k) {
    if (std::any_of(offsets.begin(), offsets.end(), [&](std::size_t o) { return k == o || k == o + 1; })) continue;
    if (k >= w.count || w.first + k >= l.a.values.size()) return false;
    if (!(std::abs(l.a.values[w.first + k] - l.b.values[e.first + k]) <= g)) return false;
  }
  return true;
}

// Whether a value of the point differs between the layouts by more than the tolerance;
// a point that is missing from either has not moved.
bool point_moved(const GeometryLayout& a, const GeometryLayout& b, double tolerance, const doc::GeomRef& r) {
  auto ua = ref_unknowns(a, r), ub = ref_unknowns(b, r);
  if (!ua || !ub) return false;
  for (std::size_t m = 0; m < std::min(ua->size(), ub->size()); ++m)
    if (!(std::abs(a.values[(*ua)[m]] - b.values[(*ub)[m]]) <= tolerance)) return true;
  return false;
}

// The point references of one entity and those of them that moved, when both drawings
// hold the entity with the same shape.
struct PointMoves {
  std::size_t points = 0;
  std::vector<doc::GeomRef> moved;
};

std::optional<PointMoves> point_moves(const doc::Drawing& a, const doc::Drawing& b, doc::Handle h) {
  const LayoutPair l = layouts_of(a, b, {h});
  if (!same_entity(l, h)) return std::nullopt;
  const double tol = 1e-8 * unknown_scale(l.b.values);
  PointMoves out;
  const std::vector<doc::GeomRef> points = entity_point_refs(l.a, h);
  out.points = points.size();
  for (const doc::GeomRef& r : points)
    if (point_moved(l.a, l.b, tol, r)) out.moved.push_back(r);
  return out;
}

}  // namespace

std::vector<doc::GeomRef> moved_points_of_entity(const doc::Drawing& a, const doc::Drawing& b, doc::Handle h) {
  std::optional<PointMoves> m = point_moves(a, b, h);
  if (!m || m->moved.size() == m->points) return {};
  return std::move(m->moved);
}

std::vector<doc::GeomRef> moved_parts(const doc::Drawing& a, const doc::Drawing& b, doc::Handle h) {
  if (!doc::entity_by_handle(a, h) || !doc::entity_by_handle(b, h)) return {};
  if (std::vector<doc::GeomRef> points = moved_points_of_entity(a, b, h); !points.empty()) return points;
  // No single points: the entity moved as a whole, changed shape, or did not move.
  const std::optional<PointMoves> m = point_moves(a, b, h);
  if (!m || !m->moved.empty()) return {{h, {doc::Sub::Whole{}}}};
  return {};
}

std::vector<doc::GeomRef> moved_refs_of_handles(const doc::Drawing& a, const doc::Drawing& b,
                                                const std::vector<doc::Handle>& handles) {
  std::vector<doc::GeomRef> out;
  for (doc::Handle h : handles) {
    std::vector<doc::GeomRef> parts = moved_parts(a, b, h);
    out.insert(out.end(), parts.begin(), parts.end());
  }
  return out;
}

bool take_over_edits(doc::Drawing& working, const doc::Drawing& edited) {
  std::vector<doc::GeomRef> refs;
  for (const doc::Constraint* c : standing_fixes(working, edited)) refs.insert(refs.end(), c->refs.begin(), c->refs.end());
  if (refs.empty()) return false;
  std::vector<doc::Handle> handles;
  for (const doc::GeomRef& r : refs) handles.push_back(r.handle);
  const LayoutPair l = layouts_of(working, edited, handles);
  std::vector<double> x = l.a.values;
  bool changed = false;
  for (const doc::GeomRef& ref : refs) {
    const auto records = same_entity(l, ref.handle);
    if (!records) continue;
    const auto [w, e] = *records;
    const auto uw = ref_unknowns(l.a, ref), ue = ref_unknowns(l.b, ref);
    if (uw && ue) {
      for (std::size_t m = 0; m < std::min(uw->size(), ue->size()); ++m) {
        const std::size_t iw = (*uw)[m], ie = (*ue)[m];
        if (iw >= x.size() || ie >= l.b.values.size() || l.b.values[ie] == x[iw]) continue;
        x[iw] = l.b.values[ie];
        changed = true;
      }
    } else if (moved_rigidly(l, *w, *e)) {
      for (std::size_t k = 0; k < std::min(w->count, e->count); ++k) x[w->first + k] = l.b.values[e->first + k];
      changed = true;
    }
  }
  if (changed) apply_layout_values(l.a, working, x);
  return changed;
}

std::vector<FixedTarget> moved_anchor_points(const doc::Drawing& working, const doc::Drawing& edited) {
  std::vector<const doc::Constraint*> items;
  for (const doc::Constraint* c : standing_fixes(working, edited))
    if (c->refs.size() == 1) items.push_back(c);
  if (items.empty()) return {};
  std::vector<doc::Handle> handles;
  for (const doc::Constraint* c : items) handles.push_back(c->refs[0].handle);
  const LayoutPair l = layouts_of(working, edited, handles);
  const double d = 1e-9 * unknown_scale(l.b.values);
  std::vector<FixedTarget> out;
  for (const doc::Constraint* c : items) {
    const doc::GeomRef& ref = c->refs[0];
    if (!same_entity(l, ref.handle) || ref_unknowns(l.a, ref)) continue;
    const auto pw = ref_point(l.a, l.a.values, ref), pe = ref_point(l.b, l.b.values, ref);
    if (pw && pe && (!std::isfinite(d) || geom::length(*pw - *pe) > d))
      out.push_back({c->id, *pe});
  }
  return out;
}

bool carry_over_previous_values(doc::Drawing& d, const doc::Drawing& previous) { return take_over_edits(d, previous); }

std::vector<PointTarget> moved_points(const doc::Drawing& d, const doc::Drawing& previous) {
  std::vector<doc::Handle> handles;
  for (std::size_t i = 0; i < d.constraints.size() && i < kMaxConstraints; ++i)
    for (const doc::GeomRef& r : d.constraints[i].refs) handles.push_back(r.handle);
  const LayoutPair l = layouts_of(d, previous, handles);
  const double tol = 1e-9 * unknown_scale(l.a.values);
  std::vector<PointTarget> out;
  for (const LayoutRecord& r : l.a.records) {
    if (!same_entity(l, r.handle)) continue;
    for (const doc::GeomRef& p : entity_point_refs(l.a, r.handle)) {
      const auto ua = ref_unknowns(l.a, p), ub = ref_unknowns(l.b, p);
      const auto now = ua ? point_of(l.a, *ua) : std::nullopt, was = ub ? point_of(l.b, *ub) : std::nullopt;
      if (now && was && (!std::isfinite(tol) || geom::length(*now - *was) > tol)) out.push_back({p, *now});
    }
  }
  return out;
}

RepairOutcome repair_after_edit(const doc::Drawing& now, const doc::Drawing& before) {
  RepairOutcome out;
  if (now.constraints.empty()) return out;
  doc::Drawing w = now;
  const std::vector<std::uint32_t> removed = remove_orphaned_constraints(w);
  const bool adjusted = carry_over_previous_values(w, before);
  // What the edit moved stays where it was put; fixed points without unknowns of their
  // own go back where they were fixed.
  SolveOptions request;
  request.points = moved_points(w, before);
  request.targets = moved_anchor_points(w, before);
  bool satisfied = false;
  if (request.points.empty() && request.targets.empty()) {
    satisfied = constraints_satisfied(w);
    if (satisfied && removed.empty() && !adjusted) return out;
  }
  if (!removed.empty()) out.messages.push_back(std::to_string(removed.size()) + " constraint(s) removed with their objects.");
  if (!satisfied) {
    // The objects the edit touched stay as the user left them: first held exactly
    // (the parts that moved, or the whole object), then, when that cannot be solved,
    // only made heavy so that the rest moves first.
    for (const doc::Constraint& c : w.constraints)
      for (const doc::GeomRef& r : c.refs)
        if (std::find(request.still.begin(), request.still.end(), r.handle) == request.still.end() &&
            differs(w, before, r.handle))
          request.still.push_back(r.handle);
    // An object the edit changed without moving it (its colour, say) holds nothing: it
    // is kept in place only by its weight.
    std::vector<doc::GeomRef> held = moved_refs_of_handles(w, before, request.still);
    bool solved = false;
    if (!held.empty()) {
      doc::Drawing attempt = w;
      request.held = std::move(held);
      if (solve_constraints(attempt, request)) {
        w = std::move(attempt);
        solved = true;
      }
      request.held.clear();
    }
    if (!solved) {
      doc::Drawing attempt = w;
      if (auto r = solve_constraints(attempt, request)) w = std::move(attempt);
      else out.messages.push_back("Constraints could not be satisfied: " + fmt_solve_error(r.error()));
    }
  }
  out.drawing = std::move(w);
  return out;
}

}  // namespace quodra::constraints
