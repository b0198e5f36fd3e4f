// The after-change hook of the constraint commands: after a structured call that edits
// the drawing and at the end of an editing command, the constrained drawing is brought
// back into agreement with its constraints. The constraint commands sit above the
// engine core, so they install the pass at start (engine/cmd/families.cpp), and with it
// the two questions the trim upkeep asks of the constraint model.
#pragma once

#include <cstdint>
#include <vector>

#include "doc/constraint.h"
#include "doc/handle.h"
#include "engine/state/drawing_ptr.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// Compares the current document's drawing with `before`; `infer` asks for the
/// constraints new geometry implies as well.
using ConstraintUpkeep = void (*)(Session& session, const DrawingPtr& before, bool infer);
void install_constraint_upkeep(ConstraintUpkeep pass);
/// Runs the installed pass, if any.
void update_constraints(Session& session, const DrawingPtr& before, bool infer);

/// The points of an object constraints can refer to (whole, centre, start, end, mid,
/// then the vertices) and its segments, as the constraint model sees the object.
struct ConstraintRefPoints {
  struct Point {
    doc::Sub sub;
    geom::Vec2 at;
  };
  struct Segment {
    std::uint32_t index = 0;
    geom::Vec2 a, b;
  };
  std::vector<Point> points;
  std::vector<Segment> segments;
};
struct ConstraintQueries {
  ConstraintRefPoints (*ref_points)(const doc::Drawing& d, doc::Handle h) = nullptr;
  /// The ids of the constraints not satisfied now.
  std::vector<std::uint32_t> (*violated)(const doc::Drawing& d) = nullptr;
};
void install_constraint_queries(ConstraintQueries queries);
/// The installed queries; both null until the constraint commands install them.
ConstraintQueries constraint_queries();

}  // namespace quodra::engine
