// Constraints compiled into equation blocks, and the residual rows of a block: reals
// that are all zero exactly when the constraint holds.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "constraints/kinds.h"
#include "constraints/layout.h"

namespace quodra::constraints {

enum class EquationForm : std::uint8_t {
  TwoPoints, PointLine, PointCircle, OneLine, PointPair, TwoLines, TwoCircles, LineCircle, ThreeLines, OneCircle,
  OneArc, LineAngle, FixedPoint, FixedObject, PointEllipse, LineEllipse, CurvesAtParameters, CurveEndOnCurve,
  CurveEndsJoined,
};

struct EquationBlock {
  std::vector<doc::GeomRef> refs;
  std::vector<double> extra_start;  // the two contact parameters of CurvesAtParameters
  EquationForm form = EquationForm::TwoPoints;
  bool flip_a = false, flip_b = false, curvature = false;
  std::uint64_t end_ref = 0;
  double fix_x = 0.0, fix_y = 0.0;
  // The target: drawing units, or radians for angles; for internal circle tangency the
  // orientation factor of the radius difference.
  double value = 0.0;
  double sign = 1.0;  // which side, order or turning direction the constraint keeps
  std::uint64_t rows = 0;
  std::uint64_t extra_index = 0;
  std::uint32_t constraint_id = 0;
  ConstraintKind kind = ConstraintKind::Coincident;
};

/// Appends exactly `block.rows` reals; missing geometry gives zeros, so the rows of the
/// blocks after it never shift.
void block_residuals(const EquationBlock& block, const GeometryLayout& layout, std::span<const double> x,
                     std::vector<double>& rows);
/// The current value of a dimensional block: drawing units, angles in degrees.
double measure_block(const EquationBlock& block, const GeometryLayout& layout, std::span<const double> x);

/// The block of one constraint, or its refusal text. `value` is the evaluated value of a
/// dimensional constraint (degrees for angles), ignored by geometric kinds.
std::expected<EquationBlock, std::string> constraint_equations(const doc::Constraint& c, ConstraintKind kind,
                                                               const GeometryLayout& layout,
                                                               std::span<const double> values, double value);

/// The distance of P from the ellipse, measured so that it is zero exactly on it.
double ellipse_residual(const struct EllipseRef& e, geom::Vec2 p);

}  // namespace quodra::constraints
