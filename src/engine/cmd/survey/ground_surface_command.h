// Create Ground Surface: levelled points of the drawing triangulated and drawn as 3D
// faces on the surface layer, replacing the faces already there.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/handle.h"
#include "engine/entities/entities_on_layer.h"
#include "engine/session/catalog.h"
#include "engine/state/command_error.h"
#include "geom/types.h"
#include "survey/ground_surface.h"

namespace quodra::engine {

struct Session;

/// The points in the order in which they win a merge: own levels, level texts, then
/// level-0 points; [text_first, text_end) came from level text.
struct GroundPoints {
  std::vector<geom::Vec3> points;
  std::size_t text_first = 0;
  std::size_t text_end = 0;
  std::uint64_t zero_levels = 0;
};

std::expected<GroundPoints, CommandError> gather_ground_points(const Session& session,
                                                               const std::vector<doc::Handle>& handles);
/// Swaps the old faces of the space for the new ones on the surface layer (made with
/// colour 8 when missing); the caller keeps the drawing from before to put back on failure.
std::expected<std::vector<doc::Handle>, CommandError> replace_surface_faces(doc::Drawing& d, const doc::Space& space,
                                                                          const doc::Common& props, std::string_view layer,
                                                                          const std::vector<doc::Handle>& old_faces,
                                                                          std::vector<NewEntity> faces);
HandlerResult create_ground_surface(Session& session, const std::vector<doc::Handle>& handles,
                                    std::optional<double> max_edge, std::string_view layer);
std::string ground_surface_message(const survey::SurfaceTriangulation& t, std::uint64_t from_text, std::string_view layer,
                                   std::uint64_t replaced);

/// The `tincreate` call: {handles?, max_edge?, layer?}.
HandlerResult tincreate_api(Session& session, const Json& args);

}  // namespace quodra::engine
