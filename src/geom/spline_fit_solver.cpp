// Banded Gaussian elimination for the collocation and normal-equation systems of fitting.
#include "geom/spline_fit_solver.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace quodra::geom {

// Each row is stored whole from column 0, leading zeros included, because Row::first keeps its
// default of 0. A wrong row length is only noted in ragged_ here, and solve_fit_system turns it
// into an empty result.
FitMatrix FitMatrix::from_dense(const std::vector<std::vector<double>>& rows) {
  FitMatrix m(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].size() != rows.size()) m.ragged_ = true;
    m.rows_[r].values = rows[r];
  }
  return m;
}

// A column outside the stored run reads as 0, so callers may ask for any column of an existing
// row.
double FitMatrix::at(std::size_t r, std::size_t c) const {
  const Row& row = rows_[r];
  if (c < row.first || c - row.first >= row.values.size()) return 0.0;
  return row.values[c - row.first];
}

// The run stays contiguous: a gap is filled with zeros. With a run starting at column 3, asking
// for column 1 inserts two zeros in front and sets first to 1. The reference lasts only until the
// same row grows again.
double& FitMatrix::cell(std::size_t r, std::size_t c) {
  Row& row = rows_[r];
  if (row.values.empty()) {
    row.first = c;
    row.values.push_back(0.0);
  } else if (c < row.first) {
    row.values.insert(row.values.begin(), row.first - c, 0.0);
    row.first = c;
  } else if (c - row.first >= row.values.size()) {
    row.values.resize(c - row.first + 1, 0.0);
  }
  return row.values[c - row.first];
}

void FitMatrix::add(std::size_t r, std::size_t c, double v) { cell(r, c) += v; }

namespace {

// Magnitudes ranked by their bit patterns, so that a NaN outranks every number.
std::uint64_t magnitude_rank(double v) { return std::bit_cast<std::uint64_t>(std::fabs(v)); }

}  // namespace

// Traced on rows {2, 1} and {4, 3} with b = {3, 7}: the second row is the pivot of column 0, w is
// 0.5, the first row becomes {0, -0.5} and its b -0.5. Back substitution gives x[1] = 1, then x[0]
// = (7 - 3) / 4 = 1.
std::optional<std::vector<double>> solve_fit_system(FitMatrix a, std::vector<double> b) {
  const std::size_t n = a.size();
  if (b.size() != n || a.ragged_) return std::nullopt;
  for (const FitMatrix::Row& row : a.rows_)
    if (row.first + row.values.size() > n) return std::nullopt;

  // last[r]: last non-zero column; buckets[c]: rows whose first non-zero is in column c.
  std::vector<std::size_t> last(n, 0);
  std::vector<std::vector<std::size_t>> buckets(n);
  for (std::size_t r = 0; r < n; ++r) {
    const FitMatrix::Row& row = a.rows_[r];
    // The run's size stands for "no non-zero found". An all-zero row enters no bucket, so the
    // columns run out of candidate rows and the solve returns nothing.
    std::size_t first = row.values.size();
    for (std::size_t k = 0; k < row.values.size(); ++k)
      if (row.values[k] != 0.0) {
        if (first == row.values.size()) first = k;
        last[r] = row.first + k;
      }
    if (first < row.values.size()) buckets[row.first + first].push_back(r);
  }

  std::vector<std::size_t> working, pivot_of(n, 0);
  for (std::size_t j = 0; j < n; ++j) {
    // Rows starting further right hold 0 in column j and need no elimination yet.
    working.insert(working.end(), buckets[j].begin(), buckets[j].end());
    if (working.empty()) return std::nullopt;
    std::size_t best = 0;
    for (std::size_t i = 1; i < working.size(); ++i)
      if (magnitude_rank(a.at(working[i], j)) >= magnitude_rank(a.at(working[best], j))) best = i;
    const std::size_t p = working[best];
    const double pv = a.at(p, j);
    if (std::fabs(pv) < 1e-14) return std::nullopt;
    working[best] = working.back();
    working.pop_back();
    for (std::size_t r : working) {
      const double w = a.at(r, j) / pv;
      if (w == 0.0) continue;
      // Fill-in can reach past the row's own end as far as last[p], so cell grows the run, and
      // last[r] has to follow.
      for (std::size_t k = j; k <= last[p]; ++k) a.cell(r, k) -= w * a.at(p, k);
      b[r] -= w * b[p];
      last[r] = std::max(last[r], last[p]);
    }
    pivot_of[j] = p;
  }

  std::vector<double> x(n, 0.0);
  // Rows were never moved, so pivot_of tells which row solves column j.
  for (std::size_t j = n; j-- > 0;) {
    const std::size_t p = pivot_of[j];
    double sum = b[p];
    for (std::size_t k = j + 1; k <= last[p]; ++k) sum -= a.at(p, k) * x[k];
    x[j] = sum / a.at(p, j);
  }
  return x;
}

}  // namespace quodra::geom
