// What the typed dimension-edit commands read from one input: picked objects, a typed
// text, Enter, an angle in the drawing's angle settings, and the JSON forms of the
// answers they hand to the structured calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/handle.h"
#include "engine/selection/object_selection.h"
#include "engine/session/command.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// The handles of a pick or of a list of picked objects.
std::optional<std::vector<doc::Handle>> picked_handles(const CommandInput& in);
/// The text of a typed line (or a keyword typed as text).
std::optional<std::string> typed_text(const CommandInput& in);
std::optional<std::string> keyword_of(const CommandInput& in);
bool is_enter(const CommandInput& in);
bool is_cancel(const CommandInput& in);

/// A typed angle in the current drawing's angle units, base and direction, radians.
std::optional<double> typed_angle(const Session& session, std::string_view text);

/// Radians as degrees; null when not finite.
nlohmann::json degrees_json(double radians);
/// [x, y], a coordinate that is not finite written as null.
nlohmann::json point_json(geom::Vec2 p);

/// Feeds one input to a running selection: none while it goes on; once it ends, the
/// selection is dropped and what it picked is given (nothing when it ended empty).
std::optional<std::vector<doc::Handle>> selection_ended(std::optional<ObjectSelection>& selection, Session& session,
                                                        const CommandInput& in);

/// The count under `key` of a structured result when it is a non-negative integer, else 0.
std::uint64_t result_count(const nlohmann::json& result, std::string_view key);

/// A prompt for free text, blanks included.
Prompt free_text_prompt(std::string_view text);

/// "Requires a valid angle." and the like: echoed while the command stays at its prompt.
StepResult stay_with(std::string_view message);

}  // namespace quodra::engine
