// The spline record: a B-spline of degree 1 to 64, rational when it carries weights,
// with the fit points and options it was made from kept for editing.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "geom/types.h"

namespace quodra::geom {

enum class KnotSpacing : std::uint8_t { Chord, SqrtChord, Uniform };

struct FitOptions {
  KnotSpacing knots = KnotSpacing::Chord;
  std::optional<Vec2> start_tangent;
  std::optional<Vec2> end_tangent;
  double tolerance = 0.0;
  friend bool operator==(const FitOptions&, const FitOptions&) = default;
};

/// A valid record has control.size() + degree + 1 non-decreasing knots, and either no
/// weights or one per control point. `fit` and `closed` are never read by evaluation.
struct Spline {
  std::uint64_t degree = 3;
  std::vector<double> knots;
  std::vector<Vec2> control;
  std::vector<double> weights;
  std::vector<Vec2> fit;
  bool closed = false;
  FitOptions fit_opts;
  friend bool operator==(const Spline&, const Spline&) = default;
};

/// Maps control and fit points; end tangents are turned by the linear part and made
/// unit length, or dropped when their image is not longer than 1e-9.
void transform_spline(Spline& spline, const Affine2& t);

}  // namespace quodra::geom
