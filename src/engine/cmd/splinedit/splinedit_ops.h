// Spline edits: one spline geometry, an option word and its JSON arguments in, the new
// geometry (a spline, or a polyline for "polyline") out. Nothing here touches the
// drawing; the structured call and the typed SPLINEDIT command both run these.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/entity/entity.h"
#include "engine/state/command_error.h"
#include "geom/spline.h"

namespace quodra::engine {

/// The number of logical control points: a periodic closed spline stores its first
/// `degree` points again at the end, a clamped closed one may repeat its first point.
std::size_t distinct_control_count(const geom::Spline& s);

/// The stored indices that carry logical control point `index` (empty past the end).
std::vector<std::size_t> control_point_copies(const geom::Spline& s, std::size_t index);

/// The index of the point nearest p (the first of equal distances); none for no points.
std::optional<std::size_t> nearest_point_index(std::span<const geom::Vec2> points, geom::Vec2 p);

/// Every copy of the control point gets the weight; all-1 weights are dropped again.
/// The fit data goes, since the fit points no longer lie on the curve.
std::expected<geom::Spline, CommandError> spline_set_weight(const geom::Spline& s, std::size_t index, double weight);
/// Every copy of the control point moves; the fit data goes.
std::expected<geom::Spline, CommandError> spline_move_control_point(const geom::Spline& s, std::size_t index,
                                                                    geom::Vec2 to);
/// One knot inserted at the curve point nearest p (a periodic curve is clamped first).
std::expected<geom::Spline, CommandError> spline_add_control_point(const geom::Spline& s, geom::Vec2 p);

/// One edit; `option` is compared with the lower-case option words.
std::expected<doc::EntityKind, CommandError> splinedit_apply_option(const geom::Spline& spline, std::string_view option,
                                                                    const nlohmann::json& args);

}  // namespace quodra::engine
