// Level tools: the ground level at a plan point, and levels interpolated evenly between
// two levelled points, each marked by a POINT with its level written beside it.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/session/catalog.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// The line between two levelled points and its plan length.
struct LevelledPair {
  geom::Vec3 from, to;
  double length = 0;
};

/// The points at i × spacing along the pair for i from first to last inclusive, levels
/// interpolated like x and y.
std::vector<geom::Vec3> interpolated_level_points(const LevelledPair& pair, double spacing, std::size_t first,
                                                  std::size_t last);
std::expected<LevelledPair, CommandError> check_levelled_pair(geom::Vec3 from, geom::Vec3 to);
/// The levels every `spacing` from `from`, strictly between the two points.
std::expected<std::vector<geom::Vec3>, CommandError> level_interp_stations(const LevelledPair& pair, double spacing);
/// The point of the line at the plan position's projection; none beyond its ends.
std::optional<geom::Vec3> project_on_levelled_line(const LevelledPair& pair, geom::Vec2 p);
/// The `at` values read as plan points, numbered from 1 in the refusal of the first that is not one.
std::expected<std::vector<geom::Vec2>, CommandError> levelinterp_points(const Json& values);
/// Each point placed on the line with its level; the first beyond the line's ends refuses the whole list.
std::expected<std::vector<geom::Vec3>, CommandError> levelinterp_project(std::span<const geom::Vec2> points,
                                                                         const LevelledPair& line);
/// "Placed {n} levelled points on layer SURVEY-LEVELS between levels a and b[, every s m]".
std::string levelinterp_message(std::size_t count, const LevelledPair& pair, std::optional<double> spacing);
/// A POINT at each level, each followed by its label when asked, on SURVEY-LEVELS.
std::expected<std::vector<doc::Handle>, CommandError> place_level_points(Session& session,
                                                                         const std::vector<geom::Vec3>& points, bool label);

/// The `levelat` call: {at, label?, layer?}.
HandlerResult levelat_api(Session& session, const Json& args);
/// The `levelinterp` call: {from, to, spacing? | at?, label?}.
HandlerResult levelinterp_api(Session& session, const Json& args);

}  // namespace quodra::engine
