// Small operations the draw commands share: the created-handle results, long texts
// inline or from a file, a point's optional Z, repeated points, prompt defaults, the
// selection precondition, the locked-layer message and two geometric helpers.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/handle.h"
#include "engine/session/command.h"
#include "engine/session/prompt.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// {"handle": "1A3"}: upper-case hexadecimal, no prefix or padding.
nlohmann::json created_handle_json(doc::Handle handle);
/// {"handles": [...]} in the given order.
nlohmann::json created_handles_json(std::span<const doc::Handle> handles);

/// A long text argument and where it came from: "the given text" or the path as passed.
struct TextSource {
  std::string text;
  std::string label;
};

/// The largest text taken inline or from a file (8 MB).
inline constexpr std::size_t kMaxTextArgBytes = 8388608;

/// The text under text_key (at most 8 MB), else the file under path_key read as UTF-8
/// with invalid sequences replaced; none when neither is given. Files are refused while
/// the session works for the assistant.
std::expected<std::optional<TextSource>, CommandError> text_arg_or_file(std::string_view command,
                                                                        const nlohmann::json& args,
                                                                        std::string_view text_key,
                                                                        std::string_view path_key);

/// The Z of a point argument: the third element of an array or the member `z` of an
/// object; none when absent or null; "`{key}`: its Z must be a number" otherwise.
std::expected<std::optional<double>, CommandError> json_point_z(std::string_view command, std::string_view key,
                                                                const nlohmann::json& point);

/// The points without consecutive repeats (closer than 1e-12 to the last one kept).
std::vector<geom::Vec2> dedupe_points(std::span<const geom::Vec2> points);

/// The prompt with its default answer replaced.
Prompt prompt_with_default_string(Prompt prompt, std::string text);

/// A precondition: "no drawing open", or "nothing selected", or passes.
std::optional<std::string> require_selection(const Session& session);

/// "The object is on a locked layer." or "All {n} objects are on a locked layer.".
CommandError locked_layer_message(std::uint64_t count);

/// The error's text form.
std::string command_error_text(const CommandError& error);

/// The box of the finite points of all the lists; empty when there are none.
geom::Extents points_bbox(std::span<const std::span<const geom::Vec2>> sources);

/// The foot of q on the infinite line through p1 and p2 (p1 when they coincide).
geom::Vec2 closest_point_on_line(geom::Vec2 p1, geom::Vec2 p2, geom::Vec2 q);

/// An interactive step error: echoed while the command stays at its prompt.
StepResult step_error(std::string text);
/// "Requires numeric distance or second point."
StepResult numeric_distance_error();

// The fixed refusals of the drawing commands' input steps; the command stays at its step.
/// "Requires a valid angle.": a typed angle that does not read.
StepResult angle_step_failure();
/// "Requires numeric distance or a point.": a typed radius or chord that does not read.
StepResult distance_step_failure();
/// "The object has no area.": an outline that encloses nothing.
StepResult no_area_step_failure();
/// "Circle does not exist.": no circle touches the picked objects. The picks are emptied
/// first, so that the next pick begins a new set.
template <class Picks>
StepResult no_circle_step_failure(Picks& picks) {
  picks.clear();
  return step_error("Circle does not exist.");
}

}  // namespace quodra::engine
