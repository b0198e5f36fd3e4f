// Quick dimensioning: the points and circles of a set of objects, and the row of
// dimensions (continuous, staggered, baseline, ordinate, radius or diameter) that a
// position and a mode make of them. The call and the typed command both build here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "doc/entity/entity.h"
#include "doc/handle.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

enum class QdimMode : std::uint8_t { Continuous, Staggered, Baseline, Ordinate, Radius, Diameter };

/// The command's name in the errors of its call.
inline constexpr std::string_view kQdimName = "qdim";

/// Bounds of one run: objects, added or removed points, distinct points, circles.
inline constexpr std::size_t kQdimMaxItems = 100000;
/// Gathered points before merging.
inline constexpr std::size_t kQdimMaxGathered = 200000;

/// The mode a text names after trimming and ASCII lower-casing: the whole word or its
/// first letter.
std::optional<QdimMode> parse_qdim_mode(std::string_view text);
/// The lower-case word of the mode, as the call reads it.
std::string_view qdim_mode_name(QdimMode mode);
CommandError qdim_mode_error(std::string_view text);

struct QdimCircle {
  geom::Vec2 center;
  double radius = 0;
};

struct QdimGeometry {
  std::vector<geom::Vec2> points;
  std::vector<QdimCircle> circles;
};

/// End points of lines and arcs, centres of circles, points; arcs and circles also as
/// circles. Unknown handles are skipped. Fails without a drawing and above
/// `kQdimMaxGathered` points.
std::expected<QdimGeometry, CommandError> collect_qdim_geometry(const Session& session,
                                                                const std::vector<doc::Handle>& handles);

/// The nearest point within `tolerance` of `at` (the first of equals), or none.
std::optional<std::size_t> nearest_point_within(const std::vector<geom::Vec2>& points, geom::Vec2 at, double tolerance);

/// Drops every point within `tolerance` of one of `remove`; the last point takes the
/// freed place, the builder sorts them anyway.
void qdim_remove_points(std::vector<geom::Vec2>& points, const std::vector<geom::Vec2>& remove, double tolerance);

/// The staggered arrangement, one dimension at a time: positions j from `hi` − 1 down
/// to `lo`, each paired with the point numbered `m` − 1 − j. Each position, also one
/// whose pair falls outside the points, takes the next row, `count` (shared with the
/// caller), so its dimension line runs through base + direction × (count × spacing).
struct StaggeredPairs {
  std::size_t lo = 0, hi = 0;
  std::size_t& count;
  std::span<const geom::Vec2> points;
  std::size_t m = 0;
  geom::Vec2 base, direction;
  double spacing = 0;
  double rotation = 0;
};

/// The next dimension of the arrangement, or none once every position is used.
std::optional<doc::Dimension> staggered_pair_dimensions(const Session& session, StaggeredPairs& state);

/// What every dimension of one series shares: the line angle, the point the first
/// dimension line passes through, the unit step from one line to the next and its length.
/// Level k's line passes through base + direction × (k × step).
struct QdimSeries {
  double rotation = 0;
  geom::Vec2 base;
  geom::Vec2 direction;
  double step = 0;
};

/// One dimension per neighbouring pair, all at level 0.
std::vector<doc::Dimension> qdim_continuous_series(const Session& session, const QdimSeries& series,
                                                   std::span<const geom::Vec2> points);
/// The pairs taken symmetrically from both ends, innermost first, each one level further
/// out; an odd count's middle point is in no pair.
std::vector<doc::Dimension> qdim_staggered_series(const Session& session, const QdimSeries& series,
                                                  std::span<const geom::Vec2> points);
/// One dimension from the datum to each point, point k at level k.
std::vector<doc::Dimension> qdim_baseline_series(const Session& session, const QdimSeries& series,
                                                 std::span<const geom::Vec2> points, geom::Vec2 datum);

/// The new dimensions of one run, not yet in the drawing: of the circles for radius
/// and diameter, of the points otherwise. `vertical` none picks the direction from `at`.
std::expected<std::vector<doc::Dimension>, CommandError> build_qdim_dimensions(
    const Session& session, std::span<const geom::Vec2> points, std::span<const QdimCircle> circles, QdimMode mode,
    geom::Vec2 at, std::optional<bool> vertical, std::optional<geom::Vec2> datum);

}  // namespace quodra::engine
