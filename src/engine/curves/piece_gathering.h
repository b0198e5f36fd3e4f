// Gathering the pieces that the curve-edit commands (JOIN, PEDIT, SPLINEDIT) work on:
// copies of listed objects, their spline or segment pieces, polylines run backwards or
// rebuilt from segments, spline samples, and the chaining of pieces that touch end to
// end (an endpoint grid, so that a long chain is found in linear time).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "doc/drawing.h"
#include "doc/entity/entity.h"
#include "geom/spline.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// Copies of the objects of the list, model space first, then each layout's paper
/// space; handles found nowhere are skipped, the order of the found ones kept.
std::vector<doc::Entity> entities_by_handles(const doc::Drawing& drawing, const std::vector<doc::Handle>& handles);
/// The same, leaving out every handle equal to the excluded one.
std::vector<doc::Entity> entities_by_handles_except(const doc::Drawing& drawing, const std::vector<doc::Handle>& handles,
                                                    doc::Handle excluded);

/// One spline piece of an object, with the object's handle.
struct LabelledPiece {
  doc::Handle handle{};
  geom::Spline piece;
};
/// The spline pieces a join takes from each entity, in entity order.
std::vector<LabelledPiece> join_pieces_with_handles(const std::vector<doc::Entity>& entities);

/// Vertices (bulge and widths 0) at the parameters u0 + i (u1 - u0) / h for i = i0..i1;
/// an invalid spline gives its first control point (or the origin) for every sample.
std::vector<geom::PolyVertex> spline_sample_vertices(const geom::Spline& spline, std::uint64_t i0, std::uint64_t i1,
                                                    double u0, double u1, std::uint64_t h);

/// q P + base[r] for each index i of [first, last), with b = i - o, q = floor(b / n) and
/// r = b - q n (base[r] read as 0 beyond the list): a knot period extended to either
/// side. n must be at least 1.
std::vector<double> periodic_knot_values(std::int64_t first, std::int64_t last, std::int64_t o, std::int64_t n,
                                         double period, const std::vector<double>& base);

/// The vertices k of [first, last) of the polyline run the other way: bulges negated and
/// widths swapped with their segments; a closed polyline's closing segment ends up
/// leaving the new last vertex, an open one's new last vertex has bulge and widths 0.
std::vector<geom::PolyVertex> reversed_polyline_vertices(const std::vector<geom::PolyVertex>& vertices, bool closed,
                                                        std::size_t first, std::size_t last);
/// The whole list reversed (first = 0, last = the vertex count).
std::vector<geom::PolyVertex> reverse_polyline_vertices(const std::vector<geom::PolyVertex>& vertices, bool closed);

/// Whether an object may be edited by a multiple-object edit: not on a locked layer and
/// inside an open reference edit's working set. No document: true.
bool handle_is_editable(const Session& session, doc::Handle handle);

/// A curve as straight and circular segments in the plane, with its closed flag.
struct SegmentChain {
  std::vector<geom::Segment> segments;
  bool closed = false;
};
/// Line, circle (two half arcs), arc, ellipse (chords), polyline, 3D polyline (in the
/// plane) and spline (chords); none for other kinds and for a result without segments.
std::optional<SegmentChain> entity_to_segments(const doc::EntityKind& geometry);
/// One vertex per segment (its start in travel direction, the arc's bulge), plus the end
/// of the last segment when open; widths 0.
std::vector<geom::PolyVertex> segments_to_polyline(const std::vector<geom::Segment>& segments, bool closed);
/// The segment travelled the other way (an arc keeps its geometry and flips `ccw`).
geom::Segment reversed_segment(geom::Segment segment);

/// A line, an arc or a polyline as a polyline (a polyline unchanged); none otherwise.
std::optional<doc::LwPolyline> entity_as_polyline(const doc::EntityKind& geometry);

/// Runs of vertices as open polylines with the template's width, elevation and
/// linetype flag; the last vertex of each loses its bulge and widths; an absent run or
/// one of fewer than two vertices gives nothing.
std::vector<doc::LwPolyline> open_polyline_pieces(const std::vector<std::optional<std::vector<geom::PolyVertex>>>& runs,
                                                  const doc::LwPolyline& templ);

/// The two ends of a piece offered to a chain.
struct PieceEnds {
  geom::Vec2 start;
  geom::Vec2 end;
};
/// How a piece joins the chain.
enum class Attach : std::uint8_t { Append, AppendReversed, Prepend, PrependReversed };
/// Which end is tried first against the chain's start: PEDIT tries the start, JOIN the
/// end (the two differ only for a piece whose both ends touch the start).
enum class StartSideOrder : std::uint8_t { StartFirst, EndFirst };
struct ChainStep {
  std::size_t piece = 0;
  Attach attach = Attach::Append;
};
/// Grows a chain that runs from `chain_start` to `chain_end`: repeatedly takes the
/// first piece in list order with an end within `tolerance` (inclusive) of an end of
/// the chain (its start at the chain's end, its end at the chain's end, then the two
/// tests at the chain's start) and attaches it, until no piece touches. The steps in
/// attach order. A tolerance that is not finite or is negative joins nothing.
std::vector<ChainStep> chain_pieces(const std::vector<PieceEnds>& pieces, geom::Vec2 chain_start,
                                    geom::Vec2 chain_end, double tolerance,
                                    StartSideOrder order = StartSideOrder::StartFirst);

}  // namespace quodra::engine
