// Joining a selection that holds a spline or an ellipse: the objects chained end to end
// as one spline written into the first of them.
#pragma once

#include <variant>
#include <vector>

#include "doc/entity/entity.h"
#include "engine/state/command_error.h"
#include "geom/spline.h"

namespace quodra::engine {

struct Session;

/// The join does not apply: no listed object is a spline or an ellipse.
struct SplineJoinSkipped {};
using SplineJoin = std::variant<SplineJoinSkipped, doc::Handle, CommandError>;

/// Chains the listed objects into one spline stored in the first piece's object; the
/// other objects that gave pieces are removed.
SplineJoin join_splines_and_ellipses(Session& session, const std::vector<doc::Handle>& handles);

/// The pieces one object gives a spline join, in order (possibly none).
std::vector<geom::Spline> entity_spline_pieces(const doc::EntityKind& geometry);

}  // namespace quodra::engine
