// A path picked point by point with straight segments and tangent arcs, as DIST and
// AREA collect it: the arc-mode switch, tangent arcs from the path's end direction,
// closing with an arc, the arc options of the polyline (Angle, CEnter, Direction,
// Radius, Second pt) on the way, the prompt of arc mode and the rubber band.
// The caller keeps the points and, beside them, one bulge per point (the bulge of the
// segment that starts there; a missing entry counts as 0).
#pragma once

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "doc/entity/entity.h"
#include "engine/curves/polyline_arc_step.h"
#include "engine/session/command.h"
#include "engine/session/prompt.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

struct ArcOptionState {
  bool arc = false;                       // new segments are tangent arcs
  std::optional<PolylineArcStep> option;  // the arc option being answered
};

/// Vertex i at point i with bulge i (0 past the end of the bulges) and no widths.
std::vector<geom::PolyVertex> vertices_from_points(const std::vector<geom::Vec2>& points,
                                                   const std::vector<double>& bulges);

/// The bulge of the arc leaving the path's last point along its end direction and
/// ending at `to`; none when the chord points back along that direction.
std::optional<double> arc_path_tangent_bulge(const std::vector<geom::Vec2>& points, const std::vector<double>& bulges,
                                             geom::Vec2 to);

/// Appends the point, straight or (in arc mode, after the first point) as a tangent
/// arc; "Invalid arc endpoint." leaves everything as it was.
std::expected<void, CommandError> add_boundary_vertex(const ArcOptionState& state, std::vector<geom::Vec2>& points,
                                                     std::vector<double>& bulges, geom::Vec2 p);

/// Gives the last point the tangent arc back to the first one; the caller closes the
/// figure. Fails with "CLose needs at least two points." or "Invalid arc endpoint.".
std::expected<void, CommandError> close_with_arc(const std::vector<geom::Vec2>& points, std::vector<double>& bulges);

/// "Line" in arc mode, "Arc" where the caller allows arcs (it has a point to be
/// tangent to), or an arc option in arc mode where arcs are allowed: taken (true). Any
/// other word is the caller's.
bool arc_option_word(ArcOptionState& state, std::string_view keyword, bool arcs_allowed);

/// Feeds one input to the pending arc option. True when it appended an arc; the
/// option's own messages are failures (the option stays).
std::expected<bool, CommandError> arc_option_input(ArcOptionState& state, const Session& session, const CommandInput& input,
                                                std::vector<geom::Vec2>& points, std::vector<double>& bulges);

/// The pending option's prompt; in arc mode with a point, label + "Specify endpoint of
/// arc" with the arc keywords; none when the caller shows its own.
std::optional<Prompt> arc_mode_prompt(const ArcOptionState& state, const Session& session,
                                      const std::vector<geom::Vec2>& points, const std::vector<double>& bulges,
                                      std::string_view label);

/// The path and the segment to the cursor as one polyline (nothing without points);
/// the segment is left out where no arc reaches the cursor.
std::vector<doc::EntityKind> arc_mode_preview(const ArcOptionState& state, const std::vector<geom::Vec2>& points,
                                              const std::vector<double>& bulges, geom::Vec2 cursor, bool closed);

/// A typed length for a pending option that asks for one (a radius or a chord
/// length), multiplied by `factor`; every other input unchanged.
CommandInput rescale_length_input(const ArcOptionState& state, CommandInput input, double factor);

}  // namespace quodra::engine
