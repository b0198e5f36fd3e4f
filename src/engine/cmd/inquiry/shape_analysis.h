// The `shapes` analysis: the closed shapes of the current space with their perimeter,
// area, winding, centroid, first self-crossing and near-duplicate vertices, the
// entities that are not closed shapes, and a self-check of the scan.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/session/catalog.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// The default closing tolerance: 1e-9 of the box diagonal, at least 1e-12 (1e-12 for
/// an empty box).
double default_shape_tolerance(const geom::Extents& box);

struct SelfCrossing {
  std::optional<geom::Vec2> point;
  bool skipped = false;  // too many sides to test
};
/// The first point where two non-adjacent sides of the closed polyline meet.
SelfCrossing first_self_crossing(const geom::BulgePolyline& closed);

/// A vertex of a closed ring and its distance to the next one.
struct ClosePair {
  std::uint64_t index = 0;
  double distance = 0;
};
/// The vertices i in [first, last) of the ring of n vertices that lie within the
/// tolerance of the next, the last vertex followed by the first.
std::vector<ClosePair> close_vertex_pairs(std::span<const geom::PolyVertex> ring, std::size_t n, double tolerance,
                                          std::size_t first, std::size_t last);
/// One {distance, index} object per pair, a distance that is not finite as null.
Json close_vertex_rows(std::span<const ClosePair> pairs);

HandlerResult shapes_api(Session& session, const Json& args);

CommandSpec shapes_entry();

}  // namespace quodra::engine
