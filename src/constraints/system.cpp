// Group problems, their solve, conflict and redundancy analysis, and the operations
// that add constraints and change parameters.
#include "constraints/system.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <map>
#include <numeric>

#include "base/utf8.h"
#include "constraints/apply.h"
#include "constraints/entity_kinds.h"
#include "constraints/lm.h"
#include "constraints/queries.h"
#include "constraints/status.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/entity.h"

namespace quodra::constraints {

namespace {

// Turns the constraints of a drawing into systems of equations over object coordinates, solves
// them and writes accepted results back. Constraints that share an object, directly or through
// others, form one group; a group's layout maps its objects onto the vector x, its blocks yield
// residual rows, and its weights steer which unknowns move. Building must come first, as weights,
// tolerance and dependencies are set once the blocks and their extra unknowns exist. Adding a
// constraint or setting a parameter works on a copy of the drawing that replaces the caller's
// after the last check, so a refusal changes nothing. Conflicts are named by solving again without
// single blocks, redundancy by comparing Jacobian ranks.
constexpr std::size_t kMaxUnknowns = 5000;

// The unknowns a reference's geometry depends on: a polyline's part only its own
// vertices (an end also the neighbouring vertex, for its direction), everything else
// the whole record.
std::vector<std::size_t> ref_touched_unknowns(const GeometryLayout& l, const doc::GeomRef& ref) {
  // The list may be too long but not too short: a needless unknown costs two evaluations and
  // yields zero, while a missing one would drop a real derivative from group_jacobian.
  const LayoutRecord* r = layout_record(l, ref.handle);
  if (!r) return {};
  std::vector<std::size_t> all(r->count);
  std::iota(all.begin(), all.end(), r->first);
  if (r->kind != LayoutKind::LwPolyline) return all;
  const std::size_t f = r->first, n = r->point_count;
  // Vertex v sits at f + 2v and f + 2v + 1, so with f = 10 vertex 3 has the unknowns 16 and 17.
  auto verts = [&](std::initializer_list<std::size_t> vs) {
    std::vector<std::size_t> out;
    for (std::size_t v : vs) out.insert(out.end(), {f + 2 * v, f + 2 * v + 1});
    return out;
  };
  if (std::holds_alternative<doc::Sub::Start>(ref.sub.v)) return n >= 2 ? verts({0, 1}) : all;
  if (std::holds_alternative<doc::Sub::End>(ref.sub.v)) return n >= 2 ? verts({n - 2, n - 1}) : all;
  // A vertex index beyond the polyline falls back to the whole record.
  if (const auto* v = std::get_if<doc::Sub::Vertex>(&ref.sub.v)) return v->index < n ? verts({v->index}) : all;
  if (std::get_if<doc::Sub::Segment>(&ref.sub.v)) return ref_unknowns(l, ref).value_or(std::vector<std::size_t>{});
  return all;
}

// The two unknowns of a point target, when its reference has them in this layout.
std::optional<std::vector<std::size_t>> point_target_unknowns(const GeometryLayout& l, const PointTarget& t,
                                                              std::size_t size) {
  auto u = ref_unknowns(l, t.ref);
  // Both indices are checked here, so callers may write through them without a test of their own.
  if (!u || u->size() != 2 || (*u)[0] >= size || (*u)[1] >= size || !geom::is_finite(t.at)) return std::nullopt;
  return u;
}

}  // namespace

// References to the same object list its unknowns repeatedly. They must be unique, because
// group_jacobian appends one entry per listed unknown and a repeat would give a row two entries
// for one column.
std::vector<std::size_t> block_dependencies(const GeometryLayout& l, const EquationBlock& b) {
  std::vector<std::size_t> deps;
  for (const doc::GeomRef& r : b.refs) {
    auto t = ref_touched_unknowns(l, r);
    deps.insert(deps.end(), t.begin(), t.end());
  }
  for (std::size_t k = 0; k < b.extra_start.size(); ++k) deps.push_back(b.extra_index + k);
  std::sort(deps.begin(), deps.end());
  deps.erase(std::unique(deps.begin(), deps.end()), deps.end());
  return deps;
}

// Appends to out without clearing it, in block order. Comparing an index with an empty left_out is
// always unequal, so nullopt keeps each block.
void group_residuals(const GroupProblem& p, std::optional<std::size_t> left_out, std::span<const double> x,
                     std::vector<double>& out) {
  for (std::size_t i = 0; i < p.blocks.size(); ++i)
    if (i != left_out) block_residuals(p.blocks[i], p.layout, x, out);
}

// Central differences of each block over the free unknowns its rows depend on.
SparseRows group_jacobian(const GroupProblem& p, const std::vector<std::size_t>& blocks,
                          const std::vector<std::size_t>& free, std::span<const double> x0) {
  // Columns are positions in free, not indices into x, and free must be ascending for the binary
  // search. Rows follow the order of the blocks argument, which has to match the residual order
  // during a solve.
  SparseRows rows;
  std::vector<double> x(x0.begin(), x0.end()), rp, rm;
  for (std::size_t bi : blocks) {
    const EquationBlock& b = p.blocks[bi];
    const std::size_t base = rows.size();
    rows.resize(base + b.rows);
    for (std::size_t j : p.block_deps[bi]) {
      if (j >= x.size()) continue;
      auto it = std::lower_bound(free.begin(), free.end(), j);
      // A held unknown has no column, so its derivative is left out altogether.
      if (it == free.end() || *it != j) continue;
      const std::size_t c = static_cast<std::size_t>(it - free.begin());
      // The step grows with the value but has a floor: 2500 gives h = 2.5e-4, and 0.3 gives 1e-7.
      const double keep = x[j], h = std::max(std::abs(keep), 1.0) * 1e-7;
      rp.clear();
      rm.clear();
      x[j] = keep + h;
      block_residuals(b, p.layout, x, rp);
      x[j] = keep - h;
      block_residuals(b, p.layout, x, rm);
      // Restored from the saved value, since keep + h - h need not give keep exactly, and the next
      // unknown must be varied from the same point.
      x[j] = keep;
      for (std::size_t i = 0; i < b.rows; ++i) {
        const double g = (rp[i] - rm[i]) / (2 * h);
        // A derivative that is not finite is treated like zero and leaves no entry.
        if (std::isfinite(g) && g != 0.0) rows[base + i].emplace_back(c, g);
      }
    }
  }
  return rows;
}

namespace {

// Keeps the ascending order of group_residuals, so Jacobian rows and residuals of a solve line up.
std::vector<std::size_t> all_blocks_but(const GroupProblem& p, std::optional<std::size_t> left_out) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < p.blocks.size(); ++i)
    if (i != left_out) out.push_back(i);
  return out;
}

// Row-major, as matrix_rank expects. Each column index must be below cols.
std::vector<double> dense_of(const SparseRows& rows, std::size_t cols) {
  std::vector<double> out(rows.size() * cols, 0.0);
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (const auto& [c, v] : rows[i]) out[i * cols + c] = v;
  return out;
}

}  // namespace

// A larger weight makes an unknown more reluctant to move. Runs after the last extra unknown has
// been appended, as it sizes the weights from x.
void set_weights_and_tolerance(GroupProblem& p, const SolveOptions& o) {
  p.weights.assign(p.x.size(), 1.0);
  auto listed = [](const std::vector<doc::Handle>& hs, doc::Handle h) {
    return std::find(hs.begin(), hs.end(), h) != hs.end();
  };
  std::size_t entity_end = 0;
  for (const LayoutRecord& r : p.layout.records) {
    // An object listed as both still and movable counts as still.
    const double base = listed(o.still, r.handle) ? 10000.0 : listed(o.movable, r.handle) ? 0.01 : 1.0;
    const std::size_t f = r.first;
    for (std::size_t i = f; i < f + r.count && i < p.x.size(); ++i) p.weights[i] = base;
    entity_end = std::max<std::size_t>(entity_end, f + r.count);
    auto scale = [&](std::size_t i, double factor) {
      if (i < p.weights.size()) p.weights[i] *= factor;
    };
    if (r.kind == LayoutKind::Insert) {
      // The third unknown of an insert weighs more the farther its points lie from the origin of
      // their coordinates: a point (30, 40) gives 900 + 1600 = 2500. Without points the factor is
      // 1.
      double lever = 1.0;
      if (auto it = p.layout.insert_points.find(r.handle); it != p.layout.insert_points.end())
        for (geom::Vec2 q : it->second) lever = std::max(lever, q.x * q.x + q.y * q.y);
      scale(f + 2, lever);
    } else if (r.kind == LayoutKind::Ellipse) {
      auto sq = [&](std::size_t i) { return i < p.x.size() ? std::max(p.x[i] * p.x[i], 1e-6) : 1.0; };
      // The axis ratio, and with flag_a the two unknowns after it, is weighted by the squared
      // length of the axis vector, so it compares with coordinates in drawing units. The floor of
      // 1e-6 keeps the weight above zero.
      const double m = std::max(sq(f + 2) + sq(f + 3), 1e-6);
      scale(f + 4, m);
      if (r.flag_a) scale(f + 5, m), scale(f + 6, m);
    } else if (r.kind == LayoutKind::Arc) {
      // The two unknowns behind the radius are scaled by its square, for instance by 400 at radius
      // 20, since the same change shifts points farther on a larger arc.
      const double m = f + 2 < p.x.size() ? std::max(p.x[f + 2] * p.x[f + 2], 1e-6) : 1.0;
      scale(f + 3, m);
      scale(f + 4, m);
    }
  }
  // Extra unknowns lie behind the records and belong to no object, so they are given little weight
  // and follow the geometry easily.
  for (std::size_t i = entity_end; i < p.x.size(); ++i) p.weights[i] = 0.001;
  // Comes after the record loop so that a targeted point ends at the high weight whatever its
  // object was given.
  for (const PointTarget& t : o.points)
    if (auto u = point_target_unknowns(p.layout, t, p.x.size()))
      for (std::size_t i : *u) p.weights[i] = 10000.0;
  // Held unknowns are taken out of the solve by free_unknowns; a weight would merely discourage
  // their movement.
  p.held.clear();
  for (const doc::GeomRef& ref : o.held)
    if (auto u = ref_unknowns(p.layout, ref)) p.held.insert(p.held.end(), u->begin(), u->end());
  // The scale is at least 1, so small drawings get 1e-9, while a largest coordinate of 5,000,000
  // gives 0.005.
  p.tolerance = 1e-9 * unknown_scale(p.x);
}

// One block compiled against the group's current unknowns; its extra unknowns are
// appended behind them and fitted on their own first.
std::expected<EquationBlock, std::string> constraint_block(const doc::Constraint& c, ConstraintKind kind,
                                                           GroupProblem& p, double value) {
  // Has a side effect on success: p.x may grow, and the returned block then points at the new tail
  // by extra_index.
  auto b = constraint_equations(c, kind, p.layout, p.x, value);
  if (!b || b->extra_start.empty()) return b;
  if (p.x.size() + b->extra_start.size() > kMaxUnknowns) return std::unexpected(std::string("constraint system too large"));
  // The index is taken before the insertion, when the size of x is exactly where the first extra
  // unknown will go.
  b->extra_index = p.x.size();
  p.x.insert(p.x.end(), b->extra_start.begin(), b->extra_start.end());
  std::vector<std::size_t> extra(b->extra_start.size());
  std::iota(extra.begin(), extra.end(), b->extra_index);
  const EquationBlock block = *b;
  const GeometryLayout& layout = p.layout;
  ResidualFn residuals = [&block, &layout](std::span<const double> x, std::vector<double>& out) {
    block_residuals(block, layout, x, out);
  };
  const std::vector<double> ones(p.x.size(), 1.0);
  // Just the extra unknowns are free here, so the objects stay put while the parameters settle on
  // them. The result serves as a start and is used without asking whether the fit converged.
  LmResult fit = lm_solve(residuals, difference_jacobian_rows(residuals, extra), p.x, extra, ones, 1e-14, 60);
  p.x = std::move(fit.x);
  return b;
}

std::expected<std::optional<GroupProblem>, SolveError> build_group_problem(const doc::Drawing& d, ParamEnv& env,
                                                                           const std::vector<const doc::Constraint*>& cs,
                                                                           const SolveOptions& o,
                                                                           std::vector<ConstraintIssue>& issues,
                                                                           std::uint64_t& budget) {
  // An expression that cannot be evaluated aborts the build, while a constraint whose equations
  // cannot be formed becomes an issue and the rest go on. An empty optional means that no block
  // was left.
  GroupProblem p;
  std::vector<doc::Handle> handles;
  for (const doc::Constraint* c : cs)
    for (const doc::GeomRef& r : c->refs) handles.push_back(r.handle);
  p.layout = build_layout(d, handles, budget);
  p.x = p.layout.values;
  // Targets are written before any block is compiled, so equations and contact parameters start
  // from the moved points. layout.values keeps the old coordinates, which collapsed_object later
  // compares with.
  for (const PointTarget& t : o.points)
    if (auto u = point_target_unknowns(p.layout, t, p.x.size())) {
      p.x[(*u)[0]] = t.at.x;
      p.x[(*u)[1]] = t.at.y;
    }
  for (const doc::Constraint* c : cs) {
    const ConstraintKind kind = c->kind;
    const std::uint32_t id = c->id;
    double value = 0.0;
    if (is_dimensional(kind)) {
      auto v = dimension_value(env, *c);
      if (!v) return std::unexpected(v.error());
      value = *v;
    }
    auto b = constraint_block(*c, kind, p, value);
    if (!b) {
      issues.push_back({id, b.error()});
      continue;
    }
    // A target given for this constraint replaces the point the block was built with; the first
    // match by id wins.
    if (b->form == EquationForm::FixedPoint)
      for (const FixedTarget& t : o.targets)
        if (t.id == id) {
          b->fix_x = t.point.x;
          b->fix_y = t.point.y;
          break;
        }
    p.blocks.push_back(std::move(*b));
  }
  if (p.blocks.empty()) return std::optional<GroupProblem>{};
  // block_deps runs parallel to blocks: entry i belongs to block i, and both must be changed
  // together.
  for (const EquationBlock& b : p.blocks) p.block_deps.push_back(block_dependencies(p.layout, b));
  set_weights_and_tolerance(p, o);
  return std::optional<GroupProblem>(std::move(p));
}

namespace {

// Finds the representative of a set, then points the walked entries straight at it. In the chain 3
// to 2 to 0, entry 3 is redirected to 0, which shortens later walks. The step limits bound both
// loops.
std::size_t find_root(std::vector<std::size_t>& parent, std::size_t i) {
  std::size_t r = i;
  for (int steps = 0; parent[r] != r && steps < 100000; ++steps) r = parent[r];
  for (int steps = 0; parent[i] != r && steps < 100000; ++steps) {
    const std::size_t next = parent[i];
    parent[i] = r;
    i = next;
  }
  return r;
}

// The ratio of each ellipse must lie above 0 and not exceed 1 beyond rounding. The negated test
// also rejects NaN.
bool ellipses_normal(const GroupProblem& p, const std::vector<double>& x) {
  for (const LayoutRecord& r : p.layout.records)
    if (r.kind == LayoutKind::Ellipse) {
      if (r.first + 4 >= x.size()) return false;
      const double q = x[r.first + 4];
      if (!(q > 0 && q <= 1.000000001)) return false;
    }
  return true;
}

// Parameters and constraints share one set of names, because parameter_environment files both
// under the same keys.
bool name_in_use(const doc::Drawing& d, std::string_view name) {
  for (const doc::Parameter& p : d.parametric.parameters)
    if (p.name == name) return true;
  for (const doc::Constraint& c : d.constraints)
    if (c.name == name) return true;
  return false;
}

}  // namespace

// The largest magnitude, but at least 1: (-250, 40) gives 250 and an empty span gives 1. NaN
// entries are passed over.
double unknown_scale(std::span<const double> x) {
  double m = 1.0;
  for (double v : x)
    if (!std::isnan(v)) m = std::max(m, std::abs(v));
  return m;
}

// Counts on from the highest id and does not fill gaps: ids 1 and 4 lead to 5, and a drawing
// without constraints starts at 1.
std::uint32_t next_constraint_id(const doc::Drawing& d) {
  std::uint32_t top = 0;
  for (const doc::Constraint& c : d.constraints) top = std::max(top, c.id);
  return top == UINT32_MAX ? top : top + 1;
}

namespace {

// Constraints beyond the limit are left out of solving and checking; the drawing keeps them.
std::vector<doc::Constraint> first_constraints(const doc::Drawing& d) {
  const std::size_t n = std::min(d.constraints.size(), kMaxConstraints);
  return {d.constraints.begin(), d.constraints.begin() + static_cast<std::ptrdiff_t>(n)};
}

}  // namespace

// Ids 3 and 7 give "#3, #7". An empty list still reads as a phrase, which the redundancy message
// needs when partners were not asked for.
std::string format_id_list(const std::vector<std::uint32_t>& ids) {
  if (ids.empty()) return "existing constraints";
  std::string out;
  for (std::uint32_t id : ids) out += (out.empty() ? "#" : ", #") + std::to_string(id);
  return out;
}

// Each kind reads its own fields: key for a parameter, id for a constraint, ids for a conflict or
// redundancy. Whoever builds a SolveError has to fill the ones its kind prints.
std::string fmt_solve_error(const SolveError& e) {
  using Kind = SolveError::Kind;
  switch (e.kind) {
    case Kind::Parameter: return fmt::format("parameter `{}`: {}", e.key, e.text);
    case Kind::Constraint: return fmt::format("constraint {}: {}", e.id, e.text);
    case Kind::Conflict: return "constraints conflict: " + format_id_list(e.ids);
    case Kind::Redundant:
      return "constraint would over-constrain the geometry (redundant with " + format_id_list(e.ids) + ")";
    case Kind::TooLarge: return "constraint system too large to solve";
    case Kind::Message: return e.text;
  }
  return e.text;
}

std::size_t matrix_rank(const std::vector<double>& m, std::size_t rows, std::size_t cols) {
  // The rank is taken on the normalised matrix with a relative threshold, so that the
  // verdict does not depend on the drawing's units: equation rows of geometry measured
  // in millions of units have entries near 1e-6 and were counted as dependent.
  return numeric_rank(m, rows, cols);
}

// Named dimensions are entered after the parameters, so a dimension wins if both carry the same
// name. Unnamed ones are absent and are evaluated from their own expression.
ParamEnv parameter_environment(const doc::Drawing& d) {
  ParamEnv env;
  for (const doc::Parameter& p : d.parametric.parameters) env.definitions[p.name] = p.expr;
  for (const doc::Constraint& c : d.constraints) {
    if (is_dimensional(c.kind) && !c.name.empty()) env.definitions[c.name] = c.expr;
  }
  return env;
}

// A named dimension is looked up as a parameter and an unnamed one evaluated directly. Errors
// identify the latter by id, such as "#12".
std::expected<double, SolveError> dimension_value(ParamEnv& env, const doc::Constraint& c) {
  const std::string key = c.name.empty() ? "#" + std::to_string(c.id) : c.name;
  auto v = !c.name.empty() && env.definitions.contains(c.name) ? parameter_value(env, c.name)
                                                                : evaluate_expression(env, c.expr);
  if (!v) return std::unexpected(SolveError{SolveError::Kind::Parameter, key, 0, {}, v.error().message()});
  return *v;
}

std::expected<std::vector<GroupProblem>, SolveError> build_group_problems(const doc::Drawing& d,
                                                                          const std::vector<doc::Constraint>& cs,
                                                                          const SolveOptions& options,
                                                                          std::vector<ConstraintIssue>& issues) {
  // Joins constraints through shared handles. With constraint 0 on A and B, 1 on C and 2 on B and
  // C, the last one links 0 to 1 and all three form one group. The error of one group fails the
  // whole call.
  ParamEnv env = parameter_environment(d);
  std::vector<std::size_t> parent(cs.size());
  std::iota(parent.begin(), parent.end(), 0);
  std::unordered_map<doc::Handle, std::size_t> first_user;
  for (std::size_t g = 0; g < cs.size(); ++g)
    for (const doc::GeomRef& r : cs[g].refs) {
      // The first constraint to name an object stands for it; a later one is merged with that
      // constraint's set.
      auto [it, fresh] = first_user.emplace(r.handle, g);
      if (fresh) continue;
      const std::size_t a = find_root(parent, g), b = find_root(parent, it->second);
      if (a != b) parent[a] = b;
    }
  // An ordered map and pushes in index order make the sequence of groups and members the same on
  // each run.
  std::map<std::size_t, std::vector<const doc::Constraint*>> groups;
  for (std::size_t g = 0; g < cs.size(); ++g) groups[find_root(parent, g)].push_back(&cs[g]);
  std::vector<GroupProblem> out;
  // Shared by all groups, so the limit on layout work applies to the drawing as a whole.
  std::uint64_t budget = kBuildBudget;
  for (const auto& [root, members] : groups) {
    auto p = build_group_problem(d, env, members, options, issues, budget);
    if (!p) return std::unexpected(p.error());
    if (*p) out.push_back(std::move(**p));
  }
  return out;
}

// Indices come out ascending, which the binary searches in group_jacobian and add_constraint rely
// on.
std::vector<std::size_t> free_unknowns(const GroupProblem& p, std::optional<std::size_t> left_out) {
  std::vector<char> fixed(p.x.size(), 0);
  for (std::size_t i : p.held)
    if (i < fixed.size()) fixed[i] = 1;
  for (std::size_t bi = 0; bi < p.blocks.size(); ++bi) {
    // A FixedObject block acts by removing unknowns. Leaving it out therefore gives them back to
    // the solve, which lets conflicting_constraints and add_constraint see the group without it.
    if (bi == left_out || p.blocks[bi].form != EquationForm::FixedObject) continue;
    for (const doc::GeomRef& r : p.blocks[bi].refs)
      if (auto u = ref_unknowns(p.layout, r))
        for (std::size_t i : *u)
          if (i < fixed.size()) fixed[i] = 1;
  }
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < p.x.size(); ++i)
    if (!fixed[i]) out.push_back(i);
  return out;
}

// Leaves p untouched. An error means the group was too large to try; a solve that missed the
// tolerance returns normally with converged false and the last x, from which conflicts are named.
std::expected<GroupSolution, SolveError> solve_group(const GroupProblem& p, std::optional<std::size_t> left_out) {
  std::size_t rows = 0;
  for (std::size_t i = 0; i < p.blocks.size(); ++i)
    if (i != left_out) rows += p.blocks[i].rows;
  if (rows > kMaxRows) return std::unexpected(SolveError{SolveError::Kind::TooLarge});
  const std::vector<std::size_t> free = free_unknowns(p, left_out);
  // The estimate is free unknowns times rows squared, so doubling the rows costs four times as
  // much. Doubles keep the product from overflowing.
  if (static_cast<double>(free.size()) * static_cast<double>(rows) * static_cast<double>(rows) > kMaxDenseWork)
    return std::unexpected(SolveError{SolveError::Kind::TooLarge});
  const std::vector<std::size_t> blocks = all_blocks_but(p, left_out);
  ResidualFn residuals = [&](std::span<const double> x, std::vector<double>& out) {
    group_residuals(p, left_out, x, out);
  };
  JacobianFn jacobian = [&](std::span<const double> x, std::size_t) { return group_jacobian(p, blocks, free, x); };
  // The iteration aims well below the tolerance: the tolerance grows with the
  // coordinates while the rows of angles (parallel, perpendicular, tangent) have no
  // units, so at survey coordinates two lines 0.2° apart would already count as
  // parallel and nothing would move. One more step of a converging solve costs
  // little; the result is judged by the tolerance itself.
  LmResult r = lm_solve(residuals, jacobian, p.x, free, p.weights, p.tolerance * 1e-4, 200);
  // Convergence is judged from residuals evaluated afresh at the returned x.
  std::vector<double> final_rows;
  group_residuals(p, left_out, r.x, final_rows);
  GroupSolution s{max_abs_residual(final_rows) <= p.tolerance, std::move(r.x), r.work};
  // Repair is needed just when a converged result left an ellipse with a ratio outside its range.
  if (!s.converged || ellipses_normal(p, s.x)) return s;
  auto repaired = normalize_ellipse_values(p.layout, s.x);
  if (!repaired) {
    s.converged = false;
    return s;
  }
  // Contact parameters on an ellipse whose axes were swapped name the same point on it
  // only once they are moved with the axes.
  for (const EquationBlock& b : p.blocks) {
    if (b.form != EquationForm::CurvesAtParameters) continue;
    for (std::size_t k = 0; k < b.extra_start.size() && k < b.refs.size(); ++k) {
      const std::size_t i = b.extra_index + k;
      // Reads the unrepaired values in s.x and writes to the repaired copy, so this must happen
      // before s.x is replaced below.
      if (i < s.x.size() && i < repaired->size())
        (*repaired)[i] = ellipse_param_in_entity(p.layout, s.x, b.refs[k].handle, s.x[i]);
    }
  }
  // The repair changed the numbers, so the equations must be met again before the result counts as
  // converged.
  std::vector<double> res;
  group_residuals(p, left_out, *repaired, res);
  s.converged = max_abs_residual(res) <= p.tolerance;
  s.x = std::move(*repaired);
  return s;
}

// Solves once per block with that block left out. If two dimensions demand 5 and 7 for the same
// distance, the group converges without either, so both are listed.
std::vector<std::uint32_t> conflicting_constraints(const GroupProblem& p, const std::vector<double>& x) {
  std::vector<std::uint32_t> ids;
  if (p.blocks.size() <= 48) {
    for (std::size_t i = 0; i < p.blocks.size(); ++i) {
      auto s = solve_group(p, i);
      if (s && s->converged) ids.push_back(p.blocks[i].constraint_id);
    }
    // In a small group where no single removal helps, control falls through to the residuals, as
    // it does for groups above 48 blocks.
    if (!ids.empty() || p.blocks.empty()) return ids;
  }
  for (const EquationBlock& b : p.blocks) {
    std::vector<double> rows;
    block_residuals(b, p.layout, x, rows);
    // Lists what the failed solve left clearly unmet; ten times the tolerance keeps rows that
    // narrowly miss it off the list.
    if (max_abs_residual(rows) > 10 * p.tolerance) ids.push_back(b.constraint_id);
  }
  return ids;
}

std::optional<std::vector<std::uint32_t>> redundancy(const GroupProblem& p, const std::vector<double>& x,
                                                     std::uint32_t id, bool name_partners) {
  // nullopt means independent, while a returned list, even an empty one, means redundant. x should
  // be a solved state, as the ranks are taken from the Jacobian there.
  std::optional<std::size_t> tested;
  for (std::size_t i = 0; i < p.blocks.size() && !tested; ++i)
    if (p.blocks[i].constraint_id == id) tested = i;
  // A block without rows cannot raise the rank; add_constraint tests a FixedObject separately.
  if (!tested || p.blocks[*tested].rows == 0) return std::nullopt;
  const std::vector<std::size_t> free = free_unknowns(p, std::nullopt);
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < p.blocks.size(); ++i)
    if (p.blocks[i].constraint_id != id) order.push_back(i);
  // The tested block goes last, so that dropping the final entry gives the others.
  order.push_back(*tested);
  const std::size_t f = p.blocks[*tested].rows, cols = free.size();
  // The rank of the rows of the listed blocks.
  auto rank_of = [&](const std::vector<std::size_t>& blocks) {
    const SparseRows rows = group_jacobian(p, blocks, free, x);
    return matrix_rank(dense_of(rows, cols), rows.size(), cols);
  };
  std::vector<std::size_t> others(order.begin(), order.end() - 1);
  // An independent block raises the rank by its full row count. With the others at rank 5 and f =
  // 2 it must reach 7; a rank of 6 means one of its equations already followed.
  if (rank_of(order) >= rank_of(others) + f) return std::nullopt;
  std::vector<std::uint32_t> partners;
  if (!name_partners) return partners;
  if (order.size() > 1 && order.size() < 50) {
    // Block j is a partner when the tested block becomes fully independent without it. This takes
    // two ranks per block, hence the size limit.
    for (std::size_t j : others) {
      if (p.blocks[j].rows == 0) continue;
      std::vector<std::size_t> a, b;
      for (std::size_t k : others)
        if (k != j) a.push_back(k);
      b = a;
      b.push_back(*tested);
      if (rank_of(b) == rank_of(a) + f) partners.push_back(p.blocks[j].constraint_id);
    }
  }
  // For a large group, or when no single block explains the dependence, the constraints sharing an
  // object with the tested one are named instead.
  if (partners.empty()) {
    for (std::size_t j : others) {
      bool shares = false;
      for (const doc::GeomRef& r : p.blocks[j].refs)
        for (const doc::GeomRef& t : p.blocks[*tested].refs) shares = shares || r.handle == t.handle;
      if (shares) partners.push_back(p.blocks[j].constraint_id);
    }
  }
  return partners;
}

// All groups are solved before the first is written back, so an error leaves d as it was.
// Constraints that could not be built do not fail the call; they are returned in issues.
std::expected<SolveResult, SolveError> solve_constraints(doc::Drawing& d, const SolveOptions& options) {
  SolveResult result;
  auto problems = build_group_problems(d, first_constraints(d), options, result.issues);
  if (!problems) return std::unexpected(problems.error());
  std::vector<std::vector<double>> solutions;
  for (const GroupProblem& p : *problems) {
    auto s = solve_group(p, std::nullopt);
    if (!s) return std::unexpected(s.error());
    if (!s->converged)
      return std::unexpected(SolveError{SolveError::Kind::Conflict, {}, 0, conflicting_constraints(p, s->x), {}});
    solutions.push_back(std::move(s->x));
  }
  for (std::size_t i = 0; i < problems->size(); ++i) {
    auto changed = apply_layout_values((*problems)[i].layout, d, solutions[i]);
    result.changed.insert(result.changed.end(), changed.begin(), changed.end());
  }
  return result;
}

namespace {

// The problem over a constraint's own objects alone, as a check of that one constraint needs.
GroupProblem problem_of_own_objects(const doc::Drawing& d, const doc::Constraint& c) {
  // Weights, tolerance and blocks are not set up, so this is enough for constraint_block and
  // residuals but not for solve_group.
  std::vector<doc::Handle> handles;
  for (const doc::GeomRef& r : c.refs) handles.push_back(r.handle);
  std::uint64_t budget = kBuildBudget;
  GroupProblem p;
  p.layout = build_layout(d, handles, budget);
  p.x = p.layout.values;
  return p;
}

// An object the solution shrinks to nothing: a line, a polyline segment or an ellipse
// axis that had a length and has none left, a circle or an arc that had a radius. Such
// a solution meets the equations only by losing the object (a Horizontal and a Vertical
// on one line hold on a point alone).
std::optional<doc::Handle> collapsed_object(const GeometryLayout& layout, const std::vector<double>& x) {
  const std::vector<double>& was = layout.values;
  // Judged against the former size: a line of length 100 is lost at 1e-4 or below. What had no
  // size before cannot be lost, and NaN counts as lost.
  auto lost = [](double before, double after) { return before > 1e-9 && !(std::abs(after) > 1e-6 * before); };
  auto distance = [](const std::vector<double>& v, std::size_t a, std::size_t b) {
    return std::hypot(v[b] - v[a], v[b + 1] - v[a + 1]);
  };
  for (const LayoutRecord& r : layout.records) {
    const std::size_t f = r.first;
    if (f + r.count > x.size() || f + r.count > was.size()) continue;
    bool gone = false;
    switch (r.kind) {
      case LayoutKind::Line: gone = lost(distance(was, f, f + 2), distance(x, f, f + 2)); break;
      case LayoutKind::Circle:
      case LayoutKind::Arc: gone = r.count > 2 && lost(std::abs(was[f + 2]), x[f + 2]); break;
      case LayoutKind::Ellipse:
        gone = r.count > 3 && lost(std::hypot(was[f + 2], was[f + 3]), std::hypot(x[f + 2], x[f + 3]));
        break;
      case LayoutKind::LwPolyline:
        // Checks each pair of neighbouring vertices and stops at the first segment that vanished;
        // the second bound keeps the far vertex inside the record.
        for (std::size_t i = 0; i + 1 < r.point_count && 2 * i + 3 < r.count && !gone; ++i)
          gone = lost(distance(was, f + 2 * i, f + 2 * i + 2), distance(x, f + 2 * i, f + 2 * i + 2));
        break;
      default: break;
    }
    if (gone) return r.handle;
  }
  return std::nullopt;
}

// Two lines exactly parallel for a Perpendicular, or exactly at right angles for a
// Parallel (or a Smooth of two lines), sit where the angle row has no slope: no small
// move turns either line, so the solve can only give up. It is tried once more from a
// start where the line that may move most readily has been given a quarter turn, which
// meets the new constraint exactly and leaves the rest of the group to the solve as
// always. The line turns about the one end that something else holds or names (a Fix,
// a Coincident, the other line sharing it), else about its middle.
// A small turn would not do: from so near the flat spot the solve stretches the line
// to thousands of times its length.
std::optional<GroupSolution> solve_from_quarter_turn(const GroupProblem& p, std::size_t block) {
  const EquationBlock& b = p.blocks[block];
  const bool perpendicular = b.kind == ConstraintKind::Perpendicular;
  if (b.form != EquationForm::TwoLines || b.refs.size() != 2 ||
      (!perpendicular && b.kind != ConstraintKind::Parallel && b.kind != ConstraintKind::Smooth))
    return std::nullopt;
  // A line that cannot be read from x has length 0 and so fails the length checks.
  auto length_in = [&](const std::vector<double>& x, std::size_t r) {
    auto l = ref_line(p.layout, x, b.refs[r]);
    return l ? geom::length(l->p1 - l->p0) : 0.0;
  };
  auto l0 = ref_line(p.layout, p.x, b.refs[0]), l1 = ref_line(p.layout, p.x, b.refs[1]);
  if (!l0 || !l1 || !(length_in(p.x, 0) > p.tolerance) || !(length_in(p.x, 1) > p.tolerance)) return std::nullopt;
  const geom::Vec2 u0 = unit_soft(l0->p1 - l0->p0), u1 = unit_soft(l1->p1 - l1->p0);
  // The row's slope per radian of turn: the sine of the angle for a Perpendicular, its
  // cosine for a Parallel or a Smooth.
  const double slope = perpendicular ? geom::cross(u0, u1) : geom::dot(u0, u1);
  // Far from the flat spot a failed solve has other causes, and turning would not help. The
  // negated form also turns away NaN.
  if (!(std::abs(slope) <= 1e-6)) return std::nullopt;

  // Unknowns that may not move, and those that other constraints (or the other line)
  // name as a point of their own.
  std::vector<char> is_free(p.x.size(), 0), named(p.x.size(), 0);
  // These two sets decide where a line may pivot: is_free says what can move at all, named what
  // another reference holds on to.
  for (std::size_t i : free_unknowns(p, std::nullopt)) is_free[i] = 1;
  auto name_unknowns = [&](const doc::GeomRef& r) {
    if (auto u = ref_unknowns(p.layout, r))
      for (std::size_t i : *u)
        if (i < named.size()) named[i] = 1;
  };
  for (std::size_t bi = 0; bi < p.blocks.size(); ++bi)
    if (bi != block)
      for (const doc::GeomRef& r : p.blocks[bi].refs) name_unknowns(r);
  struct Turn {
    std::size_t ref = 0;
    std::vector<std::size_t> ends;  // x0, y0, x1, y1 of the line in the unknowns
    geom::Vec2 pivot;
    double weight = 0.0;            // the heaviest unknown the turn moves
  };
  std::vector<Turn> turns;
  // The second reference is entered first, and the stable sort below keeps it ahead when the
  // weights are equal.
  for (std::size_t r : {std::size_t{1}, std::size_t{0}}) {
    auto u = ref_unknowns(p.layout, b.refs[r]);
    const LineRef& l = r == 0 ? *l0 : *l1;
    if (!u || u->size() != 4 || std::any_of(u->begin(), u->end(), [&](std::size_t i) { return i >= p.x.size(); }))
      continue;
    const std::vector<std::size_t>& e = *u;
    // The turn writes end coordinates straight into the unknowns, so these must be the line's ends
    // themselves. A line whose ends are computed from other unknowns is passed over.
    if (p.x[e[0]] != l.p0.x || p.x[e[1]] != l.p0.y || p.x[e[2]] != l.p1.x || p.x[e[3]] != l.p1.y) continue;
    // The other line's points count as named for this candidate alone, so the set is restored
    // before the next one.
    const std::vector<char> saved = named;
    name_unknowns(b.refs[1 - r]);
    const bool free0 = is_free[e[0]] && is_free[e[1]], free1 = is_free[e[2]] && is_free[e[3]];
    const bool tied0 = !free0 || named[e[0]] || named[e[1]], tied1 = !free1 || named[e[2]] || named[e[3]];
    named = saved;
    if (!free0 && !free1) continue;
    // An end that may not move is the pivot whatever else holds the other.
    const int pivot = !free0 ? 0 : !free1 ? 1 : tied0 == tied1 ? -1 : tied0 ? 0 : 1;
    Turn t{r, e, pivot < 0 ? mid(l.p0, l.p1) : pivot == 0 ? l.p0 : l.p1, 0.0};
    // k / 2 is 0 for the first end and 1 for the second, so the pivot's own coordinates do not
    // count. A turn about the middle counts all four.
    for (std::size_t k = 0; k < 4; ++k)
      if (e[k] < p.weights.size() && pivot != static_cast<int>(k / 2)) t.weight = std::max(t.weight, p.weights[e[k]]);
    turns.push_back(std::move(t));
  }
  // The line that moves more readily first; the second pick on a tie.
  std::stable_sort(turns.begin(), turns.end(), [](const Turn& x, const Turn& y) { return x.weight < y.weight; });

  // Only a turn counts: a result in which either line changed its length (or shrank to
  // nothing, where any angle would hold) is no answer, and the other line is tried.
  const double length0 = length_in(p.x, 0), length1 = length_in(p.x, 1);
  for (const Turn& t : turns) {
    const std::vector<std::size_t>& e = t.ends;
    // A Parallel turns the line onto the other's direction rather than against it.
    const geom::Vec2 other = t.ref == 0 ? u1 : u0, own = t.ref == 0 ? u0 : u1;
    // With the other line along (1, 0) and this one along (0, 1) the cross product is 1, and the
    // clockwise turn takes (0, 1) to (1, 0), the other's direction.
    const bool clockwise = !perpendicular && geom::cross(other, own) > 0;
    auto turn = [&](geom::Vec2 q) {
      const geom::Vec2 v = q - t.pivot;
      return t.pivot + (clockwise ? geom::Vec2{v.y, -v.x} : geom::Vec2{-v.y, v.x});
    };
    // A fresh copy for each try, so a failed turn leaves neither p nor the next candidate altered.
    GroupProblem turned = p;
    const geom::Vec2 a = turn({p.x[e[0]], p.x[e[1]]}), c = turn({p.x[e[2]], p.x[e[3]]});
    turned.x[e[0]] = a.x, turned.x[e[1]] = a.y, turned.x[e[2]] = c.x, turned.x[e[3]] = c.y;
    auto s = solve_group(turned, std::nullopt);
    if (s && s->converged && std::abs(length_in(s->x, 0) - length0) <= p.tolerance &&
        std::abs(length_in(s->x, 1) - length1) <= p.tolerance)
      return std::move(*s);
  }
  return std::nullopt;
}

}  // namespace

// Returns the reason for refusal, or nullopt when the constraint can be built on its objects. The
// drawing's other constraints play no part, and a dimension's expression is not evaluated.
std::optional<std::string> validate_constraint(const doc::Drawing& d, const doc::Constraint& c) {
  for (const doc::GeomRef& r : c.refs) {
    const doc::SharedEntity* e = doc::entity_by_handle(d, r.handle);
    if (!e || !*e) return "no such object " + doc::handle_hex(r.handle);
    if (!is_constrainable((*e)->kind.tag())) return entity_type_name((*e)->kind.tag()) + " objects cannot be constrained";
  }
  GroupProblem p = problem_of_own_objects(d, c);
  auto b = constraint_block(c, c.kind, p, 1.0);
  if (!b) return b.error();
  return std::nullopt;
}

std::expected<double, std::string> measure_dimension(const doc::Drawing& d, ConstraintKind kind,
                                                     const std::vector<doc::GeomRef>& refs) {
  // The block is built to find out what to measure; the result is then read from the present
  // coordinates, not from the value passed in.
  doc::Constraint c;
  c.kind = kind;
  c.refs = refs;
  std::vector<doc::Handle> handles;
  for (const doc::GeomRef& r : refs) handles.push_back(r.handle);
  std::uint64_t budget = kBuildBudget;
  GroupProblem p;
  p.layout = build_layout(d, handles, budget);
  p.x = p.layout.values;
  auto b = constraint_block(c, kind, p, 1.0);
  if (!b) return std::unexpected(b.error());
  return measure_block(*b, p.layout, p.x);
}

// Takes the lowest free number: with d1 and d3 in use the next length is d2. Parameter names count
// as used too.
std::string default_parameter_name(const doc::Drawing& d, ConstraintKind kind) {
  const std::string prefix = kind == ConstraintKind::Angular ? "ang"
                             : kind == ConstraintKind::Radius ? "rad"
                             : kind == ConstraintKind::Diameter ? "dia"
                                                                : "d";
  for (int n = 1; n <= 100000; ++n) {
    std::string candidate = prefix + std::to_string(n);
    if (!name_in_use(d, candidate)) return candidate;
  }
  return prefix + "_x";
}

// Each accepted candidate changes d, so later ones are tested against it and their order matters.
// The limit bounds the candidates tried, not those accepted.
std::size_t try_candidate_constraints(doc::Drawing& d, std::span<const doc::Constraint> candidates,
                                      const SolveOptions& options, std::size_t limit) {
  std::size_t accepted = 0;
  for (std::size_t i = 0; i < candidates.size() && i < limit; ++i)
    if (add_constraint(d, candidates[i], options)) ++accepted;
  return accepted;
}

// Checks run from cheap to costly: validity and names, then building, solving, conflict and last
// redundancy, which needs the solved coordinates. d is replaced at the very end, and any id the
// caller set is overwritten.
std::expected<std::uint32_t, SolveError> add_constraint(doc::Drawing& d, doc::Constraint c, const SolveOptions& options,
                                                        bool name_partners) {
  if (d.constraints.size() >= kMaxConstraints) return std::unexpected(SolveError::message_of("too many constraints"));
  const std::uint32_t id = next_constraint_id(d);
  c.id = id;
  auto constraint_error = [&](std::string text) { return SolveError{SolveError::Kind::Constraint, {}, id, {}, std::move(text)}; };
  // Must precede the measuring below, which does not check that the objects exist or can be
  // constrained.
  if (auto why = validate_constraint(d, c)) return std::unexpected(constraint_error(*why));
  const ConstraintKind kind = c.kind;
  if (is_dimensional(kind)) {
    if (c.name.empty()) c.name = default_parameter_name(d, kind);
    if (!is_valid_parameter_name(c.name))
      return std::unexpected(SolveError::message_of(fmt::format("invalid parameter name `{}`", c.name)));
    if (name_in_use(d, c.name))
      return std::unexpected(SolveError::message_of(fmt::format("parameter name `{}` is already used", c.name)));
    // An empty expression takes the present measurement, so the new dimension starts out matching
    // the geometry.
    if (base::trim_unicode(c.expr).empty()) {
      auto v = measure_dimension(d, kind, c.refs);
      if (!v) return std::unexpected(constraint_error(v.error()));
      c.expr = format_expr_number(*v);
    }
  } else {
    // Clearing the name keeps a geometric constraint from occupying one that a parameter could
    // use.
    c.name.clear();
    c.expr.clear();
  }
  doc::Drawing copy = d;
  copy.constraints.push_back(c);
  std::vector<ConstraintIssue> issues;
  // Every group is built, so that a dimensional value that no longer evaluates anywhere
  // in the drawing refuses the addition; only the new constraint's group is solved.
  auto problems = build_group_problems(copy, copy.constraints, options, issues);
  if (!problems) return std::unexpected(problems.error());
  // Issues of other constraints do not block the addition; they were there independently of the
  // new one.
  for (const ConstraintIssue& i : issues)
    if (i.id == id) return std::unexpected(constraint_error(i.message));
  // Points into problems, which must stay alive and unchanged until the function returns.
  const GroupProblem* group = nullptr;
  std::size_t block = 0;
  for (const GroupProblem& p : *problems) {
    for (std::size_t i = 0; i < p.blocks.size() && !group; ++i)
      if (p.blocks[i].constraint_id == id) group = &p, block = i;
    if (group) break;
  }
  if (!group) return std::unexpected(constraint_error("could not be interpreted"));
  auto s = solve_group(*group, std::nullopt);
  if (!s) return std::unexpected(s.error());
  if (!s->converged) {
    if (auto turned = solve_from_quarter_turn(*group, block)) s = std::move(*turned);
  }
  if (!s->converged) {
    std::vector<std::uint32_t> ids = conflicting_constraints(*group, s->x);
    // The new constraint is moved to the front of the list, and appears there even if the conflict
    // search did not name it.
    std::erase(ids, id);
    ids.insert(ids.begin(), id);
    return std::unexpected(SolveError{SolveError::Kind::Conflict, {}, 0, std::move(ids), {}});
  }
  // A geometric constraint that holds only once an object has shrunk to nothing
  // conflicts with the constraints already on that object; a dimension given as 0 asks
  // for it.
  if (!is_dimensional(kind))
    if (std::optional<doc::Handle> gone = collapsed_object(group->layout, s->x)) {
      std::vector<std::uint32_t> ids{id};
      for (const EquationBlock& b : group->blocks)
        if (b.constraint_id != id &&
            std::any_of(b.refs.begin(), b.refs.end(), [&](const doc::GeomRef& r) { return r.handle == *gone; }))
          ids.push_back(b.constraint_id);
      return std::unexpected(SolveError{SolveError::Kind::Conflict, {}, 0, std::move(ids), {}});
    }
  if (auto partners = redundancy(*group, s->x, id, name_partners)) {
    return std::unexpected(SolveError{SolveError::Kind::Redundant, {}, 0, std::move(*partners), {}});
  }
  if (group->blocks[block].form == EquationForm::FixedObject) {
    // A Fix holds unknowns instead of adding rows: it is redundant when the unknowns it
    // newly holds were already pinned by the other constraints.
    const std::vector<std::size_t> before = free_unknowns(*group, block), after = free_unknowns(*group, std::nullopt);
    std::vector<std::size_t> newly;
    // Stores positions in before, not indices into x, since the matrix below has one column per
    // entry of before.
    for (std::size_t c2 = 0; c2 < before.size(); ++c2)
      if (!std::binary_search(after.begin(), after.end(), before[c2])) newly.push_back(c2);
    const SparseRows rows = group_jacobian(*group, all_blocks_but(*group, block), before, s->x);
    std::vector<double> dense = dense_of(rows, before.size());
    const std::size_t r0 = matrix_rank(dense, rows.size(), before.size());
    // Each newly held unknown becomes a row with a single 1, as if an equation set it to a
    // constant.
    for (std::size_t col : newly) {
      for (std::size_t j = 0; j < before.size(); ++j) dense.push_back(j == col ? 1.0 : 0.0);
    }
    const std::size_t r1 = matrix_rank(dense, rows.size() + newly.size(), before.size());
    // Each of these rows must raise the rank. With r0 = 2 and four newly held unknowns r1 must be
    // 6; 5 means the others already pinned one combination of them. Holding nothing new is
    // redundant too.
    if (newly.empty() || r1 < r0 + newly.size()) {
      std::vector<std::uint32_t> ids;
      for (std::size_t i = 0; i < group->blocks.size() && name_partners; ++i) {
        if (i == block) continue;
        bool shares = false;
        for (const doc::GeomRef& r : group->blocks[i].refs)
          for (const doc::GeomRef& t : group->blocks[block].refs) shares = shares || r.handle == t.handle;
        if (shares) ids.push_back(group->blocks[i].constraint_id);
      }
      return std::unexpected(SolveError{SolveError::Kind::Redundant, {}, 0, std::move(ids), {}});
    }
  }
  // The solution goes into the copy, which already contains the new constraint, so geometry and
  // constraint reach d together.
  apply_layout_values(group->layout, copy, s->x);
  d = std::move(copy);
  return id;
}

// Dimensions come first, then plain parameters. A failed evaluation is stored in its row and the
// others are still listed, which lets set_parameter look for errors here.
std::vector<ParameterRow> parameter_rows(const doc::Drawing& d) {
  ParamEnv env = parameter_environment(d);
  std::vector<ParameterRow> out;
  for (const doc::Constraint& c : d.constraints) {
    if (!is_dimensional(c.kind)) continue;
    ParameterRow row{c.name, c.expr, {}, {}, std::string(kind_display_name(c.kind)), c.id, true};
    auto v = dimension_value(env, c);
    if (v) row.value = *v;
    else row.error = fmt_solve_error(v.error());
    out.push_back(std::move(row));
  }
  for (const doc::Parameter& p : d.parametric.parameters) {
    ParameterRow row{p.name, p.expr, {}, {}, p.description, std::nullopt, false};
    auto v = parameter_value(env, p.name);
    if (v) row.value = *v;
    else row.error = v.error().message();
    out.push_back(std::move(row));
  }
  return out;
}

// Changes the dimension of that name, else the parameter, else creates a parameter. The edit is
// made on a copy and kept only if each expression evaluates and the groups solve.
std::expected<SolveResult, SolveError> set_parameter(doc::Drawing& d, const std::string& name, std::string_view expr,
                                                     const SolveOptions& options) {
  if (!is_valid_parameter_name(name))
    return std::unexpected(SolveError::message_of(fmt::format("invalid parameter name `{}`", name)));
  // Checks syntax alone; whether the names in the expression can be resolved shows when the rows
  // are evaluated below.
  if (auto tree = parse_expression(expr); !tree)
    return std::unexpected(SolveError{SolveError::Kind::Parameter, name, 0, {}, tree.error().message()});
  const std::string text(base::trim_unicode(expr));
  doc::Drawing copy = d;
  bool placed = false;
  for (doc::Constraint& c : copy.constraints)
    if (c.name == name) {
      c.expr = text;
      placed = true;
      break;
    }
  if (!placed) {
    for (doc::Parameter& p : copy.parametric.parameters)
      if (p.name == name) {
        p.expr = text;
        placed = true;
        break;
      }
  }
  if (!placed) copy.parametric.parameters.push_back({name, text, ""});
  // A dimensional row's error already names its parameter.
  for (const ParameterRow& row : parameter_rows(copy))
    if (row.error)
      return std::unexpected(SolveError::message_of(
          row.dimensional ? *row.error : fmt::format("parameter `{}`: {}", row.name, *row.error)));
  auto r = solve_constraints(copy, options);
  if (!r) return r;
  // Constraints that could not be built before the change are tolerated. The old drawing is built
  // again to collect them, and an issue with an id not among them refuses the change.
  if (!r->issues.empty()) {
    std::vector<ConstraintIssue> before;
    // If the old drawing cannot be built, nothing is known about earlier issues, and each present
    // one counts as new.
    if (!build_group_problems(d, first_constraints(d), options, before)) before.clear();
    for (const ConstraintIssue& i : r->issues) {
      const bool known = std::any_of(before.begin(), before.end(), [&](const ConstraintIssue& b) { return b.id == i.id; });
      if (!known) return std::unexpected(SolveError{SolveError::Kind::Constraint, {}, i.id, {}, i.message});
    }
  }
  d = std::move(copy);
  return r;
}

// Edits d in place, so all refusals come before the first change. Definitions and their uses in
// expressions are renamed in the same pass, since a use left behind would refer to a name that is
// gone.
std::expected<void, SolveError> rename_parameter(doc::Drawing& d, const std::string& old_name,
                                                 const std::string& new_name) {
  if (!name_in_use(d, old_name)) return std::unexpected(SolveError::message_of(fmt::format("no parameter `{}`", old_name)));
  if (!is_valid_parameter_name(new_name))
    return std::unexpected(SolveError::message_of(fmt::format("invalid parameter name `{}`", new_name)));
  // Renaming to the same name is allowed; without the comparison it would collide with itself.
  if (new_name != old_name && name_in_use(d, new_name))
    return std::unexpected(SolveError::message_of(fmt::format("`{}` is already in use", new_name)));
  for (doc::Constraint& c : d.constraints) {
    if (!is_dimensional(c.kind)) continue;
    if (c.name == old_name) c.name = new_name;
    c.expr = rename_in_expression(c.expr, old_name, new_name);
  }
  for (doc::Parameter& p : d.parametric.parameters) {
    if (p.name == old_name) p.name = new_name;
    p.expr = rename_in_expression(p.expr, old_name, new_name);
  }
  return {};
}

namespace {

// Each constraint is measured over a system of its own objects: one system of every
// constrained object would soon pass the solver's limit on unknowns in a large drawing,
// and every constraint with contact parameters would then read as not holding.
ConstraintResidual constraint_residual_report(const doc::Drawing& d, ParamEnv& env, const doc::Constraint& c) {
  ConstraintResidual r;
  r.id = c.id;
  double value = 0.0;
  if (is_dimensional(c.kind)) {
    auto v = dimension_value(env, c);
    // The early returns leave built unset, which callers read as not measurable rather than
    // violated.
    if (!v) return r;
    value = *v;
  }
  GroupProblem own = problem_of_own_objects(d, c);
  auto b = constraint_block(c, c.kind, own, value);
  if (!b) return r;
  std::vector<double> rows;
  block_residuals(*b, own.layout, own.x, rows);
  r.built = true;
  for (double v : rows) {
    // Reported as infinity because std::max would drop a NaN here and the constraint could then
    // pass as satisfied.
    if (!std::isfinite(v)) {
      r.largest = std::numeric_limits<double>::infinity();
      break;
    }
    r.largest = std::max(r.largest, std::abs(v));
  }
  return r;
}

}  // namespace

// The shared system covers all constrained objects and supplies the tolerance, while each report
// is measured over its own small system. A constraint beyond the limit gets no report.
ResidualSweep constraint_residuals(const doc::Drawing& d) {
  ResidualSweep s;
  const std::vector<doc::Constraint> cs = first_constraints(d);
  std::vector<doc::Handle> handles;
  for (const doc::Constraint& c : cs)
    for (const doc::GeomRef& r : c.refs) handles.push_back(r.handle);
  std::uint64_t budget = kBuildBudget;
  s.system.layout = build_layout(d, handles, budget);
  s.system.x = s.system.layout.values;
  // Ten times the solver's factor, so a result accepted right at its tolerance still reads as
  // holding. A scale of 2000 gives 2e-5.
  if (!s.system.x.empty()) s.tolerance = unknown_scale(s.system.x) * 1e-9 * 10;
  ParamEnv env = parameter_environment(d);
  s.reports.reserve(cs.size());
  for (const doc::Constraint& c : cs) s.reports.push_back(constraint_residual_report(d, env, c));
  return s;
}

// Constraints that could not be built are ignored, so a drawing without measurable constraints
// counts as satisfied.
bool constraints_satisfied(const doc::Drawing& d) {
  const ResidualSweep s = constraint_residuals(d);
  return std::ranges::none_of(s.reports, [&](const ConstraintResidual& r) { return r.built && !(r.largest <= s.tolerance); });
}

// Uses the same test as constraints_satisfied, so the list is empty exactly when that returns
// true.
std::vector<std::uint32_t> violated_constraints(const doc::Drawing& d) {
  const ResidualSweep s = constraint_residuals(d);
  std::vector<std::uint32_t> out;
  for (const ConstraintResidual& r : s.reports)
    if (r.built && !(r.largest <= s.tolerance)) out.push_back(r.id);
  return out;
}

// Drops constraints that validate_constraint refuses, for instance because an object is gone, and
// returns their ids. The geometry is not solved again, and the kept ones stay in order.
std::vector<std::uint32_t> remove_orphaned_constraints(doc::Drawing& d) {
  std::vector<char> invalid;
  invalid.reserve(d.constraints.size());
  // Validity is settled for the whole list first, because the second loop moves constraints out of
  // d.
  for (const doc::Constraint& c : d.constraints) invalid.push_back(validate_constraint(d, c).has_value());
  std::vector<std::uint32_t> removed;
  std::vector<doc::Constraint> kept;
  for (std::size_t i = 0; i < d.constraints.size(); ++i) {
    if (invalid[i]) removed.push_back(static_cast<std::uint32_t>(d.constraints[i].id));
    else kept.push_back(std::move(d.constraints[i]));
  }
  d.constraints = std::move(kept);
  return removed;
}

}  // namespace quodra::constraints
