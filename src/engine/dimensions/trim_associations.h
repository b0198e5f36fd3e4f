// Keeping associative dimensions and geometric constraints attached through a trim:
// what they referred to on the object before it was cut, and re-pointing them afterwards
// at whichever resulting piece still has that point; constraints that find no place, or
// that the trim leaves unsatisfied, are removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <vector>

#include "doc/constraint.h"
#include "doc/entity/entity.h"
#include "doc/handle.h"
#include "engine/session/associative_update.h"  // resolve_assoc_point
#include "engine/session/constraint_upkeep.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

struct Session;

struct AssocSnapPoint {
  doc::DimSnap snap;
  geom::Vec2 at;
};
/// The points of a geometry an association can attach to, in a fixed order per kind:
/// line start, end, mid; point start; circle center; arc start, end, center, mid;
/// polyline vertices (at most 10000). None for other kinds.
std::vector<AssocSnapPoint> entity_assoc_snap_points(const doc::EntityKind& kind);

/// Where a constraint reference to a replaced object goes: the piece (its position in the
/// list and its handle) and the part of it; grade 0 is an exact match, 1 a looser one.
struct RefMatch {
  int grade = 0;
  std::size_t piece = 0;
  doc::Sub sub;
  doc::Handle handle;
};
/// The parts of one piece that replaced an object.
struct PieceParts {
  doc::Handle handle;
  ConstraintRefPoints parts;
};
/// The segment a constraint reference stood for before the edit.
struct ReferenceSegment {
  geom::Vec2 start, end;
};
/// One straight part of a piece: its part of the piece, the piece's handle and position.
struct CandidateSegment {
  doc::Sub sub;
  doc::Handle handle;
  std::size_t piece = 0;
  geom::Vec2 a, b;
};
/// Grade 0 when the candidate a-b runs from the reference's start to its end, 1 when both
/// its ends lie on the reference (of non-zero length) and it runs the same way, none
/// otherwise; points are at one place within (max(|x|, |y|) + 1) × 1e-6 of the
/// candidate's point (of the foot on the reference).
std::optional<RefMatch> segment_match_grade(const ReferenceSegment& ref, const CandidateSegment& candidate);
/// Where a walk over the pieces' segments, piece by piece, stands.
struct SegmentWalk {
  const std::vector<PieceParts>& pieces;
  std::size_t piece = 0, segment = 0;
};
/// The first segment that matches at all; the walk stands after it.
std::optional<RefMatch> first_segment_match(const ReferenceSegment& ref, SegmentWalk& walk);
/// The best of `best` and the segments left in the walk: lowest grade, then the earlier
/// piece, then the first found.
RefMatch best_segment_match(const ReferenceSegment& ref, RefMatch best, SegmentWalk& walk);
/// The best point of the pieces at the reference point: one of the same kind as `sub`
/// (grade 0) before any other, then the earlier piece, then the first found.
std::optional<RefMatch> best_point_match(geom::Vec2 at, const doc::Sub& sub, const std::vector<PieceParts>& pieces);

/// The references to one object captured before it is trimmed.
struct TrimAssociations {
  struct DimensionRef {
    doc::Handle dimension;
    std::size_t index = 0;  // of the record in the dimension's association list
    geom::Vec2 at;          // where it pointed before the trim
  };
  std::vector<DimensionRef> dimensions;
  struct ConstraintRef {
    doc::Sub sub;                // as it was; a segment's index and end points below
    std::size_t index = 0;       // of the reference in its constraint's list
    std::uint64_t constraint = 0;
    geom::Vec2 at;               // the point, or a segment's first end
    geom::Vec2 second;           // a segment's second end
  };
  std::vector<ConstraintRef> constraints;
  std::vector<std::uint32_t> violated_before;  // ascending
  bool constraints_involved = false;           // some constraint names the object
};

/// The dimension records (other than intersections) that refer to the object and
/// resolve, in draw order of model space and then of each layout; and the constraint
/// references to a part of the object the constraint model can place, with the
/// constraints already unsatisfied.
TrimAssociations capture_trim_associations(const doc::Drawing& drawing, doc::Handle object);

/// After the trim: each captured record that no longer resolves to its old place moves
/// to the result object with a snap point there (same snap kind first, then the first
/// listed point, then the earlier object); one without a candidate is dropped, except
/// the start or end of an open curve, which follows the trimmed object's new end.
/// Each captured constraint reference moves to a result object's point at its old place
/// (a segment to one on its old chord, running the same way); a constraint left with a
/// reference that finds none is removed, and so is one the trim newly leaves unsatisfied
/// that refers to a result object ("{n} constraint(s) removed." is echoed).
/// `before` is the object's geometry before the trim; `results` what the trim returned.
std::expected<void, CommandError> update_trim_associations(const TrimAssociations& capture, Session& session,
                                                           const doc::EntityKind& before,
                                                           const std::vector<doc::Handle>& results);

/// Runs one trim of the object between a capture and an update of its associations;
/// the trim's result (or failure) is passed on.
std::expected<std::vector<doc::Handle>, CommandError> trim_keeping_associations(
    Session& session, doc::Handle object,
    const std::function<std::expected<std::vector<doc::Handle>, CommandError>()>& trim);

}  // namespace quodra::engine
