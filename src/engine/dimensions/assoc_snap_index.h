// Finding the object a dimension's definition point sits on: every snap point of one
// space collected once and sorted by x, then looked up by position; and the
// associations of a new dimension found that way.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "doc/drawing.h"
#include "doc/entity/entity.h"
#include "geom/types.h"

namespace quodra::engine {

/// One snap point. Lower priority wins: an object's first endpoint or vertex (0), its
/// other endpoints and vertices (1), centres (50 + i), midpoints (100 + i), i being the
/// point's place in the object's list; of equals the one collected first.
struct SnapPointRecord {
  double x = 0, y = 0;
  std::uint64_t priority = 0;
  std::uint64_t sequence = 0;
  doc::Handle handle;
  doc::DimSnap snap;
};

/// The snap points of one space, sorted by x (stable: equal x keep collection order).
/// Points with a non-finite coordinate are left out.
struct SnapPointIndex {
  std::vector<SnapPointRecord> records;
};

struct SnapTarget {
  doc::Handle handle;
  doc::DimSnap snap;
  friend bool operator==(const SnapTarget&, const SnapTarget&) = default;
};

/// Model space (no layout) or the paper space of the layout named exactly so; an
/// unknown layout gives an empty index.
SnapPointIndex build_snap_point_index(const doc::Drawing& drawing, std::optional<std::string_view> layout);
/// The best snap point within (max(|x|, |y|) + 1) × 1e-6 of the point; none when no
/// point is that close or the point is not finite.
std::optional<SnapTarget> find_snap_point(const SnapPointIndex& index, double x, double y);

/// The same answer for a single point, without building an index.
std::optional<SnapTarget> snap_target_at_point(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                                               geom::Vec2 point);

/// "defpt", "p13", "p14", "p15" and "p16" of the dimension; none for any other name.
std::optional<doc::Vec3> dimension_point_by_name(const doc::Dimension& dimension, std::string_view name);

/// The associations that tie the dimension's definition points to the objects under
/// them: for linear, aligned, angular, ordinate and arc-length dimensions each point
/// that lies on a snap point; for radius and diameter dimensions the circle or arc
/// they measure (centre and radius matching), by centre and angle.
std::vector<doc::DimAssoc> dimension_assoc_from_geometry(const doc::Drawing& drawing,
                                                         std::optional<std::string_view> layout,
                                                         const doc::Dimension& dimension);

}  // namespace quodra::engine
