// The note that tells the user a drawing is not in metres, for the calls that count one
// drawing unit as one metre (the survey tools and the scale bar).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/session/catalog.h"

namespace quodra::engine {

struct Session;

/// The drawing-units note when INSUNITS is set and is neither unitless nor metres.
std::optional<std::string> units_note(const Session& session);
/// Echoes the units note and adds it to the result as its warning.
Json add_units_note(Session& session, Json result);
/// Sets the result's warning, after a line feed when it holds one already.
void add_result_warning(Json& result, std::string_view text);

}  // namespace quodra::engine
