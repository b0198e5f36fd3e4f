// Moving the free ends of point chains onto nearby linework before a boundary search,
// so that an end drawn a hair short of (or past) a curve forms a proper junction.
#pragma once

#include <vector>

#include "geom/types.h"

namespace quodra::geom {

/// A copy of the chains in which every open chain end within `snap_tolerance` of another
/// chain's segment is moved onto its nearest point, and that segment gains a vertex
/// there. Ends already within `eps` of linework stay; closed chains never move.
std::vector<std::vector<Vec2>> snap_chain_ends(const std::vector<std::vector<Vec2>>& chains, double snap_tolerance,
                                               double eps);

}  // namespace quodra::geom
