// A spline cut at its knots into Bézier pieces in homogeneous form, for the searches and
// integrals that evaluate one curve thousands of times: an evaluation is then one
// de Casteljau pass over degree + 1 points instead of a knot search and a basis triangle.
#pragma once

#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "geom/spline.h"

namespace quodra::geom {

/// |v| without hypot's cost where squaring can neither overflow nor underflow.
inline double fast_hypot(Vec2 v) {
  const double q = v.x * v.x + v.y * v.y;
  return q > 1e-290 && q < 1e290 ? std::sqrt(q) : length(v);
}

class SplinePieces {
 public:
  /// Beyond this many pieces a closest-point search by pieces could cost far more than
  /// an even sampling of the whole curve; callers sample instead.
  static constexpr std::size_t kMaxSearched = 2000;

  /// None for an invalid record, an empty domain or an empty last span, a span too short
  /// for its reciprocal, and a non-finite knot, weight or control point: those keep the
  /// general evaluation.
  static std::optional<SplinePieces> make(const Spline& s);

  double lo() const { return starts_.front(); }
  double hi() const { return starts_.back(); }
  /// The number of pieces: the non-empty knot spans.
  std::size_t size() const { return inv_width_.size(); }

  /// The point at t clamped to the domain (a non-finite t reads as lo); the same curve
  /// as spline_point_at, a knot belonging to the piece that starts there.
  Vec2 point(double t) const;
  /// The first derivative as spline_derivative_at gives it: (0, 0) where the weight sum
  /// vanishes or the result is not finite.
  Vec2 derivative(double t) const { return derivative_on(piece_at(t), t); }

  /// The piece whose stretch holds t (clamped to the domain): the one starting at t when
  /// t is an inner knot.
  std::size_t piece_at(double t) const;
  /// The derivative on a known piece, for loops that stay inside one; t is clamped to
  /// the piece's stretch.
  Vec2 derivative_on(std::size_t piece, double t) const;

  struct Jet {
    Vec2 point, d1, d2;  ///< the point and its first and second derivatives
  };
  /// Point with first and second derivatives; derivatives (0, 0) where the weight sum
  /// vanishes or a result is not finite.
  Jet jet(double t) const;

  /// Newton's method on the squared distance to q from t, on t's piece: a step is taken
  /// only when it stays on the piece and comes no farther from q (to rounding). Sampled
  /// searches end where distances stop differing in floating point, about √ε of the
  /// curve's size from the foot when q lies off the curve; these steps go the rest of the way.
  double polish_closest(Vec2 q, double t) const;

  /// The parameter of the curve point nearest q (finite): each piece whose control box
  /// could hold a nearer point than found so far is sampled at 2·degree + 2 steps, and
  /// every local minimum among its samples polished. Boxes bound pieces only when every
  /// weight is positive; otherwise every piece is sampled. Ties keep the lower parameter.
  double closest(Vec2 q) const;

 private:
  struct H {
    double x, y, w;
  };
  // Runs de Casteljau on piece i at s down to `level` points left, into out.
  void reduce(std::size_t i, double s, std::size_t level, H* out) const;
  template <std::size_t P>
  static void span_bezier(const H* control, const double* at_a, const double* at_b, std::size_t p, H* out);
  // t's place on piece i, clamped to [0, 1]; a non-finite t reads as 0.
  double local(std::size_t i, double t) const;
  // Evaluation on a given piece, also where t is the knot that ends it.
  Vec2 point_on(std::size_t i, double t) const;
  Jet jet_on(std::size_t i, double t) const;
  // Newton steps on piece i inside [a, b]; `converged`, when given, tells whether the
  // last step was below 1e-12 of the bracket (or the chord already normal).
  double newton_on(std::size_t i, Vec2 q, double t, double a, double b, bool* converged = nullptr) const;

  std::size_t degree_ = 0;
  bool rational_ = false;
  std::vector<double> starts_;     // piece i covers [starts_[i], starts_[i + 1]]
  std::vector<double> inv_width_;  // 1 / (starts_[i + 1] − starts_[i])
  std::vector<H> bezier_;          // degree + 1 homogeneous points per piece
  std::vector<Vec2> hodograph_;    // without weights: degree Bézier points of C′ per piece
  bool boxed_ = false;             // every weight positive: a piece lies in its points' box
};

}  // namespace quodra::geom
