// What the survey commands read: the ground surface from its 3D faces, the current
// space they work in, polylines followed in short chords, and their shared arguments.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/entity_store.h"
#include "doc/handle.h"
#include "engine/session/catalog.h"
#include "engine/state/command_error.h"
#include "engine/annotation/units_note.h"
#include "geom/types.h"
#include "survey/ground_surface.h"

namespace quodra::engine {

struct Session;

inline constexpr std::string_view kSurfaceLayer = "SURVEY-TIN";
inline constexpr std::size_t kMaxFollowPoints = 10000;

/// The triangles of the 3D faces on the layer (ASCII case ignored) in the current space,
/// built into a ground surface.
/// The handles of the 3D faces on the layer (its name compared ignoring ASCII case), in
/// draw order.
std::vector<doc::Handle> faces_on_layer(const doc::EntityStore& store, std::string_view layer);
std::expected<survey::GroundSurface, CommandError> load_ground_surface(Session& session, std::string_view layer);
/// The surface on SURVEY-TIN for the typed commands: a failure is echoed and gives none;
/// a surface comes with the drawing-units note echoed when there is one.
std::optional<survey::GroundSurface> load_default_ground_surface(Session& session);

/// Passes for an object in the current space and for a handle that names no object.
std::expected<void, CommandError> check_in_current_space(const Session& session, std::string_view command,
                                                        doc::Handle handle);

/// A polyline's plan points with its arcs in chords; the indices of the points at which
/// its own vertices lie.
struct CurveFollowing {
  std::vector<geom::Vec2> points;
  std::vector<std::uint32_t> vertex_points;
};
enum class CurveFollowingFailure : std::uint8_t { InvalidRadius, TooManyPoints };

std::expected<CurveFollowing, CurveFollowingFailure> follow_polyline_curves(const std::vector<geom::PolyVertex>& vertices,
                                                                           bool closed);
/// A closed ring without its repeated first point.
std::expected<std::vector<geom::Vec2>, CurveFollowingFailure> closed_ring_points(const std::vector<geom::PolyVertex>& vertices);
std::string curve_following_error(doc::Handle handle, CurveFollowingFailure failure);

/// A number, or null when it is not finite.
Json number_or_null(double v);
/// An optional true or false, the default when absent or null.
std::expected<bool, CommandError> arg_optional_bool(std::string_view command, const Json& args, std::string_view key,
                                                    bool fallback);
/// A required object handle under the key; `what` names the object in the message.
std::expected<doc::Handle, CommandError> object_handle_arg(std::string_view command, const Json& args,
                                                           std::string_view key, std::string_view what);
/// A section's drawing scale 1:n, n from 1 to 100000.
std::expected<double, CommandError> section_scale_arg(std::string_view command, const Json& args, std::string_view key,
                                                      double fallback);

/// An optional finite number within ±1e9 (JSON numbers only).
std::expected<std::optional<double>, CommandError> optional_number_arg(const Json& args, std::string_view command,
                                                                       std::string_view key);

/// Echoes the text, then add_result_warning.
void warn(Session& session, Json& result, std::string_view text);

/// "s" unless the count is exactly 1.
inline std::string_view plural(std::uint64_t n) { return n == 1 ? "" : "s"; }

}  // namespace quodra::engine
