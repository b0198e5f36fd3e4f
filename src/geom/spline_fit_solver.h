// The linear systems of spline fitting: collocation and normal-equation matrices whose
// rows hold a short run of non-zero entries, solved by banded Gaussian elimination.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace quodra::geom {

/// A square matrix kept row by row as the run from each row's first stored column to its
/// last, so that a banded system of thousands of rows costs memory in its band only.
class FitMatrix {
 public:
  explicit FitMatrix(std::size_t n) : rows_(n) {}
  /// From dense rows; a row of another length makes the matrix fail to solve.
  static FitMatrix from_dense(const std::vector<std::vector<double>>& rows);

  std::size_t size() const { return rows_.size(); }
  double at(std::size_t r, std::size_t c) const;
  void add(std::size_t r, std::size_t c, double v);

 private:
  friend std::optional<std::vector<double>> solve_fit_system(FitMatrix a, std::vector<double> b);
  struct Row {
    std::size_t first = 0;  // column of values[0]
    std::vector<double> values;
  };
  double& cell(std::size_t r, std::size_t c);  // grows the row's run to hold c
  std::vector<Row> rows_;
  bool ragged_ = false;
};

/// x with A·x = b by elimination with partial pivoting over the band (a row joins at the
/// column of its first non-zero entry); none when the shapes differ or a pivot is below
/// 1e-14. Non-finite entries are not rejected: they reach the solution.
std::optional<std::vector<double>> solve_fit_system(FitMatrix a, std::vector<double> b);

}  // namespace quodra::geom
