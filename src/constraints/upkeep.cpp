// Repair of constraints after an edit.
#include "constraints/upkeep.h"

#include <algorithm>
#include <cmath>

#include "constraints/layout.h"
#include "constraints/system.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/entity.h"

namespace quodra::constraints {

namespace {

bool same_shape(const LayoutRecord& a, const LayoutRecord& b) {
  return a.kind == b.kind && a.flag_a == b.flag_a && a.point_count == b.point_count && a.count == b.count;
}

bool differs(const doc::Drawing& now, const doc::Drawing& before, doc::Handle h) {
  const doc::SharedEntity* a = doc::entity_by_handle(now, h);
  const doc::SharedEntity* b = doc::entity_by_handle(before, h);
  if (!a || !*a || !b || !*b) return false;
  return *a != *b && !(**a == **b);
}

}  // namespace

std::vector<doc::GeomRef> moved_points_of_entity(const doc::Drawing& a, const doc::Drawing& b, doc::Handle h) {
  std::uint64_t budget = 1000000;
  const GeometryLayout la = build_layout(a, std::span(&h, 1), budget), lb = build_layout(b, std::span(&h, 1), budget);
  const LayoutRecord* ra = layout_record(la, h);
  const LayoutRecord* rb = layout_record(lb, h);
  if (!ra || !rb || !same_shape(*ra, *rb)) return {};
  double scale = 1.0;
  for (double v : lb.values)
    if (!std::isnan(v)) scale = std::max(scale, std::abs(v));
  const double tol = 1e-8 * scale;
  std::vector<doc::GeomRef> moved;
  const std::vector<doc::GeomRef> points = entity_point_refs(la, h);
  for (const doc::GeomRef& r : points) {
    auto ua = ref_unknowns(la, r), ub = ref_unknowns(lb, r);
    if (!ua || !ub) continue;
    for (std::size_t m = 0; m < std::min(ua->size(), ub->size()); ++m)
      if (!(std::abs(la.values[(*ua)[m]] - lb.values[(*ub)[m]]) <= tol)) {
        moved.push_back(r);
        break;
      }
  }
  if (moved.size() == points.size()) return {};
  return moved;
}

RepairOutcome repair_after_edit(const doc::Drawing& now, const doc::Drawing& before) {
  RepairOutcome out;
  if (now.constraints.empty()) return out;
  doc::Drawing w = now;
  const std::vector<std::uint32_t> removed = remove_orphaned_constraints(w);
  const bool satisfied = constraints_satisfied(w);
  if (satisfied && removed.empty()) return out;
  if (!removed.empty()) out.messages.push_back(std::to_string(removed.size()) + " constraint(s) removed with their objects.");
  if (!satisfied) {
    // The objects the edit touched stay as the user left them: first held exactly
    // (the parts that moved, or the whole object), then, when that cannot be solved,
    // only made heavy so that the rest moves first.
    SolveOptions keep;
    for (const doc::Constraint& c : w.constraints)
      for (const doc::GeomRef& r : c.refs)
        if (std::find(keep.still.begin(), keep.still.end(), r.handle) == keep.still.end() && differs(w, before, r.handle))
          keep.still.push_back(r.handle);
    for (doc::Handle h : keep.still) {
      auto parts = moved_points_of_entity(w, before, h);
      if (parts.empty()) parts.push_back({h, {doc::Sub::Whole{}}});  // moved as a whole, or reshaped
      keep.held.insert(keep.held.end(), parts.begin(), parts.end());
    }
    bool solved = false;
    {
      doc::Drawing attempt = w;
      if (solve_constraints(attempt, keep)) {
        w = std::move(attempt);
        solved = true;
      }
    }
    if (!solved) {
      keep.held.clear();
      doc::Drawing attempt = w;
      if (auto r = solve_constraints(attempt, keep)) w = std::move(attempt);
      else out.messages.push_back("Constraints could not be satisfied: " + r.error().message());
    }
  }
  out.drawing = std::move(w);
  return out;
}

}  // namespace quodra::constraints
