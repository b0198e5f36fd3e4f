// The damped least-squares iteration that drives residual equations over free,
// weighted unknowns to zero. Each step is the correction of least weighted length,
// solved in the space of the equations (m × m), since constraint systems usually have
// more unknowns than equations.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace quodra::constraints {

/// The most residual rows one solve takes; larger systems are refused before any
/// allocation of that size.
inline constexpr std::size_t kMaxRows = 800;

struct LmResult {
  std::vector<double> x;  // the start values when no step was accepted
  double work = 0.0;      // an operation count callers add to their effort budgets
  bool converged = false; // the largest absolute residual at x is within the tolerance
};

/// Appends the residuals at x to the (emptied) output list.
using ResidualFn = std::function<void(std::span<const double> x, std::vector<double>& out)>;
/// Row i: pairs (free column, partial derivative) of residual i.
using JacobianFn =
    std::function<std::vector<std::vector<std::pair<std::size_t, double>>>(std::span<const double> x, std::size_t rows)>;

/// The largest absolute residual; infinite when one is not finite.
double max_abs_residual(std::span<const double> r);

LmResult lm_solve(const ResidualFn& residuals, const JacobianFn& jacobian, std::span<const double> x0,
                  std::span<const std::size_t> free, std::span<const double> weights, double tolerance,
                  std::uint64_t max_iterations);

/// Central differences, row-major: rows × free.size().
std::vector<double> finite_difference_jacobian(const ResidualFn& residuals, std::span<const double> x,
                                               std::span<const std::size_t> free, std::size_t rows);
/// A Jacobian callback over central differences, keeping the entries that are not zero.
JacobianFn difference_jacobian_rows(ResidualFn residuals, std::vector<std::size_t> free);

}  // namespace quodra::constraints
