// The arcs that arc-length and arc angular dimensions measure: an arc of the drawing
// in its normalised form, the dimension over it, and the part of it between two points.
#pragma once

#include <optional>

#include "doc/entity/annotation_kinds.h"
#include "doc/handle.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// An arc sweeping counter-clockwise from `start` to `end`, both in [0, 2π), with a
/// radius that is not negative.
struct DimArc {
  geom::Vec2 center;
  double radius = 0.0;
  double start = 0.0;
  double end = 0.0;
  geom::Vec2 start_point() const;
  geom::Vec2 end_point() const;
};

/// The arc the handle names in the current drawing (model space, then each layout),
/// its angles normalised and its radius made positive; none for anything else.
std::optional<DimArc> arc_of(const Session& session, doc::Handle handle);

/// The arc length dimension of the arc whose dimension arc passes through `at`.
doc::Dimension arc_length_dimension(const Session& session, const DimArc& arc, geom::Vec2 at);

/// The part of the arc between the points a and b (by their angles from the centre;
/// a point off the arc counts at the nearer end); none when both come to the same place.
std::optional<DimArc> partial_arc(const DimArc& arc, geom::Vec2 a, geom::Vec2 b);

}  // namespace quodra::engine
