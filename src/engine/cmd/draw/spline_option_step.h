// The option sub-steps of SPLINE by fit points: knot spacing, end tangents, fit
// tolerance, and converting selected polylines into splines.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string_view>

#include "engine/selection/object_selection.h"
#include "engine/session/command.h"
#include "geom/spline.h"

namespace quodra::engine {

struct Session;

struct SplineOptionStep {
  enum class Kind : std::uint8_t { Knots, StartTangent, EndTangent, Tolerance, Object };
  Kind kind = Kind::Knots;
  ObjectSelection selection;  // the Object step's picks; empty when it opens
};

/// Stay: the step goes on. Back: the step is done, back to the fit points. FinishSpline:
/// the end tangent is settled, the spline is built now. End: the command is over.
enum class SplineOptionOutcome : std::uint8_t { Stay, Back, FinishSpline, End };

/// The step a keyword of the fit point prompts opens: "Knots", "Object",
/// "start Tangency", "end Tangency", "toLerance"; none for other keywords.
std::optional<SplineOptionStep> spline_option_step_for(std::string_view keyword);

/// One input to the open step, changing the command's options (the knot spacing is also
/// written to the drawing's SPLKNOTS). A step error leaves the options unchanged.
std::expected<SplineOptionOutcome, CommandError> spline_option_input(SplineOptionStep& step, Session& session,
                                                                     geom::FitOptions& opts,
                                                                     std::span<const geom::Vec2> points,
                                                                     const CommandInput& input);

Prompt spline_option_prompt(const SplineOptionStep& step, const geom::FitOptions& opts,
                            std::span<const geom::Vec2> points);

}  // namespace quodra::engine
