// The lasso the canvas draws while an object-selection prompt waits: which prompts take
// one, and how its points reach the session as one input.
#pragma once

#include <expected>
#include <span>
#include <vector>

#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// Longer lassos keep every k-th point, k = ceil(n / kLassoPointLimit).
inline constexpr std::size_t kLassoPointLimit = 10000;

/// The points a lasso sends: every k-th point with k = ceil(n / 10000), the last point
/// always, and no step of zero length.
std::vector<geom::Vec2> thin_lasso_points(std::span<const geom::Vec2> points);

/// Whether the prompt shown now takes a lasso: a running command's object-selection
/// prompt for any number of objects, or a prompt that takes a freehand path, outside a
/// typed selection mode and an open window.
bool prompt_accepts_lasso(Session& session);

/// Sends the lasso as one input when the prompt takes one and at least two points
/// remain after thinning, with Shift held (`shift`) or not while it is delivered;
/// nothing otherwise.
std::expected<void, CommandError> submit_stroke(Session& session, std::span<const geom::Vec2> points, bool shift);

}  // namespace quodra::engine
