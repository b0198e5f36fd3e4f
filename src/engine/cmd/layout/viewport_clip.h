// Clip boundaries of floating viewports: polygon arguments, the checks a boundary
// passes, viewports made inside a boundary, and the vpclip call.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.h"
#include "engine/session/catalog.h"
#include "geom/types.h"

namespace quodra::engine {

/// `points` (at most 10000, at least three distinct) with optional `bulges`; a closing
/// point repeating the first is dropped.
std::expected<std::vector<geom::PolyVertex>, CommandError> parse_clip_polygon(std::string_view command,
                                                                              const Json& args);
/// {points, bulges} of the vertices, the form parse_clip_polygon reads.
Json clip_polygon_args(const std::vector<geom::PolyVertex>& vertices);
/// The closed polyline of a boundary, as it is added to a layout.
doc::LwPolyline boundary_polyline(const std::vector<geom::PolyVertex>& vertices);

/// Adds the polygon to the layout as a closed polyline with the current properties.
std::expected<doc::Handle, CommandError> add_boundary_polyline(Session& session, const std::string& layout,
                                                               const std::vector<geom::PolyVertex>& vertices);
/// The box of the finite points of a geometry as it is flattened into a clip path; none
/// when it gives no path.
std::optional<geom::Extents> clip_polygon_extents(const doc::EntityKind& kind);
/// The box of an object that may clip a viewport of that space (none: model space).
std::expected<geom::Extents, CommandError> check_clip_boundary(std::string_view command, const doc::Drawing& drawing,
                                                               std::optional<std::string_view> layout,
                                                               doc::Handle handle);
/// A new viewport over the boundary's box, clipped by it.
std::expected<doc::Handle, CommandError> viewport_from_boundary(Session& session, const std::string& layout,
                                                                doc::Handle boundary);

/// {handle?, object? | points? + bulges?, delete?, layout?} → {viewport, clip}
HandlerResult vpclip_api(Session& session, const Json& args);

}  // namespace quodra::engine
