// Entering a closed boundary point by point, with straight and arc pieces, before a
// polygonal viewport or viewport clip is made. The MVIEW and VPCLIP prompts share it.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "doc/entity/curve_kinds.h"
#include "engine/session/command.h"
#include "engine/session/prompt.h"
#include "geom/types.h"

namespace quodra::engine {

inline constexpr std::size_t kMaxBoundaryPoints = 10000;

struct PolygonBoundaryInput {
  std::vector<geom::PolyVertex> vertices;  // a vertex's bulge shapes the piece that starts at it
  bool arc_mode = false;                   // the next piece is an arc
};

/// What one answer did: nothing to report yet, the finished boundary (the state is then
/// empty), or a message for the user (the state is as it was).
struct BoundaryKeepAsking {};
struct BoundaryError {
  std::string message;
};
using BoundaryStep = std::variant<BoundaryKeepAsking, std::vector<geom::PolyVertex>, BoundaryError>;

BoundaryStep polygon_boundary_input(PolygonBoundaryInput& state, const CommandInput& input);

/// The refusal of an arc piece that cannot end at the point given.
BoundaryError invalid_arc_endpoint();

/// Fewer than three vertices is refused; in arc mode the last vertex gets the arc back
/// to the first one (straight when no such arc exists).
BoundaryStep close_polygonal_boundary(PolygonBoundaryInput& state);

Prompt polygon_boundary_prompt(const PolygonBoundaryInput& state);

/// The boundary closed through the cursor, as one polyline to draw.
doc::LwPolyline polygon_boundary_preview(const PolygonBoundaryInput& state, geom::Vec2 cursor);

}  // namespace quodra::engine
