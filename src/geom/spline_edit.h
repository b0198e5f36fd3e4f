// Exact, shape-preserving edits of a spline: knot insertion, cutting at a parameter,
// the piece between two parameters, clamping both ends, reversal. Each returns a new
// record (none when the edit cannot be made) and works on homogeneous control points,
// so rational curves are cut exactly.
#pragma once

#include <optional>
#include <utility>

#include "geom/spline.h"

namespace quodra::geom {

/// Boehm insertion of t (clamped to the domain) once; after equal knots. None for an
/// invalid record, 50000 or more control points, or a non-finite t.
std::optional<Spline> spline_insert_knot(const Spline& s, double t);

/// The parts before and after t, t raised to full multiplicity first; not checked.
std::optional<std::pair<Spline, Spline>> spline_split_by_insertion(const Spline& s, double t);

/// The same for t strictly inside the domain (by more than 1e-12), both parts valid.
std::optional<std::pair<Spline, Spline>> spline_split(const Spline& s, double t);

/// The part between a < b; bounds beyond the domain leave that end as it is.
std::optional<Spline> spline_sub_curve(const Spline& s, double a, double b);

/// The same curve over its domain with end knots of full multiplicity.
std::optional<Spline> spline_clamp_ends(const Spline& s);

/// The curve run backwards: knots mirrored, control, weights and fit points reversed,
/// end tangents exchanged and negated.
Spline spline_reverse(const Spline& s);

}  // namespace quodra::geom
