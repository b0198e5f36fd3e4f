// The boundary of a hatch around an internal point: the loop that encloses the point,
// then its islands, found among the shown objects of the space being worked in.
#pragma once

#include <expected>
#include <vector>

#include "doc/drawing.h"
#include "doc/entity/entity.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// The outer loop (outer, its bounding objects as sources) first, then the islands that
/// single closed objects form, then those that several open objects form. "Valid hatch
/// boundary not found." when no closed region encloses the point.
std::expected<std::vector<doc::HatchLoop>, CommandError> hatch_boundaries_at_point(const Session& session,
                                                                                   geom::Vec2 point);

/// The chains one object gives a boundary search: its outline, with rays and
/// construction lines cut to a segment reaching 4 × max(S, 1) each way from their
/// defining points, S being the width plus height of the searched box.
std::vector<std::vector<geom::Vec2>> entity_boundary_chains(const doc::Drawing& drawing, const doc::Entity& entity,
                                                               double tolerance, const geom::Extents& space_box);

/// Where the linework around a point is open: the free ends of the connected pieces
/// whose box holds the point (at most 64, nearest first), the ends a boundary search
/// there could not close; and the size of the searched space, for sizing their marks.
struct HatchBoundaryGaps {
  std::vector<geom::Vec2> ends;
  double space_size = 0;
};
HatchBoundaryGaps hatch_boundary_gaps(const Session& session, geom::Vec2 point);

/// Width plus height of the box, an overflowing difference taken as the largest double;
/// 0 for an empty box. The boundary searches take their tolerances from it.
double box_size(const geom::Extents& box);

/// How finely the boundary searches of a space flatten curves: the width plus height of
/// its shown objects' box / 20000.
double hatch_search_flattening(const doc::Drawing& drawing, const doc::EntityStore& space);

/// HPGAPTOL read as a real and clamped to 0 … 5000 (0 when missing or unreadable).
double hatch_gap_tolerance(const doc::Drawing& drawing);

/// Even-odd containment by horizontal crossings (points on the outline may go either way).
bool crossing_rule_inside(const std::vector<geom::Vec2>& polygon, geom::Vec2 p);
/// The unsigned shoelace area; 0 for fewer than 3 points.
double shoelace_area(const std::vector<geom::Vec2>& polygon);

}  // namespace quodra::engine
