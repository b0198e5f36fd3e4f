// The planar graph of a hatch boundary search: point chains split where they cross,
// ends merged into shared vertices, and small gaps between free ends closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geom/types.h"

namespace quodra::geom {

/// An undirected edge as (smaller vertex, larger vertex).
struct EdgeKey {
  std::size_t a = 0;
  std::size_t b = 0;
  friend bool operator==(const EdgeKey&, const EdgeKey&) = default;
};

struct EdgeKeyHash {
  std::size_t operator()(const EdgeKey& k) const {
    return std::hash<std::uint64_t>{}(static_cast<std::uint64_t>(k.a) * 0x9E3779B97F4A7C15ull ^ k.b);
  }
};

inline EdgeKey edge_key(std::size_t u, std::size_t v) { return u < v ? EdgeKey{u, v} : EdgeKey{v, u}; }

/// Vertices with their neighbour lists (each edge listed under both ends, no loops, no
/// repeated neighbours), and which chain produced each segment start and each edge.
struct BoundaryGraph {
  std::vector<Vec2> vertices;
  std::vector<std::vector<std::size_t>> adjacency;
  /// (vertex of a kept segment's start, its chain), one per kept segment.
  std::vector<std::pair<std::size_t, std::size_t>> vertex_sources;
  /// The chain that produced each edge first.
  std::unordered_map<EdgeKey, std::size_t, EdgeKeyHash> edge_sources;
};

/// Builds the graph of the chains: points within `eps` share a vertex (by a rounded
/// key), crossings split segments, free ends within `gap_tolerance` are joined. Nothing
/// when no usable segment remains or a size limit is exceeded.
std::optional<BoundaryGraph> build_boundary_graph(const std::vector<std::vector<Vec2>>& chains, double eps,
                                                  double gap_tolerance);

}  // namespace quodra::geom
