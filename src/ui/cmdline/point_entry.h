// Points typed at a point prompt while dynamic input is on: "x,y" or "distance<angle"
// read against the prompt's base point (or a tracking point), previewed at the cursor
// while typed, and rewritten on Enter into an explicit entry the engine reads without
// knowing about dynamic input ("#x,y", "@x,y" or "@distance<<angle").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/units/typed_angle.h"
#include "geom/types.h"

namespace quodra::engine {
struct Session;
}

namespace quodra::ui {

struct AppState;

/// What the running point prompt lends to pointer input.
struct PointInputContext {
  std::optional<geom::Vec2> base_point;
  /// The point the cursor is tracked from, while it tracks from an acquired point.
  std::optional<geom::Vec2> tracking_point;
  bool cartesian = false;  ///< dynpiCartesian: x,y rather than distance and angle
  bool absolute = false;   ///< dynpiAbsolute: the base point is ignored
  engine::AngleSettings angles;
};

/// The typed text split at its separator. `first` and `second` are trimmed; `split`
/// says a separator ("," or else "<") was found, `polar` that it is (or, unsplit, would
/// be) "<".
struct PointEntry {
  std::string first, second;
  bool polar = false;
  bool split = false;
  friend bool operator==(const PointEntry&, const PointEntry&) = default;
};

/// The context of the active prompt: dynmode on, no point modifier pending, and a prompt
/// that takes points; none otherwise.
std::optional<PointInputContext> point_input_context(engine::Session& session);

/// None when the text is no pointer input: an explicit entry ("#", "<", "@" first),
/// more than one separator, or a part that does not read.
std::optional<PointEntry> classify_point_entry(std::string_view text, const PointInputContext& context);

/// Split, with a first value that reads as a distance and a second that reads as an
/// angle (polar) or a distance.
bool point_entry_complete(std::string_view text, const PointInputContext& context);

/// Where the typed values put the cursor. Until the second value is confirmed only the
/// first one counts: x with y from the cursor, or the distance toward the cursor.
geom::Vec2 point_entry_preview(const PointEntry& entry, const PointInputContext& context, geom::Vec2 cursor,
                               bool second_confirmed);

/// The explicit entry to submit for the typed values, parts not typed taken from the
/// cursor; none for an unsplit entry or a coordinate that would not be finite.
std::optional<std::string> point_entry_command_text(const PointEntry& entry, const PointInputContext& context,
                                                    geom::Vec2 cursor, geom::Vec2 last_point);

/// The command line's typed text as an explicit entry for Enter, against the command
/// line's cursor point (the canvas's snapped point when it has one); none when it is no
/// split pointer input.
std::optional<std::string> typed_point_command_text(AppState& app, std::optional<geom::Vec2> cursor);

/// Where the typed values put the cursor this frame: the locked dynamic-input fields,
/// else the typed pointer input; none while nothing typed moves it.
std::optional<geom::Vec2> typed_point_preview(AppState& app, geom::Vec2 cursor);

}  // namespace quodra::ui
