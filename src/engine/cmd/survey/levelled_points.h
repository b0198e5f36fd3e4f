// Levelled points from a selection: POINTs and blocks at their levels, and spot-level
// texts placed at the nearest mark (a POINT, circle or block) within a search radius.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/handle.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

inline constexpr std::size_t kMaxSurveySelection = 500000;

struct LevelledPoint {
  doc::Handle handle;
  geom::Vec3 at;
};

/// The levelled points of a selection in the current space, each list in draw order.
struct LevelledPoints {
  std::vector<geom::Vec3> own_levels;   // POINTs and blocks whose level is not 0
  std::vector<geom::Vec3> text_levels;  // one per level text, at its mark or at the text
  std::vector<geom::Vec3> zero_levels;  // POINTs and blocks at level 0 no text claimed
  std::vector<LevelledPoint> points;    // the entries of own_levels and zero_levels
  std::uint64_t point_count = 0;
  std::uint64_t texts_at_mark = 0;
  std::uint64_t texts_at_text = 0;
  std::uint64_t ignored = 0;
  std::uint64_t zero_level_plain = 0;  // zero_levels entries with no survey point data
};

/// Gathers the levelled points; a radius, when given, replaces twice the text height.
/// Objects it cannot use are counted in `ignored`, never refused.
LevelledPoints collect_levelled_points(const Session& session, const std::vector<doc::Handle>& handles,
                                       std::optional<double> radius, bool integers);

/// None or more than 500000 handles are invalid parameters of the command.
std::expected<void, CommandError> check_levelled_selection(std::string_view command, std::size_t count);

std::string zero_level_warning(std::uint64_t count);

}  // namespace quodra::engine
