// Degrees-of-freedom analysis.
#include "constraints/status.h"

#include "constraints/entity_kinds.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "constraints/lm.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/entity.h"

namespace quodra::constraints {

namespace {

using Rows = std::vector<std::vector<double>>;
// Caps the object rows taken from groups and the number of filter handles looked up singly
// afterwards. It does not limit which groups are analysed or counted.
constexpr std::size_t kMaxRowsListed = 10000;

// Rows first..end of a row-major matrix of c columns; a row that lies beyond the data
// (or whose position overflows) is all zeros.
Rows matrix_rows(const std::vector<double>& data, std::size_t c, std::size_t first, std::size_t end) {
  // With c == 3 and 7 values, 7 / 3 gives 2 whole rows: rows 0 and 1 are copied, and row 2 is
  // zeros although one of its values exists.
  Rows out;
  out.reserve(end > first ? end - first : 0);
  for (std::size_t i = first; i < end; ++i) {
    std::vector<double> row(c, 0.0);
    if (c > 0 && i < data.size() / c)
      std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(i * c), c, row.begin());
    out.push_back(std::move(row));
  }
  return out;
}

// Rows are scaled first, then columns: (3, 4) becomes (0.6, 0.8) before its columns are looked at.
// Factors other than zero leave the exact rank alone, and the column test below relies on entries
// of size 1 at most.
Rows normalized_matrix(const std::vector<double>& m, std::size_t rows, std::size_t cols) {
  Rows out = matrix_rows(m, cols, 0, rows);
  for (std::vector<double>& row : out) {
    double n = 0;
    for (double x : row) n += x * x;
    n = std::sqrt(n);
    // A row holding NaN or infinity is zeroed as well, so it adds nothing to the rank and cannot
    // spread into the column norms.
    if (std::isfinite(n) && n > 1e-12)
      for (double& x : row) x /= n;
    else
      std::fill(row.begin(), row.end(), 0.0);
  }
  for (std::size_t j = 0; j < cols; ++j) {
    double n = 0;
    for (std::size_t i = 0; i < rows; ++i) n += out[i][j] * out[i][j];
    n = std::sqrt(n);
    // A column this small reacts to none of the equations noticeably. Zeroing it lets its unknown
    // count as free, where dividing would blow rounding noise up to unit size.
    for (std::size_t i = 0; i < rows; ++i) out[i][j] = std::isfinite(n) && n > 1e-6 ? out[i][j] / n : 0.0;
  }
  return out;
}

// n must not exceed the length of either vector.
double dot_n(const std::vector<double>& a, const std::vector<double>& b, std::size_t n) {
  double s = 0;
  for (std::size_t i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}

// Reflectors of a row-pivoted Householder reduction; their number is the rank.
Rows householder_rank(Rows rows, double relative, double absolute) {
  // Each step reflects the longest remaining row tail onto column k. For rows (3, 4) and (6, 8)
  // the pivot is (6, 8) with d = 10 and u = (16, 8); the rows become (-10, 0) and (-5, 0), the
  // next tail has length 0, and the rank is 1. All rows must have the length of the first.
  Rows reflectors;
  if (rows.empty()) return reflectors;
  const std::size_t c = rows[0].size(), steps = std::min(rows.size(), c);
  double d0 = 0;
  for (std::size_t k = 0; k < steps; ++k) {
    std::size_t pivot = rows.size();
    double best = -1;
    for (std::size_t r = k; r < rows.size(); ++r) {
      double t = 0;
      for (std::size_t i = k; i < c; ++i) t += rows[r][i] * rows[r][i];
      if (std::isfinite(t) && t > best) best = t, pivot = r;
    }
    // When no remaining row has a finite norm, pivot stays out of range and d = 0 ends the loop
    // before the swap could use it.
    const double d = pivot < rows.size() ? std::sqrt(best) : 0.0;
    // The first pivot sets the scale for the later ones: with relative 1e-7 and d0 = 2, a tail of
    // 2e-7 or less counts as zero.
    if (k == 0 ? d <= absolute : d <= std::max(relative * d0, absolute)) break;
    if (k == 0) d0 = d;
    std::swap(rows[k], rows[pivot]);
    std::vector<double> u(c, 0.0);
    for (std::size_t i = k; i < c; ++i) u[i] = rows[k][i];
    // Adding d with the sign of the entry avoids cancellation, which would leave a tiny,
    // inaccurate reflector.
    u[k] += u[k] >= 0 ? d : -d;
    const double uu = dot_n(u, u, c);
    if (!(uu > 0)) break;
    for (std::size_t r = k; r < rows.size(); ++r) {
      const double beta = 2 * dot_n(u, rows[r], c) / uu;
      if (beta != 0.0)
        for (std::size_t i = 0; i < c; ++i) rows[r][i] -= beta * u[i];
    }
    reflectors.push_back(std::move(u));
  }
  return reflectors;
}

// Gives cols minus rank vectors, and the unit vectors when there are no reflectors. For the single
// row (3, 4), u = (8, 4) turns (0, 1) into (-0.8, 0.6), and 3 * -0.8 + 4 * 0.6 = 0.
std::vector<std::vector<double>> null_space(const Rows& reflectors, std::size_t cols) {
  std::vector<std::vector<double>> basis;
  for (std::size_t l = reflectors.size(); l < cols; ++l) {
    std::vector<double> e(cols, 0.0);
    e[l] = 1.0;
    // The reduction applied the reflectors first to last from the right, so mapping a unit vector
    // back needs them last to first.
    for (auto it = reflectors.rbegin(); it != reflectors.rend(); ++it) {
      const std::vector<double>& u = *it;
      const std::size_t n = std::min(cols, u.size());
      const double uu = dot_n(u, u, n);
      if (!(uu > 0)) continue;
      const double beta = 2 * dot_n(u, e, n) / uu;
      if (beta != 0.0)
        for (std::size_t i = 0; i < n; ++i) e[i] -= beta * u[i];
    }
    basis.push_back(std::move(e));
  }
  return basis;
}

// Each record's remaining freedom: the rank of the null-space basis restricted to the
// record's own free unknowns, taken without normalising; 0 without such unknowns or basis.
std::vector<std::uint64_t> object_dof(const std::vector<LayoutRecord>& records, const std::vector<std::size_t>& free,
                                      const std::vector<std::vector<double>>& basis) {
  // Figures of different records may overlap: two records of two unknowns each, tied to be equal,
  // have 2 free directions together, yet each reports 2. The group's own figure is therefore not
  // their sum.
  std::vector<std::uint64_t> out;
  out.reserve(records.size());
  for (const LayoutRecord& r : records) {
    std::vector<std::size_t> cols;
    for (std::size_t c = 0; c < free.size(); ++c)
      if (free[c] >= r.first && free[c] < r.first + r.count) cols.push_back(c);
    std::uint64_t dof = 0;
    if (!cols.empty() && !basis.empty()) {
      Rows restricted(basis.size(), std::vector<double>(cols.size()));
      for (std::size_t b = 0; b < basis.size(); ++b)
        for (std::size_t c = 0; c < cols.size(); ++c) restricted[b][c] = basis[b][cols[c]];
      dof = householder_rank(std::move(restricted), 0.0, 1e-6).size();
    }
    out.push_back(dof);
  }
  return out;
}

std::string dof_text(std::uint64_t n) {
  return std::to_string(n) + (n == 1 ? " degree of freedom" : " degrees of freedom") + " remaining";
}

// A handle that is not found gives an empty name, not an error.
std::string type_of(const doc::Drawing& d, doc::Handle h) {
  const doc::SharedEntity* e = doc::entity_by_handle(d, h);
  return e && *e ? entity_type_name((*e)->kind.tag()) : std::string();
}

}  // namespace

std::string_view status_word(ConstraintStatus s) {
  switch (s) {
    case ConstraintStatus::Under: return "under";
    case ConstraintStatus::Fully: return "fully";
    case ConstraintStatus::Over: return "over";
    case ConstraintStatus::Unknown: return "unknown";
    default: return "unconstrained";
  }
}

// Uses the same normalisation and thresholds as parametric_status does for small groups, so both
// paths judge dependence alike.
std::size_t numeric_rank(const std::vector<double>& m, std::size_t rows, std::size_t cols) {
  if (rows == 0 || cols == 0) return 0;
  return householder_rank(normalized_matrix(m, rows, cols), 1e-7, 1e-12).size();
}

// Analyses each selected group on its own, lists its objects, then adds filter handles that no
// group reported, and last picks the overall verdict. The drawing is only read.
std::expected<StatusReport, SolveError> parametric_status(const doc::Drawing& d, std::span<const doc::Handle> filter) {
  std::vector<doc::Constraint> cs(d.constraints.begin(),
                                  d.constraints.begin() + static_cast<std::ptrdiff_t>(std::min(d.constraints.size(), kMaxConstraints)));
  // Constraints that cannot be built land here and are not reported; the constraint count below
  // covers built blocks only.
  std::vector<ConstraintIssue> issues;
  auto groups = build_group_problems(d, cs, {}, issues);
  if (!groups) return std::unexpected(groups.error());
  StatusReport rep;
  std::uint64_t total = 0;
  bool all_analysed = true, examined = false;
  std::unordered_set<doc::Handle> reported;
  auto in_filter = [&](doc::Handle h) { return std::find(filter.begin(), filter.end(), h) != filter.end(); };
  for (const GroupProblem& g : *groups) {
    if (g.layout.records.empty()) continue;
    // One matching object selects the whole group, because its freedom depends on all equations of
    // the group. The object list is still narrowed to the filter.
    if (!filter.empty() && std::none_of(g.layout.records.begin(), g.layout.records.end(),
                                        [&](const LayoutRecord& r) { return in_filter(r.handle); }))
      continue;
    examined = true;
    std::size_t v = 0;
    for (const EquationBlock& b : g.blocks) v += b.rows;
    const std::vector<std::size_t> free = free_unknowns(g, std::nullopt);
    // Held as doubles so that the products in the size test cannot overflow an integer.
    const double w = static_cast<double>(free.size()), vd = static_cast<double>(v);
    // Residuals through splines rebuild them on every evaluation, which the plain
    // size figures do not see.
    double rebuild = 0.0;
    for (const EquationBlock& b : g.blocks) {
      if (b.form == EquationForm::CurveEndOnCurve && b.end_ref < b.refs.size())
        rebuild += spline_rebuild_cost(g.layout, b.refs[b.end_ref].handle);
      else if (b.form == EquationForm::CurveEndsJoined)
        for (std::size_t k = 0; k < 2 && k < b.refs.size(); ++k) rebuild += spline_rebuild_cost(g.layout, b.refs[k].handle);
    }
    // With 600 free unknowns, 1000 rows give 3.6e8 and pass the work limit, while 1200 rows give
    // 4.32e8 and are refused.
    const bool too_large = v > kMaxRows || std::min(w, vd) * w * vd > 4e8 || w * vd * (1 + rebuild) > 2e9;
    // An empty entry means not analysed, which is different from 0, fully held.
    std::vector<std::optional<std::uint64_t>> dofs(g.layout.records.size());
    std::uint64_t redundant = 0;
    if (too_large) {
      all_analysed = false;
    } else {
      ResidualFn residuals = [&](std::span<const double> x, std::vector<double>& out) {
        for (const EquationBlock& b : g.blocks) block_residuals(b, g.layout, x, out);
      };
      const std::vector<double> j = finite_difference_jacobian(residuals, g.x, free, v);
      std::size_t rank = 0;
      // Figures per object need the null-space basis, which can grow to the square of the
      // unknowns. Above 600 just the rank is taken: the group still adds to the total, but its
      // objects have no figure.
      if (free.size() <= 600) {
        const Rows refl = v ? householder_rank(normalized_matrix(j, v, free.size()), 1e-7, 1e-12) : Rows{};
        rank = refl.size();
        const std::vector<std::uint64_t> dof = object_dof(g.layout.records, free, null_space(refl, free.size()));
        std::copy(dof.begin(), dof.end(), dofs.begin());
      } else {
        rank = numeric_rank(j, v, free.size());
      }
      // With 8 free unknowns, 5 rows and rank 4, 4 degrees of freedom remain and 1 equation is
      // redundant. The sum below saturates instead of wrapping.
      const std::uint64_t group_dof = free.size() > rank ? free.size() - rank : 0;
      redundant = v > rank ? v - rank : 0;
      total = total > std::numeric_limits<std::uint64_t>::max() - group_dof ? std::numeric_limits<std::uint64_t>::max()
                                                                            : total + group_dof;
      rep.redundant += redundant;
    }
    rep.constraints += g.blocks.size();
    for (std::size_t ri = 0; ri < g.layout.records.size(); ++ri) {
      const LayoutRecord& r = g.layout.records[ri];
      if ((!filter.empty() && !in_filter(r.handle)) || reported.contains(r.handle) || rep.objects.size() >= kMaxRowsListed)
        continue;
      reported.insert(r.handle);
      const auto& dof = dofs[ri];
      // Redundancy is known per group, not per object, so it marks each listed object of the group
      // as Over, whatever its own freedom.
      const ConstraintStatus s = redundant > 0 ? ConstraintStatus::Over
                                 : !dof      ? ConstraintStatus::Unknown
                                 : *dof == 0 ? ConstraintStatus::Fully
                                             : ConstraintStatus::Under;
      rep.objects.push_back({doc::handle_hex(r.handle), type_of(d, r.handle), r.count, dof, s});
    }
  }
  bool unconstrained_rows = false;
  // One budget is drawn on by all the single-object layouts below, so a long filter cannot
  // multiply the work.
  std::uint64_t budget = 1000000;
  for (std::size_t i = 0; i < filter.size() && i < kMaxRowsListed; ++i) {
    const doc::Handle h = filter[i];
    if (reported.contains(h)) continue;
    GeometryLayout l = build_layout(d, std::span(&h, 1), budget);
    if (l.records.empty()) continue;
    reported.insert(h);
    unconstrained_rows = true;
    const std::uint64_t n = l.records[0].count;
    // Nothing holds such an object, so its unknowns all count as free.
    if (all_analysed) total += n;
    rep.objects.push_back({doc::handle_hex(h), type_of(d, h), n, n, ConstraintStatus::Unconstrained});
  }
  if (all_analysed) rep.dof = total;
  // Redundancy found in one group outranks another group being too large; the total is then absent
  // but the verdict is still Over.
  if (rep.redundant > 0) {
    rep.status = ConstraintStatus::Over;
    rep.message = "Over-constrained: " + std::to_string(rep.redundant) +
                  (rep.redundant == 1 ? " redundant equation" : " redundant equations");
  } else if (examined) {
    if (!all_analysed) {
      rep.status = ConstraintStatus::Unknown;
      rep.message = "Too large to analyse";
    } else if (total > 0) {
      rep.status = ConstraintStatus::Under;
      rep.message = dof_text(total);
    } else {
      rep.status = ConstraintStatus::Fully;
      rep.message = "Fully constrained";
    }
  } else if (unconstrained_rows) {
    rep.message = dof_text(total);
  } else {
    rep.message = "No constraints";
  }
  return rep;
}

}  // namespace quodra::constraints
