// Small operations the modify commands share: the line-pair and fillet-arc helpers of
// chamfer and fillet, a few input readers and previews, closing an arc into its circle,
// and the fixed failures every modify command words the same way.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/drawing.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

// Fixed failures (the command's own message, nothing around it).
CommandError lines_parallel_error();             ///< "Lines are parallel."
CommandError nothing_to_join_error();            ///< "Nothing to join."
CommandError cannot_join_into_spline_error();    ///< "Cannot join these objects into a spline."
CommandError requires_integer_0_to_99_error();   ///< "Requires an integer between 0 and 99."
CommandError spline_no_fit_data_error();         ///< "The spline has no fit data."
CommandError requires_fit_tolerance_error();     ///< "Requires a non-negative fit tolerance."
CommandError requires_whole_number_error();      ///< "Requires a whole number."
CommandError spline_no_control_points_error();   ///< "The spline has no control points."
CommandError requires_positive_weight_error();   ///< "Requires a positive weight."
CommandError requires_positive_number_error();   ///< "Requires a positive number."
CommandError requires_angle_or_point_error();    ///< "Requires an angle or point."
CommandError fillet_kinds_error();               ///< what fillet works on
CommandError lengthen_spline_error();            ///< "Cannot lengthen that spline."
CommandError trim_spline_error();                ///< "Cannot trim that spline."

/// The end points of the Line with that handle (model space, then the layouts), or the
/// CHAMFER failure for anything else.
std::expected<std::pair<geom::Vec2, geom::Vec2>, CommandError> chamfer_line_ends(const doc::Drawing& drawing,
                                                                                 doc::Handle handle);

/// The unit vector from the corner toward the line end on the pick's side (ties go to
/// p0); (0, 0) when that end lies on the corner.
geom::Vec2 direction_toward_pick(geom::Vec2 corner, geom::Vec2 p0, geom::Vec2 p1, geom::Vec2 pick);

/// The arc of radius |r| about c between two tangent points, running counter-clockwise
/// the way the tangents turn (t1 first, then t2), else the shorter way.
doc::Arc fillet_arc_from_tangent_points(geom::Vec2 p1, geom::Vec2 p2, geom::Vec2 c, std::optional<geom::Vec2> t1,
                                        std::optional<geom::Vec2> t2, double r);

/// Where the line through a along d meets the line through q along e; without d, the
/// foot of a on that line.
geom::Vec2 point_on_reference_line(geom::Vec2 a, std::optional<geom::Vec2> d, geom::Vec2 q, geom::Vec2 e);

/// The points, the last left out when there are more than two and it repeats the first
/// within 1e-9.
std::vector<geom::Vec2> points_without_closing_duplicate(const std::vector<geom::Vec2>& points);

/// ASCII digits only, in the unsigned 64-bit range.
std::optional<std::uint64_t> parse_unsigned_decimal(std::string_view text);

/// A rubber band: one Line from b to a at z 0.
std::vector<doc::EntityKind> line_preview(geom::Vec2 a, geom::Vec2 b);

/// An arc, or an ellipse whose sweep is neither empty nor whole: what closing can close.
bool is_open_arc(const doc::EntityKind& kind);

/// The one selected arc becomes its circle, or the one elliptical arc its ellipse, in
/// place; the selection is cleared. The handle of the closed object.
std::expected<doc::Handle, CommandError> close_arc(Session& session, const std::vector<doc::Handle>& handles);

}  // namespace quodra::engine
