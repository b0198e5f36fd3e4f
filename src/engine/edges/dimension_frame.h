// The measuring frame of a linear or aligned dimension: the direction it measures
// along, where its extension lines meet the dimension line, and what it measures.
#pragma once

#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include "doc/entity/entity.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct DimensionFrame {
  geom::Vec2 direction;   ///< unit, from the first definition point's side to the second's
  geom::Vec2 first_end;   ///< the first extension line on the dimension line
  geom::Vec2 second_end;  ///< the second extension line on the dimension line
  double measurement = 0.0;
};

/// "Only linear and aligned dimensions can be trimmed or extended." for other kinds,
/// "The dimension measures nothing." for a degenerate one.
std::expected<DimensionFrame, CommandError> dimension_frame(const doc::Dimension& dim);

/// The half-lines along which each end of the dimension grows: (p13, −d), (first end,
/// −d), (p14, d), (second end, d); none without a frame.
std::optional<std::vector<std::pair<geom::Vec2, geom::Vec2>>> dimension_extension_rays(const doc::Dimension& dim);

}  // namespace quodra::engine
