// The fitting options of a spline drawn through points: read from a structured call's
// arguments, named for the command line, and the drawing's remembered knot spacing.
#pragma once

#include <expected>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/state/command_error.h"
#include "geom/spline.h"

namespace quodra::engine {

struct Session;

/// The spacing SPLKNOTS of the current drawing names (0 chord, 1 square root,
/// 2 uniform); Chord without a drawing or for any other value.
geom::KnotSpacing current_knot_spacing(const Session& session);

/// "Chord", "Square root" or "Uniform", as the command line shows a spacing.
std::string_view knot_spacing_display_name(geom::KnotSpacing spacing);

/// `knots` (a word or an unsigned number; absent or null: current_knot_spacing),
/// `tolerance` (a number, zero or more; anything else 0), `startTangent` and
/// `endTangent` (optional non-zero directions, stored as unit vectors). Failures are
/// invalid parameters of `spline`; `knots` is checked first.
std::expected<geom::FitOptions, CommandError> spline_fit_options_arg(const Session& session,
                                                                     const nlohmann::json& args);

}  // namespace quodra::engine
