// Walking the boundary graph: the face left of a directed edge, the bounded face around
// a point, the outline of a connected piece, dangling-branch pruning, components, and
// the two polygon helpers the searches use.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "geom/hatch/boundary_graph.h"

namespace quodra::geom {

/// Vertex indices of the face left of the edge a → b (first vertex not repeated);
/// nothing on an invalid index, a dead end or more than `max_steps` steps. A bounded
/// face comes out counter-clockwise, the outside clockwise.
std::optional<std::vector<std::size_t>> trace_face(const BoundaryGraph& graph, std::size_t a, std::size_t b,
                                                   std::size_t max_steps);

/// Vertex indices of the bounded face containing the point, or nothing.
std::optional<std::vector<std::size_t>> face_at_point(const BoundaryGraph& graph, Vec2 point);

/// Vertex indices of the counter-clockwise outline of the linework connected to `start`,
/// which should be the leftmost (then lowest) vertex of its component.
std::optional<std::vector<std::size_t>> outer_boundary_walk(const BoundaryGraph& graph, std::size_t start,
                                                            std::size_t max_steps);

/// The points of the vertex indices (all within the graph).
std::vector<Vec2> vertex_points(const BoundaryGraph& graph, const std::vector<std::size_t>& indices);

/// The chains that produced the edges of a closed walk, ascending, each once.
std::vector<std::size_t> walk_sources(const BoundaryGraph& graph, const std::vector<std::size_t>& walk);

/// The graph without its dangling branches (their vertices stay, without neighbours);
/// the source tables are left empty.
BoundaryGraph prune_dangling_edges(const BoundaryGraph& graph);

/// One component number per vertex, numbered by lowest vertex index.
std::vector<std::size_t> graph_components(const BoundaryGraph& graph);

/// Even-odd test of q against the implicitly closed polygon.
bool point_in_polygon(const std::vector<Vec2>& points, Vec2 q);

/// Signed area, positive counter-clockwise; 0 for fewer than 3 points.
double polygon_signed_area(const std::vector<Vec2>& points);

}  // namespace quodra::geom
