// The five-point Gauss–Legendre rule that the arc-length integrals share.
#pragma once

#include <array>
#include <cstddef>

namespace quodra::geom {

/// ∫ f over [a, b] by the five-point rule.
template <class F>
double gauss_legendre5(F&& f, double a, double b) {
  static constexpr std::array<double, 5> x{-0.90617984593866399280, -0.53846931010568309104, 0.0,
                                           0.53846931010568309104, 0.90617984593866399280};
  static constexpr std::array<double, 5> w{0.23692688505618908751, 0.47862867049936646804, 128.0 / 225.0,
                                           0.47862867049936646804, 0.23692688505618908751};
  const double h = (b - a) / 2, c = (a + b) / 2;
  double sum = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) sum += w[i] * f(c + h * x[i]);
  return sum * h;
}

}  // namespace quodra::geom
