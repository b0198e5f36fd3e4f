// Selection modes typed at an object-selection prompt (window, crossing, fence,
// polygons, box, group): the points they collect, their prompts and what they select.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "doc/handle.h"
#include "engine/session/prompt.h"
#include "engine/spatial/spatial_cache.h"
#include "geom/types.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

/// A selection mode in progress and the points collected so far, never more than
/// kMaxSelectionModePoints, all finite.
struct SelectionModeRecord {
  enum class Mode : std::uint8_t { Window, Crossing, Fence, WPolygon, CPolygon, Box, Group };
  Mode mode = Mode::Window;
  std::vector<geom::Vec2> points;
  friend bool operator==(const SelectionModeRecord&, const SelectionModeRecord&) = default;
};

inline constexpr std::size_t kMaxSelectionModePoints = 10000;

/// The mode a word names, ASCII case ignored: window/w, crossing/c, fence/f,
/// wpolygon/wp, cpolygon/cp, box, group/g; none for any other word.
std::optional<SelectionModeRecord> parse_selection_mode(std::string_view word);
/// The prompt of the mode's next step, with the keyword "Undo" for the point modes.
Prompt selection_mode_prompt(const SelectionModeRecord& record);
/// Adds a finite point while there is room; true when the shape is complete (two
/// corners of a window, crossing or box; fences and polygons end with Enter).
bool add_selection_mode_point(SelectionModeRecord& record, geom::Vec2 point);
/// The objects the finished shape selects in a space; none when the shape has too few
/// points (or for the group mode, which names its objects).
std::optional<std::vector<doc::Handle>> select_by_selection_mode(const SelectionModeRecord& record,
                                                                 const doc::Drawing& drawing, SpaceRef space,
                                                                 double view_rotation);
/// The shown members of the first group named so (ASCII case ignored) that lie in the
/// space, in the group's order; none when no group has that name.
std::optional<std::vector<doc::Handle>> group_members_in_space(const doc::Drawing& drawing, SpaceRef space,
                                                               std::string_view name);

}  // namespace quodra::engine
