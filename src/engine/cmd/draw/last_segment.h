// Where a continuation starts: the end point and direction of travel of the most
// recently drawn line, open polyline or arc of the current space.
#pragma once

#include <optional>

#include "geom/types.h"

namespace quodra::engine {

struct Session;

struct LastSegmentEnd {
  geom::Vec2 point;
  geom::Vec2 direction;  // unit, except for a degenerate last polyline span
};

/// Walks the current space from the last entity in draw order back to the first.
std::optional<LastSegmentEnd> last_segment_end_and_direction(const Session& session);

}  // namespace quodra::engine
