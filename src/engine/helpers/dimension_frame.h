// The measuring frame of a linear or aligned dimension, from which trimming and
// extending a dimension work, and the failure of an extend that meets no edge.
#pragma once

#include <expected>

#include "doc/entity/entity.h"
#include "engine/session/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

/// The unit measuring direction (from the first definition point's side toward the
/// second's), where each extension line meets the dimension line, and the measured
/// distance (always above 1e-9).
struct DimensionFrame {
  geom::Vec2 direction;
  geom::Vec2 first_end;
  geom::Vec2 second_end;
  double measurement = 0.0;
};

/// "Only linear and aligned dimensions can be trimmed or extended." for other kinds,
/// "The dimension measures nothing." when there is no direction or distance.
std::expected<DimensionFrame, CommandError> dimension_frame(const doc::Dimension& dimension);

/// "Object does not intersect an edge."
CommandError no_edge_intersection_error();

}  // namespace quodra::engine
