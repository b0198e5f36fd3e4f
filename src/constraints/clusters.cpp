// Clusters of constraints with kept group problems, the consistency and redundancy test
// of a candidate, and the acceptance of inferred constraints.
#include "constraints/clusters.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "constraints/apply.h"
#include "constraints/lm.h"

namespace quodra::constraints {

namespace {

// Decides whether an inferred constraint can join the drawing, and keeps the clusters in step with
// it. A candidate first finds the clusters its handles touch; it then extends the one kept problem
// or has a joint one built, is solved when it does not hold yet, and is tested for redundancy by
// row projection or by a dense factorisation. Only after that does it enter the drawing and then
// its cluster. Clusters store positions in the drawing's constraint list, so that list must not be
// reordered while the state lives. The state also sums up estimated work and hands out the next
// id.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kDenseTestLimit = 2e6;

std::vector<doc::Handle> handles_of(const doc::Constraint& c) {
  std::vector<doc::Handle> out;
  for (const doc::GeomRef& r : c.refs) out.push_back(r.handle);
  return out;
}

// A column whose scale is not finite or is at most 1e-6 counts as empty: its entries stay 0 in the
// scaled rows, as dividing by such a scale would blow up noise.
bool usable(double s) { return std::isfinite(s) && s > 1e-6; }

double norm_of(const std::vector<double>& v) {
  double sq = 0.0;
  for (double e : v) sq += e * e;
  return std::sqrt(sq);
}

// Stays at the largest id instead of wrapping round to 0.
std::uint32_t after(std::uint32_t id) { return id == UINT32_MAX ? id : id + 1; }

SolveError constraint_error(std::uint32_t id, std::string text) {
  return SolveError{SolveError::Kind::Constraint, {}, id, {}, std::move(text)};
}

// Tells how much of a row the basis cannot express: row = sum of coefficients[k] × vector k + norm
// × residual.
struct Projection {
  std::vector<double> residual;  // normalised when its norm is a normal number
  std::vector<double> coefficients;
  double norm = 0.0;
  double work = 0.0;
};

// Gram-Schmidt against the basis, once more when much of the row cancelled.
Projection project_row(const RowBasis& b, std::vector<double> row, double tolerance) {
  const std::size_t d = b.vectors.size(), len = row.size();
  Projection out;
  out.coefficients.assign(d, 0.0);
  double sq = 0.0;
  std::size_t nonzero = 0;
  for (double e : row) sq += e * e, nonzero += e != 0.0;
  const double row_norm = std::sqrt(sq);
  // The negated comparison also catches NaN. A zero row gives norm 0, while an overflowing or NaN
  // row gives a NaN norm, which fresh_basis records as an infinite residual and test_against_basis
  // answers with Inconclusive.
  if (!(sq > 0.0) || !std::isfinite(row_norm)) {
    out.norm = sq == 0.0 ? 0.0 : std::numeric_limits<double>::quiet_NaN();
    out.residual = std::move(row);
    return out;
  }
  // One pass takes all dot products from the unchanged source before it subtracts anything. Basis
  // vectors shorter than the row count as padded with zeros.
  auto pass = [&](const std::vector<double>& source, std::vector<double>& c) {
    std::vector<double> r = source;
    double w = 2.0 * static_cast<double>(len);
    for (std::size_t k = 0; k < d; ++k) {
      double dot = 0.0;
      for (std::size_t j = 0; j < len && j < b.vectors[k].size(); ++j) dot += source[j] * b.vectors[k][j];
      c[k] = dot;
    }
    for (std::size_t k = 0; k < d; ++k) {
      if (c[k] == 0.0) continue;
      for (std::size_t j = 0; j < len && j < b.vectors[k].size(); ++j) r[j] -= c[k] * b.vectors[k][j];
      w += 2.0 * static_cast<double>(len);
    }
    return std::pair{std::move(r), w};
  };
  auto [r, w] = pass(row, out.coefficients);
  out.work = static_cast<double>(nonzero) * static_cast<double>(d) + w;
  double u = norm_of(r);
  // A remainder below half the row's norm has lost digits to cancellation and may still lean on
  // the basis: from a row of norm 1, a remainder of 0.3 gets a second pass and one of 0.8 does
  // not. At or below the tolerance the row counts as dependent anyway, so refining it would change
  // nothing.
  if (std::isfinite(u) && u > tolerance && u < row_norm / 2) {
    std::vector<double> again(d, 0.0);
    auto [r2, w2] = pass(r, again);
    r = std::move(r2);
    // The second pass measures what the first left behind, so its coefficients are added to the
    // first ones, not put in their place.
    for (std::size_t k = 0; k < d; ++k) out.coefficients[k] += again[k];
    out.work += 2.0 * static_cast<double>(d) * static_cast<double>(len) + w2 - 2.0 * static_cast<double>(len);
    u = norm_of(r);
  }
  if (std::isnormal(u))
    for (double& e : r) e /= u;
  out.residual = std::move(r);
  out.norm = u;
  return out;
}

// Expresses one basis vector through the accepted rows; a nearly dependent row has a small norm
// left, which makes these entries, and so squared_norm, large.
struct Coefficients {
  std::vector<double> v;
  double squared_norm = 0.0;
  double work = 0.0;
};

// The new basis vector as a combination of the accepted rows (a column of the inverse
// triangular factor), whose norms add up to the basis's condition estimate.
Coefficients basis_coefficients(const std::vector<std::vector<double>>& coeffs, const std::vector<double>& c, double u) {
  const std::size_t d = coeffs.size();
  Coefficients out;
  out.v.assign(d + 1, 0.0);
  // Each older vector is itself a combination of rows, so its coefficients are substituted here.
  // With accepted rows (1, 0) and (0.6, 0.8), c is 0.6 and u is 0.8, giving -0.75 and 1.25: -0.75
  // × (1, 0) + 1.25 × (0.6, 0.8) = (0, 1). The squared norm is 0.5625 + 1.5625 = 2.125.
  for (std::size_t k = 0; k < d && k < c.size(); ++k)
    if (c[k] != 0.0)
      for (std::size_t i = 0; i < coeffs[k].size() && i <= d; ++i) out.v[i] -= c[k] * coeffs[k][i];
  for (double& e : out.v) e /= u;
  out.v[d] = 1.0 / u;
  for (double e : out.v) out.squared_norm += e * e;
  out.work = static_cast<double>(d) * static_cast<double>(d);
  return out;
}

struct BlockRows {
  SparseRows rows;
  double work = 0.0;
};

// The Jacobian is taken at x, not at the problem's own values, because check_candidate may have
// solved for new ones.
BlockRows block_rows(const ClusterProblem& cp, std::size_t block, const std::vector<double>& x) {
  const GroupProblem& p = cp.problem;
  return {group_jacobian(p, {block}, cp.free, x),
          40.0 * static_cast<double>(p.blocks[block].rows) + static_cast<double>(x.size())};
}

// Works both ways: it widens a kept basis when a candidate brings unknowns and cuts it back after
// a refusal. Zero filling is right because earlier rows do not involve the added columns, which
// must stand after the old ones.
void fit_columns(RowBasis& b, std::size_t n) {
  for (auto& v : b.vectors) v.resize(n, 0.0);
  b.column_sums.resize(n, 0.0);
  b.column_marks.resize(n, 0);
  b.column_scales.resize(n, 0.0);
}

// The basis of every block but the last (the candidate's), built afresh.
RowBasis fresh_basis(AutoConstrainState& s, const ClusterProblem& cp, const std::vector<double>& x) {
  const std::size_t n = cp.free.size();
  double total = 0.0;
  SparseRows rows;
  // Writing bi + 1 < size leaves out the last block and also holds for an empty list, where size -
  // 1 would wrap round.
  for (std::size_t bi = 0; bi + 1 < cp.problem.blocks.size(); ++bi) {
    BlockRows br = block_rows(cp, bi, x);
    total += br.work;
    for (auto& r : br.rows) rows.push_back(std::move(r));
  }
  RowBasis b;
  b.column_sums.assign(n, 0.0);
  b.column_marks.assign(n, 0);
  b.column_scales.assign(n, 0.0);
  for (const auto& r : rows)
    for (const auto& [c, v] : r)
      if (c < n) {
        b.column_sums[c] += v * v;
        // Only a column with a nonzero entry gets its scale fixed here; an unmarked one takes its
        // scale from the first accepted candidate that uses it.
        if (v != 0.0) b.column_marks[c] = 1;
      }
  // Dividing each column by its norm makes lengths and angles comparable, so that one threshold
  // serves columns of very different size.
  for (std::size_t j = 0; j < n; ++j) b.column_scales[j] = std::sqrt(b.column_sums[j]);
  std::vector<std::vector<double>> scaled;
  double largest = 0.0;
  for (const auto& r : rows) {
    std::vector<double> dense(n, 0.0);
    for (const auto& [c, v] : r)
      if (c < n && usable(b.column_scales[c])) dense[c] = v / b.column_scales[c];
    const double nr = norm_of(dense);
    if (!std::isnan(nr)) largest = std::max(largest, nr);
    scaled.push_back(std::move(dense));
  }
  // Relative to the largest scaled row, with an absolute floor: a largest norm of 2 gives 2e-7.
  const double threshold = std::max(1e-7 * largest, 1e-12);
  for (auto& row : scaled) {
    Projection pr = project_row(b, std::move(row), threshold / 300);
    total += pr.work + 2.0 * static_cast<double>(n);
    // A NaN norm fails this comparison and lands in the other branch as an infinite residual,
    // which later makes test_against_basis answer Inconclusive.
    if (pr.norm > threshold) {
      Coefficients co = basis_coefficients(b.coefficients, pr.coefficients, pr.norm);
      b.condition_sum += co.squared_norm;
      total += co.work;
      b.vectors.push_back(std::move(pr.residual));
      b.coefficients.push_back(std::move(co.v));
    } else {
      b.largest_dependent_residual =
          std::max(b.largest_dependent_residual, std::isfinite(pr.norm) ? pr.norm : kInf);
    }
  }
  b.largest_row_norm = largest;
  // Operation counts are divided by 400 here, as are the solver's work and the dense estimate in
  // check_candidate, so the sums stay comparable.
  s.work += total / 400;
  return b;
}

// Independent and Redundant are final. Stale means the fixed column scales no longer suit the
// rows, so check_candidate tries again with a fresh basis; Inconclusive sends it straight to the
// dense test.
enum class Verdict { Independent, Redundant, Stale, Inconclusive };

// The candidate's rows projected onto the basis; `extended` receives the basis with
// them when they are all independent.
Verdict test_against_basis(AutoConstrainState& s, const ClusterProblem& cp, const std::vector<double>& x,
                           const RowBasis& b, RowBasis& extended) {
  const std::size_t n = cp.free.size();
  std::size_t m = 0;
  for (const EquationBlock& blk : cp.problem.blocks) m += blk.rows;
  BlockRows br = block_rows(cp, cp.problem.blocks.size() - 1, x);
  double total = br.work;
  Verdict v = Verdict::Independent;
  // These are the column sums as they would be with the candidate accepted; comparing their roots
  // with the fixed scales shows how far the scaling has drifted.
  std::vector<double> sums = b.column_sums;
  sums.resize(n, 0.0);
  for (const auto& r : br.rows)
    for (const auto& [c, e] : r)
      if (c < n) sums[c] += e * e;
  double r1 = 1.0, r2 = 1.0;
  const std::size_t cols = std::min({b.column_sums.size(), b.column_marks.size(), b.column_scales.size()});
  total += 4.0 * static_cast<double>(n);
  for (std::size_t j = 0; j < cols && v == Verdict::Independent; ++j) {
    if (!b.column_marks[j]) continue;
    // Sums grow with each accepted candidate while the scale stays. A scale of 1 over a sum now at
    // 9 gives a ratio of 1/3, below 0.5, hence Stale. With a sum of 3 the ratio is 0.58 and the
    // basis still serves; if the candidate lifts that sum to 16, the second ratio is 0.25, which
    // only tightens the limits below. A fresh basis has scale and norm equal, so it cannot be
    // Stale.
    const double sc = b.column_scales[j], a = std::sqrt(b.column_sums[j]), nb = std::sqrt(sums[j]);
    if (usable(sc) != usable(a)) v = Verdict::Stale;
    else if (usable(nb) != usable(sc)) v = Verdict::Inconclusive;
    else {
      if (!std::isnan(sc / a)) r1 = std::min(r1, sc / a);
      if (!std::isnan(sc / nb)) r2 = std::min(r2, sc / nb);
    }
  }
  if (v == Verdict::Independent && (std::isnan(r1) || r1 < 0.5)) v = Verdict::Stale;
  if (v == Verdict::Independent && r2 <= 0) v = Verdict::Inconclusive;
  if (v != Verdict::Independent) {
    s.work += total / 400;
    return v;
  }
  std::vector<std::vector<double>> rows;
  double largest = 0.0;
  for (const auto& r : br.rows) {
    std::vector<double> dense(n, 0.0);
    for (const auto& [c, e] : r) {
      if (c >= n) continue;
      // A column new to the basis is scaled by the norm of the candidate's own entries, the same
      // value that is stored below on acceptance.
      const double sc = c < cols && b.column_marks[c] ? b.column_scales[c] : std::sqrt(sums[c]);
      if (usable(sc)) dense[c] = e / sc;
    }
    const double nr = norm_of(dense);
    if (!std::isnan(nr)) largest = std::max(largest, nr);
    rows.push_back(std::move(dense));
  }
  double c_sum = b.condition_sum;
  const double big_r = b.largest_row_norm, dep = b.largest_dependent_residual;
  // The projection is trusted only while the accepted rows are well conditioned: 1 / sqrt(c_sum)
  // bounds their smallest singular value from below, and r2 times that must reach sz. With both
  // row norms 1, m = 100 and r2 = 1, sz is 1e-7 × 30 × 10 = 3e-5, so c_sum may grow to about
  // 1.1e9.
  const double sz = std::max(1e-7 * std::max(largest, big_r), 1e-12) * 30 * std::sqrt(std::max<double>(m, 1));
  const double floor = std::max(r2 * big_r * 1e-7, 1e-12);
  // A candidate remainder up to p counts as zero. So p must also exceed what the rows left out of
  // the basis could contribute, their largest residual magnified by the conditioning; an infinite
  // residual always fails this.
  const double p = floor / 30;
  if (!std::isfinite(c_sum) || r2 * r2 < c_sum * sz * sz || p < (std::sqrt(c_sum) * big_r + 1) * dep) {
    s.work += total / 400;
    return Verdict::Inconclusive;
  }
  // Copied only after the cheap checks have passed. The caller's basis stays as it was, since
  // check_candidate keeps it when the candidate is refused.
  extended = b;
  fit_columns(extended, n);
  for (auto& row : rows) {
    // Projecting onto the growing copy tests the candidate's rows against one another too, so two
    // rows that repeat each other are Redundant.
    Projection pr = project_row(extended, std::move(row), floor / 300);
    total += pr.work;
    if (!std::isfinite(pr.norm)) {
      v = Verdict::Inconclusive;
      break;
    }
    if (pr.norm <= p) {
      v = Verdict::Redundant;
      break;
    }
    Coefficients co = basis_coefficients(extended.coefficients, pr.coefficients, pr.norm);
    total += co.work;
    c_sum += co.squared_norm;
    extended.vectors.push_back(std::move(pr.residual));
    extended.coefficients.push_back(std::move(co.v));
    // Catches remainders that are neither clearly zero nor clearly independent. With sz = 3e-5 and
    // p = 3.3e-9, a remainder of 1e-8 passes the test above but adds at least 1e16 to c_sum, and
    // 9e-10 × 1e16 is far above 1, so the dense test decides.
    if (!std::isfinite(c_sum) || r2 * r2 < sz * sz * c_sum) {
      v = Verdict::Inconclusive;
      break;
    }
  }
  s.work += total / 400;
  if (v != Verdict::Independent) return v;
  for (const auto& r : br.rows)
    for (const auto& [c, e] : r) {
      if (c >= n) continue;
      extended.column_sums[c] += e * e;
      // Scales already fixed are left alone although the sums grow: the stored vectors were built
      // with them, and a new scale would no longer match those vectors.
      if (e != 0.0 && !extended.column_marks[c]) {
        extended.column_marks[c] = 1;
        extended.column_scales[c] = std::sqrt(sums[c]);
      }
    }
  extended.condition_sum = c_sum;
  extended.largest_row_norm = std::max(big_r, largest);
  return v;
}

}  // namespace

// Handles without a cluster are skipped. That each cluster appears once matters to the callers: a
// size of 1 means one cluster, and merging must not take the same one twice.
std::vector<std::size_t> touched_clusters(const AutoConstrainState& s, const std::vector<doc::Handle>& handles) {
  std::vector<std::size_t> out;
  for (doc::Handle h : handles)
    if (auto it = s.handle_cluster.find(h); it != s.handle_cluster.end()) out.push_back(it->second);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void merge_into_cluster(AutoConstrainState& s, const std::vector<std::size_t>& touched, std::size_t constraint_index,
                        const std::vector<doc::Handle>& handles, std::optional<ClusterProblem> problem) {
  auto size_of = [&](std::size_t i) { return i < s.clusters.size() && s.clusters[i] ? s.clusters[i]->constraints.size() : 0; };
  std::size_t target = 0;
  if (touched.empty()) {
    // A new cluster goes at the end and emptied slots are not reused, so the indices in
    // handle_cluster keep their meaning.
    target = s.clusters.size();
    s.clusters.emplace_back(ConstraintCluster{});
  } else {
    target = touched.front();
    // Because of >=, a tie goes to the later one: sizes 3, 5, 5 pick the third. An emptied slot
    // counts as 0.
    for (std::size_t t : touched)
      if (size_of(t) >= size_of(target)) target = t;
  }
  std::vector<std::size_t> joined;
  std::vector<doc::Handle> moved;
  for (std::size_t t : touched) {
    if (t == target || t >= s.clusters.size() || !s.clusters[t]) continue;
    ConstraintCluster& c = *s.clusters[t];
    joined.insert(joined.end(), c.constraints.begin(), c.constraints.end());
    moved.insert(moved.end(), c.handles.begin(), c.handles.end());
    // The contents must be copied out before this reset, which ends the life of what c refers to.
    s.clusters[t].reset();
  }
  if (target >= s.clusters.size() || !s.clusters[target]) return;
  // Handles already mapped are in the target or in moved. The search in moved keeps a new handle
  // that the constraint names twice from being stored twice.
  for (doc::Handle h : handles)
    if (!s.handle_cluster.contains(h) && std::find(moved.begin(), moved.end(), h) == moved.end()) moved.push_back(h);
  for (doc::Handle h : moved) s.handle_cluster[h] = target;
  ConstraintCluster& c = *s.clusters[target];
  c.constraints.insert(c.constraints.end(), joined.begin(), joined.end());
  c.constraints.push_back(constraint_index);
  // Joined lists can interleave and need sorting. For a single cluster, appending keeps the order
  // as long as the new index is the highest, as it is for the callers here.
  if (touched.size() >= 2) std::sort(c.constraints.begin(), c.constraints.end());
  c.handles.insert(c.handles.end(), moved.begin(), moved.end());
  // Passing no problem drops the kept one, which lacks the new constraint; cluster_problem builds
  // another when it is needed.
  c.problem = std::move(problem);
}

std::optional<AutoConstrainState> build_autoconstrain_state(const doc::Drawing& d, const SolveOptions& options) {
  AutoConstrainState s;
  s.values = parameter_environment(d);
  for (const doc::Constraint& c : d.constraints) {
    // Checked for the whole list before any clustering, so a caller gets either a complete state
    // or none.
    if (is_dimensional(c.kind) && !dimension_value(s.values, c)) return std::nullopt;
  }
  s.options = options;
  s.next_id = next_constraint_id(d);
  for (std::size_t i = 0; i < d.constraints.size(); ++i) {
    const std::vector<doc::Handle> hs = handles_of(d.constraints[i]);
    merge_into_cluster(s, touched_clusters(s, hs), i, hs, std::nullopt);
  }
  return s;
}

// The pointer leads into the state: it dangles once that cluster's problem is reset or moved, or
// once the cluster list grows. An emptied or out-of-range slot also gives null.
std::expected<ClusterProblem*, SolveError> cluster_problem(AutoConstrainState& s, const doc::Drawing& d,
                                                           std::size_t cluster) {
  if (cluster >= s.clusters.size() || !s.clusters[cluster]) return nullptr;
  ConstraintCluster& c = *s.clusters[cluster];
  if (c.problem) return &*c.problem;
  std::vector<const doc::Constraint*> cs;
  for (std::size_t i : c.constraints)
    if (i < d.constraints.size()) cs.push_back(&d.constraints[i]);
  s.work += 4.0 * static_cast<double>(cs.size());
  // Issues with constraints already in the drawing are dropped here, since they say nothing about
  // the candidate.
  std::vector<ConstraintIssue> ignored;
  std::uint64_t budget = kBuildBudget;
  auto p = build_group_problem(d, s.values, cs, s.options, ignored, budget);
  if (!p) return std::unexpected(p.error());
  if (!*p) return nullptr;
  ClusterProblem cp{std::move(**p), {}, std::nullopt};
  cp.free = free_unknowns(cp.problem, std::nullopt);
  c.problem = std::move(cp);
  return &*c.problem;
}

// The drawing is changed only in the last steps, after every refusal has had its turn, so a
// refused candidate leaves geometry and constraint list untouched.
std::expected<bool, SolveError> check_candidate(AutoConstrainState& s, doc::Drawing& d, const doc::Constraint& c,
                                                ClusterProblem& cp, bool fast) {
  const GroupProblem& p = cp.problem;
  std::size_t m = 0;
  for (const EquationBlock& b : p.blocks) m += b.rows;
  if (m > kMaxRows) return std::unexpected(SolveError{SolveError::Kind::TooLarge});
  cp.free = free_unknowns(p, std::nullopt);
  const double n = static_cast<double>(cp.free.size()), md = static_cast<double>(m);
  // Free unknowns times rows squared: the test's chain of 156 lines gives 624 × 800² = 399,360,000
  // and fits, while 157 lines give 401,920,000 and do not.
  if (n * md * md > kMaxDenseWork) return std::unexpected(SolveError{SolveError::Kind::TooLarge});
  const std::uint32_t id = c.id;

  std::vector<double> rows;
  group_residuals(p, std::nullopt, p.x, rows);
  s.work += 0.5 * static_cast<double>(rows.size());
  std::vector<double> x = p.x;
  bool moved = false;
  // Written as a negation so that a NaN residual also goes to the solver instead of passing as
  // satisfied.
  if (!(p.tolerance >= max_abs_residual(rows))) {
    auto solved = solve_group(p, std::nullopt);
    if (!solved) return std::unexpected(solved.error());
    s.work += solved->work / 400;
    if (!solved->converged) return std::unexpected(SolveError{SolveError::Kind::Conflict, {}, 0, {id}, {}});
    // Only the local x takes the solution; the problem keeps its old values, so callers must drop
    // that problem when true is returned.
    x = std::move(solved->x);
    moved = true;
  }

  // The cost of deciding by a dense factorisation; small systems take it directly.
  const double pm = std::min(md, n), q = std::max(pm, 0.0) - 1;
  // Closed form of the sum of (md - k)(n - k) for k from 0 to pm - 1. With 3 rows and 2 unknowns
  // it is 12 - 5 + 1 = 8, the same as 3 × 2 + 2 × 1, and the estimate is 80 × 6 + 12 × 8 = 576,
  // far below the limit.
  const double f = pm * md * n - (md + n) * pm * q / 2 + (2 * pm - 1) * q * pm / 6;
  const double estimate = 80 * md * n + 12 * std::max(f, 0.0);
  std::optional<Verdict> verdict;
  std::optional<RowBasis> last_pass, extended_basis;
  if (estimate > kDenseTestLimit) {
    for (int pass = 0; pass < 2 && !verdict; ++pass) {
      RowBasis b;
      // A kept basis belongs to the problem's own values, so it serves only when no solve moved
      // them.
      if (pass == 0 && fast && !moved && cp.basis) {
        b = *cp.basis;
        fit_columns(b, cp.free.size());
      } else {
        b = fresh_basis(s, cp, x);
      }
      RowBasis extended;
      const Verdict v = test_against_basis(s, cp, x, b, extended);
      last_pass = std::move(b);
      if (v == Verdict::Independent) verdict = v, extended_basis = std::move(extended);
      else if (v == Verdict::Redundant) verdict = v;
      else if (v == Verdict::Inconclusive) break;
    }
  }
  bool dense = false;
  if (!verdict) {
    dense = true;
    s.work += estimate / 400;
    verdict = redundancy(p, x, id, false) ? Verdict::Redundant : Verdict::Independent;
  }
  // After a move the basis belongs to the solved values, not the kept ones, and is not stored.
  // Otherwise an accepted candidate leaves the extended basis, or none if the dense test decided,
  // as its rows are then in no basis; a refused one leaves the basis without its rows.
  if (!moved) {
    if (*verdict == Verdict::Independent) cp.basis = dense ? std::nullopt : std::move(extended_basis);
    else cp.basis = std::move(last_pass);
  }
  if (*verdict == Verdict::Redundant) return std::unexpected(SolveError{SolveError::Kind::Redundant});
  if (moved) apply_layout_values(p.layout, d, x);
  d.constraints.push_back(c);
  return moved;
}

std::expected<std::uint32_t, SolveError> try_add_inferred_constraint(AutoConstrainState& s, doc::Drawing& d,
                                                                     doc::Constraint c) {
  // These kinds go through the ordinary add, which does not maintain the clusters, so the state is
  // rebuilt whether or not the add succeeded. The work total is carried over because a new state
  // starts at 0.
  if (is_dimensional(c.kind) || c.kind == ConstraintKind::Fix) {
    auto added = add_constraint(d, std::move(c), s.options, false);
    if (auto rebuilt = build_autoconstrain_state(d, s.options)) {
      rebuilt->work = s.work;
      s = std::move(*rebuilt);
    }
    return added;
  }
  if (d.constraints.size() >= kMaxConstraints) return std::unexpected(SolveError::message_of("too many constraints"));
  // The id is only borrowed until acceptance: a refused candidate leaves next_id as it is, and the
  // next one takes the same number.
  const std::uint32_t id = s.next_id;
  c.id = id;
  if (auto why = validate_constraint(d, c)) return std::unexpected(constraint_error(id, *why));
  const std::vector<doc::Handle> handles = handles_of(c);
  const std::vector<std::size_t> touched = touched_clusters(s, handles);
  // Taken before check_candidate appends, this is the position the candidate will have.
  const std::size_t index = d.constraints.size();

  ClusterProblem* kept = nullptr;
  if (touched.size() == 1) {
    auto got = cluster_problem(s, d, touched.front());
    if (!got) return std::unexpected(got.error());
    kept = *got;
  }
  bool fast = false;
  if (kept) {
    const GroupProblem& p = kept->problem;
    // New entities are appended to the unknowns, so extending works only if none are needed or
    // nothing stands behind the entity slices. With entities filling 0 to 7 and 8 unknowns in all,
    // a new slice can start at 8; a ninth unknown would already hold that place, and the problem
    // is built anew.
    std::size_t entity_end = 0;
    for (const LayoutRecord& r : p.layout.records) entity_end = std::max<std::size_t>(entity_end, r.first + r.count);
    fast = std::all_of(handles.begin(), handles.end(), [&](doc::Handle h) { return p.layout.record_index.contains(h); }) ||
           p.x.size() == entity_end;
  }

  if (fast) {
    // The cluster's problem is extended by the candidate and cut back when refused.
    const std::size_t ci = touched.front();
    // Taken out of the state while it is changed: an early return then leaves the cluster without
    // a problem, to be rebuilt on next use, not with a half-extended one.
    ClusterProblem cp = std::move(*s.clusters[ci]->problem);
    s.clusters[ci]->problem.reset();
    GroupProblem& p = cp.problem;
    const std::size_t blocks = p.blocks.size(), records = p.layout.records.size(), unknowns = p.x.size();
    const std::size_t free_before = cp.free.size();
    std::uint64_t budget = kBuildBudget;
    add_to_layout(p.layout, d, handles, budget);
    // Only values past the old end are copied, so the existing unknowns keep their current values;
    // the min keeps the start within a shorter layout list.
    p.x.insert(p.x.end(), p.layout.values.begin() + static_cast<std::ptrdiff_t>(std::min(unknowns, p.layout.values.size())),
               p.layout.values.end());
    auto block = constraint_block(c, c.kind, p, 0.0);
    if (!block) return std::unexpected(constraint_error(id, block.error()));
    // Dependencies are read before the block is moved away, and both lists must stay parallel.
    p.block_deps.push_back(block_dependencies(p.layout, *block));
    p.blocks.push_back(std::move(*block));
    set_weights_and_tolerance(p, s.options);
    cp.free = free_unknowns(p, std::nullopt);
    auto checked = check_candidate(s, d, c, cp, true);
    if (checked) {
      merge_into_cluster(s, touched, index, handles, *checked ? std::nullopt : std::optional<ClusterProblem>(std::move(cp)));
      s.next_id = after(id);
      return id;
    }
    // Once the layout has gained records it is not cut back; the problem is given up and rebuilt
    // later.
    if (p.layout.records.size() != records || !s.clusters[ci]) return std::unexpected(checked.error());
    p.blocks.resize(blocks);
    p.block_deps.resize(blocks);
    p.x.resize(unknowns);
    set_weights_and_tolerance(p, s.options);
    cp.free = free_unknowns(p, std::nullopt);
    // check_candidate may have left a basis as wide as the extended problem, so it is trimmed to
    // the earlier free count.
    if (cp.basis) fit_columns(*cp.basis, free_before);
    s.clusters[ci]->problem = std::move(cp);
    return std::unexpected(checked.error());
  }

  std::vector<std::size_t> indices;
  for (std::size_t t : touched)
    if (t < s.clusters.size() && s.clusters[t])
      indices.insert(indices.end(), s.clusters[t]->constraints.begin(), s.clusters[t]->constraints.end());
  // Brings the constraints of several clusters back into drawing order.
  std::sort(indices.begin(), indices.end());
  std::vector<const doc::Constraint*> cs;
  for (std::size_t i : indices)
    if (i < d.constraints.size()) cs.push_back(&d.constraints[i]);
  // The candidate goes last, since check_candidate and fresh_basis take the last block to be its
  // own.
  cs.push_back(&c);
  s.work += 4.0 * static_cast<double>(cs.size());
  std::vector<ConstraintIssue> issues;
  std::uint64_t budget = kBuildBudget;
  auto built = build_group_problem(d, s.values, cs, s.options, issues, budget);
  if (!built) return std::unexpected(built.error());
  for (const ConstraintIssue& i : issues)
    if (i.id == id) return std::unexpected(constraint_error(id, i.message));
  // Also guards the dereference below: when no problem was built, or the candidate yields no
  // equations, it is refused here.
  const bool has_block = *built && std::any_of((*built)->blocks.begin(), (*built)->blocks.end(),
                                               [&](const EquationBlock& b) { return b.constraint_id == id; });
  if (!has_block) return std::unexpected(constraint_error(id, "could not be interpreted"));
  ClusterProblem cp{std::move(**built), {}, std::nullopt};
  cp.free = free_unknowns(cp.problem, std::nullopt);
  auto checked = check_candidate(s, d, c, cp, false);
  if (!checked) return std::unexpected(checked.error());
  // Merging waits for acceptance, so a conflict across two clusters leaves both separate, each
  // with its own constraints.
  merge_into_cluster(s, touched, index, handles, *checked ? std::nullopt : std::optional<ClusterProblem>(std::move(cp)));
  s.next_id = after(id);
  return id;
}

}  // namespace quodra::constraints
