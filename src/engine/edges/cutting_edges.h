// Cutting and boundary edges made ready for crossing tests: closed loops and point
// chains as line pieces, and a cheap box test that spares the exact crossing of a
// subject with edges far from it.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "geom/curve.h"
#include "geom/types.h"

namespace quodra::engine {

/// The lines from point i to point (i + 1) mod `modulus` for each i of [from, to), an
/// index whose point or successor does not exist being skipped; over 0..n of an n-point
/// loop that is n lines, the last closing it.
std::vector<geom::Segment> closed_loop_edges(std::span<const geom::Vec2> points, std::size_t from, std::size_t to,
                                             std::size_t modulus);

/// The lines between consecutive points, leaving out pairs at most 1e-15 apart.
std::vector<geom::Segment> segments_between_distinct_points(std::span<const geom::Vec2> points);

/// An edge with its box grown by a small pad; `edge` points into the caller's list.
struct BoxedEdge {
  geom::Vec2 min;
  geom::Vec2 max;
  const geom::Segment* edge = nullptr;
};

struct EdgesWithBoxes {
  std::vector<BoxedEdge> boxed;
  /// Edges whose box is empty or not finite: they meet every subject.
  std::vector<const geom::Segment*> unboxed;
};

/// Every edge, in order, with its padded box when that box is finite, else among the
/// unboxed edges.
EdgesWithBoxes edges_with_boxes(std::span<const geom::Segment> edges);

/// The padded box `edges_with_boxes` gives one edge (empty or not finite for an
/// unboxed one).
geom::Extents padded_edge_box(const geom::Segment& edge);

/// The crossings of the subject with each boxed edge whose box overlaps the subject's box
/// (all of them when that box is not finite, none when it is finite but inverted), then
/// with every unboxed edge; edge by edge, in list order.
std::vector<geom::Vec2> crossings_near_box(const geom::Segment& subject, const geom::Extents& box,
                                           std::span<const BoxedEdge> boxed,
                                           std::span<const geom::Segment* const> unboxed);

/// The line and arc pieces of one curve as cutting edges: a circle as one arc from 0 to
/// just below a full turn, ellipses and splines as chords, a ray 1e8 along its direction
/// and a construction line 1e8 either way, a closed point loop with its closing side.
std::vector<geom::Segment> curve_segments(const geom::Curve& curve);

/// Whether the test holds for some piece (`curve_segments`) of some curve, curve by curve
/// and piece by piece, stopping at the first that passes; false for no curves.
template <class Test>
bool any_curve_edge_passes(std::span<const geom::Curve> curves, Test&& test) {
  for (const geom::Curve& curve : curves)
    for (const geom::Segment& piece : curve_segments(curve))
      if (test(piece)) return true;
  return false;
}

}  // namespace quodra::engine
