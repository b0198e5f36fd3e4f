// Offsetting: the parallel copy of each kind of curve at a distance on the side of a
// point, polylines with their corner-gap rule, the placing of the copies in the drawing,
// and the structured `offset` call.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "doc/drawing.h"
#include "doc/entity/entity.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

struct Session;

/// The copy of a line, ray, construction line, circle, arc, ellipse or spline at
/// distance d on the side of s; none for other kinds and collapsed curves.
std::optional<doc::EntityKind> offset_geometry(const doc::EntityKind& geometry, double d, geom::Vec2 s);
/// The pieces of a polyline offset at d on the side of s under the gap type (0, 1, 2).
std::vector<doc::EntityKind> offset_lwpolyline(const doc::LwPolyline& polyline, double d, geom::Vec2 s,
                                               std::uint8_t gap);
/// The polyline offset for polylines, otherwise offset_geometry as none or one item.
std::vector<doc::EntityKind> offset_geometries(const doc::EntityKind& geometry, double d, geom::Vec2 s,
                                               std::uint8_t gap);
/// The session's gap type as the offset takes it: 1 and 2 as they are, anything else 0.
std::uint8_t offset_gap_type(const Session& session);

/// Whether OFFSET can make a copy of this kind at all.
bool offsettable_kind(const doc::EntityKind& geometry);

/// The space that receives new objects (model space, or the current layout's paper
/// space); a refusal when that layout is gone, so that nothing is erased for copies
/// that could not be placed.
std::expected<doc::Space, CommandError> receiving_space(const Session& session, const doc::Drawing& drawing);

/// Adds the copies to the working space with the source's properties (on the current
/// layer when asked), then erases the source when asked and its layer is not locked.
std::expected<std::vector<doc::Handle>, CommandError> add_offset_copies(Session& session, const doc::Entity& source,
                                                                       const std::vector<doc::EntityKind>& copies,
                                                                       bool layer_current, bool erase);

/// Through distances at most this close to zero mean the point lies on the object.
bool through_point_on_object(double distance, geom::Vec2 point);

/// An independent copy of the object to offset (its geometry, common properties and
/// handle), so that adding the copies and erasing the source cannot reach it.
doc::Entity clone_entity_for_offset(const doc::Entity& source);

HandlerResult offset_api(Session& session, const Json& args);

}  // namespace quodra::engine
