// Constraint rows.
#include "constraints/rows.h"

#include <cmath>
#include <unordered_map>

#include "constraints/queries.h"
#include "constraints/system.h"

namespace quodra::constraints {

namespace {

// Where a reference is drawn: its point, the middle of its segment, the top of its
// circle, or a representative point of the object.
std::optional<geom::Vec2> reference_anchor(const GeometryLayout& l, std::span<const double> v, const doc::GeomRef& r) {
  if (auto p = ref_point(l, v, r)) return p;
  if (auto s = ref_line(l, v, r)) return mid(s->p0, s->p1);
  if (auto c = ref_circle(l, v, r)) return geom::Vec2{c->c.x, c->c.y + c->r};
  return object_anchor_point(l, v, r);
}

ConstraintRow constraint_status_row(const doc::Drawing& d, const doc::Constraint& c, const GroupProblem& system,
                                    const std::unordered_map<std::uint32_t, const ConstraintResidual*>& reports,
                                    double tolerance) {
  ConstraintRow row;
  row.id = c.id;
  row.kind = kind_display_name(c.kind);
  row.dimensional = is_dimensional(c.kind);
  for (const doc::GeomRef& r : c.refs) row.handles.push_back(doc::handle_hex(r.handle));
  for (const doc::GeomRef& r : c.refs)
    if (auto a = reference_anchor(system.layout, system.x, r)) row.anchors.push_back(*a);
  row.name = c.name;
  row.expr = c.expr;
  // What the geometry measures now, which differs from the expression while the
  // constraint is unsatisfied; `satisfied` is what compares the two.
  if (row.dimensional)
    if (auto v = measure_dimension(d, c.kind, c.refs); v && std::isfinite(*v)) row.value = *v;
  auto it = reports.find(row.id);
  row.satisfied = it != reports.end() && it->second->built && it->second->largest <= tolerance;
  return row;
}

}  // namespace

std::vector<ConstraintRow> constraint_rows(const doc::Drawing& d) {
  const ResidualSweep s = constraint_residuals(d);
  std::unordered_map<std::uint32_t, const ConstraintResidual*> reports;
  for (const ConstraintResidual& r : s.reports) reports.emplace(r.id, &r);
  std::vector<ConstraintRow> out;
  for (std::size_t i = 0; i < s.reports.size(); ++i)
    out.push_back(constraint_status_row(d, d.constraints[i], s.system, reports, s.tolerance));
  return out;
}

}  // namespace quodra::constraints
