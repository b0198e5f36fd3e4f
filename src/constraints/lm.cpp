// The least-squares iteration and the central-difference Jacobian.
#include "constraints/lm.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>

namespace quodra::constraints {

namespace {

// Solves residual equations by damped least squares, with the linear system formed over the
// equations and not over the unknowns. From the start values, each round asks the Jacobian
// callback for sparse rows, multiplies the weighted Jacobian by its transpose, and tries steps
// under growing damping until one lowers the sum of squares. The elimination helper solves each
// damped system in place, and its failure counts as a rejected trial. A residual callback without
// analytic derivatives can be wrapped in a central-difference Jacobian, whose columns follow the
// list of free unknowns.
double sum_sq(const std::vector<double>& r) {
  double s = 0.0;
  for (double v : r) s += v * v;
  return s;
}

// Gaussian elimination with partial pivoting (first row on ties); false when a pivot
// is negligible against the matrix's largest entry or the solution is not finite.
bool eliminate(Eigen::MatrixXd& s, Eigen::VectorXd& b, Eigen::VectorXd& y) {
  const Eigen::Index m = s.rows();
  double big = 0.0;
  for (Eigen::Index i = 0; i < m; ++i)
    for (Eigen::Index j = 0; j < m; ++j)
      if (!std::isnan(s(i, j))) big = std::max(big, std::abs(s(i, j)));
  for (Eigen::Index l = 0; l < m; ++l) {
    Eigen::Index p = l;
    for (Eigen::Index r = l + 1; r < m; ++r)
      if (std::abs(s(r, l)) > std::abs(s(p, l))) p = r;
    // The negated less-than makes a NaN pivot fail too. With a largest entry of 1e6, a pivot has
    // to exceed 1e-9.
    if (!(std::max(big, 1e-300) * 1e-15 < std::abs(s(p, l)))) return false;
    if (p != l) {
      s.row(l).swap(s.row(p));
      std::swap(b(l), b(p));
    }
    for (Eigen::Index r = l + 1; r < m; ++r) {
      const double f = s(r, l) / s(l, l);
      if (f == 0.0) continue;
      s.row(r).segment(l, m - l) -= f * s.row(l).segment(l, m - l);
      b(r) -= f * b(l);
    }
  }
  y.resize(m);
  for (Eigen::Index i = m - 1; i >= 0; --i) {
    double acc = b(i);
    for (Eigen::Index k = i + 1; k < m; ++k) acc -= s(i, k) * y(k);
    y(i) = acc / s(i, i);
    if (!std::isfinite(y(i))) return false;
  }
  return true;
}

}  // namespace

// std::max would silently drop a NaN, so each value is tested first. An empty list gives 0.
double max_abs_residual(std::span<const double> r) {
  double m = 0.0;
  for (double v : r) {
    if (!std::isfinite(v)) return std::numeric_limits<double>::infinity();
    m = std::max(m, std::abs(v));
  }
  return m;
}

// The step is -W Jᵀ y, where y solves (J W Jᵀ + damping) y = r. Only entries of x named in `free`
// move. The first call fixes m, so the residual callback has to give the same number of residuals
// at every x.
LmResult lm_solve(const ResidualFn& residuals, const JacobianFn& jacobian, std::span<const double> x0,
                  std::span<const std::size_t> free, std::span<const double> weights, double tolerance,
                  std::uint64_t max_iterations) {
  LmResult out;
  out.x.assign(x0.begin(), x0.end());
  std::vector<double> r, trial_r;
  residuals(out.x, r);
  const std::size_t m = r.size();
  out.work = 40.0 * static_cast<double>(m);
  double norm = max_abs_residual(r);
  if (m == 0 || tolerance >= norm) {
    out.converged = true;
    return out;
  }
  if (m > kMaxRows || free.empty()) return out;
  const std::size_t nf = free.size(), n = out.x.size();
  std::vector<double> w(nf, 1.0);
  // A larger weight makes an unknown move less: weight 4 gives w = 0.25. Free indices past the end
  // of the weights keep 1, and the floor avoids dividing by a zero weight.
  for (std::size_t j = 0; j < nf; ++j)
    if (free[j] < weights.size()) w[j] = 1.0 / std::max(weights[free[j]], 1e-12);
  double cost = sum_sq(r), lambda = 1e-10;
  const double md = static_cast<double>(m);
  std::vector<std::vector<std::pair<std::size_t, double>>> columns(nf);
  Eigen::MatrixXd a(m, m), s(m, m);
  Eigen::VectorXd b(m), y(m);
  for (std::uint64_t it = 0; it < max_iterations; ++it) {
    auto rows = jacobian(out.x, m);
    double nnz = 0;
    for (auto& c : columns) c.clear();
    // The work counts every pair handed back, rows beyond the residuals included, though
    // only the first m rows take part.
    for (const auto& row : rows) nnz += static_cast<double>(row.size());
    // Rows are visited in ascending order, so each column lists its rows ascending. The product
    // below relies on this to fill only the upper triangle.
    for (std::size_t i = 0; i < rows.size() && i < m; ++i)
      for (const auto& [j, v] : rows[i])
        if (j < nf) columns[j].emplace_back(i, v);
    a.setZero();
    double colsq = 0;
    for (std::size_t j = 0; j < nf; ++j) {
      const auto& col = columns[j];
      colsq += static_cast<double>(col.size()) * static_cast<double>(col.size());
      for (std::size_t p = 0; p < col.size(); ++p)
        for (std::size_t q = p; q < col.size(); ++q) a(col[p].first, col[q].first) += w[j] * col[p].second * col[q].second;
    }
    for (std::size_t i = 0; i < m; ++i)
      for (std::size_t k = i + 1; k < m; ++k) a(k, i) = a(i, k);
    out.work += 80 * nnz + md * md + 1.5 * colsq;
    // The largest diagonal entry scales the damping, which makes lambda relative to the size of
    // the system.
    double peak = 0.0;
    for (std::size_t i = 0; i < m; ++i)
      if (!std::isnan(a(i, i))) peak = std::max(peak, a(i, i));
    bool accepted = false;
    // Each rejected trial raises lambda tenfold, so starting from 1e-10 the twelfth trial uses 10.
    // The product `a` stays valid throughout because x has not moved.
    for (int trial = 0; trial < 12; ++trial) {
      // Elimination overwrites s and b, so both are rebuilt for each trial.
      s = a;
      s.diagonal().array() += lambda * std::max(peak, 1e-12);
      for (std::size_t i = 0; i < m; ++i) b(i) = r[i];
      out.work += 2 * nnz + (2 * md * md * md) / 3 + 40 * md;
      bool ok = eliminate(s, b, y);
      if (ok) {
        std::vector<double> cand = out.x;
        for (std::size_t j = 0; j < nf; ++j) {
          if (free[j] >= n) continue;
          double step = 0;
          for (const auto& [i, v] : columns[j]) step += v * y(i);
          cand[free[j]] -= w[j] * step;
        }
        trial_r.clear();
        residuals(cand, trial_r);
        const double c2 = sum_sq(trial_r);
        if (std::isfinite(c2) && c2 < cost) {
          out.x = std::move(cand);
          std::swap(r, trial_r);
          cost = c2;
          lambda = std::max(lambda * 0.1, 1e-15);
          accepted = true;
          break;
        }
      }
      lambda *= 10;
    }
    norm = max_abs_residual(r);
    // Twelve rejected trials end the solve unconverged, with x at the last accepted point.
    if (!accepted || tolerance >= norm) {
      out.converged = tolerance >= norm;
      return out;
    }
  }
  out.converged = tolerance >= max_abs_residual(r);
  return out;
}

std::vector<double> finite_difference_jacobian(const ResidualFn& residuals, std::span<const double> x0,
                                               std::span<const std::size_t> free, std::size_t rows) {
  std::vector<double> out(rows * free.size(), 0.0);
  std::vector<double> x(x0.begin(), x0.end()), rp, rm;
  for (std::size_t j = 0; j < free.size(); ++j) {
    const std::size_t k = free[j];
    if (k >= x.size()) continue;
    // The shift grows with the value: 50 moves by 5e-6, while values up to 1 in size move by 1e-7.
    const double keep = x[k], h = std::max(std::abs(keep), 1.0) * 1e-7;
    rp.clear();
    rm.clear();
    x[k] = keep + h;
    residuals(x, rp);
    x[k] = keep - h;
    residuals(x, rm);
    x[k] = keep;
    for (std::size_t i = 0; i < rows; ++i) {
      // A residual missing on one side counts as 0, and a quotient that is not finite becomes 0.
      const double d = ((i < rp.size() ? rp[i] : 0.0) - (i < rm.size() ? rm[i] : 0.0)) / (2 * h);
      out[i * free.size() + j] = std::isfinite(d) ? d : 0.0;
    }
  }
  return out;
}

// The column in each pair is a position in `free`, not an index into x: with free {4, 7}, the
// derivative by x[7] is stored under 1. The solver therefore has to be given the same list.
JacobianFn difference_jacobian_rows(ResidualFn residuals, std::vector<std::size_t> free) {
  return [residuals = std::move(residuals), free = std::move(free)](std::span<const double> x, std::size_t rows) {
    const std::vector<double> dense = finite_difference_jacobian(residuals, x, free, rows);
    std::vector<std::vector<std::pair<std::size_t, double>>> out(rows);
    for (std::size_t i = 0; i < rows; ++i)
      for (std::size_t j = 0; j < free.size(); ++j)
        if (const double v = dense[i * free.size() + j]; v != 0.0 || std::isnan(v)) out[i].emplace_back(j, v);
    return out;
  };
}

}  // namespace quodra::constraints
