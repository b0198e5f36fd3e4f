// Keeping associative dimensions attached through a trim: what the dimensions referred
// to on the object before it was cut, and re-pointing them afterwards at whichever
// resulting piece still has that point.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <vector>

#include "doc/entity/entity.h"
#include "doc/handle.h"
#include "engine/session/associative_update.h"  // resolve_assoc_point
#include "engine/session/command_error.h"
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

/// The references to one object captured before it is trimmed.
struct TrimAssociations {
  struct DimensionRef {
    doc::Handle dimension;
    std::size_t index = 0;  // of the record in the dimension's association list
    geom::Vec2 at;          // where it pointed before the trim
  };
  std::vector<DimensionRef> dimensions;
};

/// The dimension records (other than intersections) that refer to the object and
/// resolve, in draw order of model space and then of each layout.
TrimAssociations capture_trim_associations(const doc::Drawing& drawing, doc::Handle object);

/// After the trim: each captured record that no longer resolves to its old place moves
/// to the result object with a snap point there (same snap kind first, then the first
/// listed point, then the earlier object); one without a candidate is dropped, except
/// the start or end of an open curve, which follows the trimmed object's new end.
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
