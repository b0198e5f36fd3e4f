// The floor-plan sample of quodra-cli: a two-room plan in inches.
#pragma once

#include "doc/drawing.h"

namespace quodra::cli {

/// Walls, a door, two windows, room names, one dimension and furniture on the five
/// layers A-WALL to A-FURN; 16 model-space entities.
doc::Drawing build_floorplan_sample();

}  // namespace quodra::cli
