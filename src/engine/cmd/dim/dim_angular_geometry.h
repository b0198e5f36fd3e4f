// The geometry of angular dimensions: the vertex and legs from two lines, three points
// or an arc, the leg end of a line that faces the dimension arc, and the two-line
// angular dimension with its associations.
#pragma once

#include <optional>
#include <vector>

#include "doc/entity/annotation_kinds.h"
#include "doc/handle.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// A picked line as its start and end.
struct DimLine {
  geom::Vec2 start;
  geom::Vec2 end;
};

/// The vertex of an angle and a point on each of its legs.
struct AngleDefinition {
  geom::Vec2 vertex;
  geom::Vec2 first;
  geom::Vec2 second;
};

/// What the angular command has gathered so far; the first of these that is complete
/// defines the angle: an arc (centre, start point, end point), three points (vertex,
/// first and second end), two lines (their crossing and the far end of each).
struct AnglePicks {
  std::optional<AngleDefinition> arc;
  std::vector<geom::Vec2> points;
  std::optional<DimLine> first_line;
  std::optional<DimLine> second_line;
};

/// The crossing of the two infinite lines; none when they are parallel or one has no
/// length.
std::optional<geom::Vec2> dim_line_crossing(const DimLine& a, const DimLine& b);

std::optional<AngleDefinition> angle_definition(const AnglePicks& picks);

/// The two-line angular dimension between the lines the handles name (model space,
/// then each layout), its arc through `at`: each line from its other end to the end
/// that bounds the angle toward `at` (p13 → p14 and p15 → defpt, the first turning
/// counter-clockwise onto the second), attached to both lines unless DIMASSOC is 0;
/// none when either is not a line or they are parallel. Not added.
std::optional<doc::Dimension> angular_dimension_from_lines(const Session& session, doc::Handle first,
                                                           doc::Handle second, geom::Vec2 at);

}  // namespace quodra::engine
