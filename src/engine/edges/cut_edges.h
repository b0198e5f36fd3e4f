// The cutting edges of a trim, or the boundary edges of an extend, for one picked
// object: the flat line and arc pieces of the objects near it.
#pragma once

#include <expected>
#include <optional>
#include <vector>

#include "doc/entity/entity.h"
#include "doc/handle.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// The edges a trim or extend caller chooses.
struct TrimEdges {
  /// The edge objects; none, or an empty list, for every object shown in the space.
  std::optional<std::vector<doc::Handle>> edges;
  /// Edges count as extended (lines without end, arcs as whole circles).
  bool extend_edges = false;
};

using EdgeSegments = std::vector<geom::Segment>;

/// The edges met by the picked object (a copy; it need not be in the drawing any more,
/// and it is never its own edge), in the current space of the current document. With
/// PROJMODE 0 only edges at the picked object's elevation count. Fails only without a
/// document ("no active document").
std::expected<EdgeSegments, CommandError> gather_cut_edges(Session& session, const TrimEdges& edges,
                                                           const doc::Entity& picked, bool extend);

}  // namespace quodra::engine
