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
  if (auto e = ref_ellipse(l, v, r)) return e->c + geom::Vec2{-e->q * e->a.y, e->q * e->a.x};
  const LayoutRecord* rec = layout_record(l, r.handle);
  if (rec && rec->kind == LayoutKind::Insert && rec->first + 1 < v.size()) return geom::Vec2{v[rec->first], v[rec->first + 1]};
  if (rec && rec->kind == LayoutKind::Spline) {
    const std::size_t k = rec->first + 2 * (rec->point_count / 2);
    if (k + 1 < v.size()) return geom::Vec2{v[k], v[k + 1]};
  }
  return std::nullopt;
}

}  // namespace

std::vector<ConstraintRow> constraint_rows(const doc::Drawing& d) {
  std::vector<ConstraintIssue> issues;
  const std::size_t n = std::min(d.constraints.size(), kMaxConstraints);
  const std::vector<doc::Constraint> cs(d.constraints.begin(), d.constraints.begin() + static_cast<std::ptrdiff_t>(n));
  auto problems = build_group_problems(d, cs, {}, issues);
  std::unordered_map<std::uint64_t, std::pair<const GroupProblem*, const EquationBlock*>> blocks;
  if (problems)
    for (const GroupProblem& p : *problems)
      for (const EquationBlock& b : p.blocks) blocks.emplace(b.constraint_id, std::pair{&p, &b});
  std::vector<ConstraintRow> out;
  for (const doc::Constraint& c : cs) {
    ConstraintRow row;
    row.id = static_cast<std::uint32_t>(c.id);
    const auto kind = kind_from_text(c.kind);
    row.kind = kind ? std::string(kind_display_name(*kind)) : c.kind;
    row.dimensional = kind && is_dimensional(*kind);
    for (const doc::GeomRef& r : c.refs) row.handles.push_back(doc::handle_hex(r.handle));
    row.name = c.name;
    row.expr = c.expr;
    auto it = blocks.find(c.id);
    if (it != blocks.end()) {
      const GroupProblem& p = *it->second.first;
      const EquationBlock& b = *it->second.second;
      for (const doc::GeomRef& r : c.refs)
        if (auto a = reference_anchor(p.layout, p.x, r)) row.anchors.push_back(*a);
      std::vector<double> res;
      block_residuals(b, p.layout, p.x, res);
      double scale = 1.0;
      for (double v : p.layout.values)
        if (!std::isnan(v)) scale = std::max(scale, std::abs(v));
      row.satisfied = true;
      for (double r : res) row.satisfied = row.satisfied && std::abs(r) <= 1e-8 * scale;
      if (row.dimensional)
        if (const double m = measure_block(b, p.layout, p.x); std::isfinite(m)) row.value = m;
    }
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace quodra::constraints
