// The copy and transform service of the current drawing: listed objects moved, copied,
// rotated, scaled, mirrored or erased, in place or as transformed copies. Every editing
// command and the grip modes go through it.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// Transforms the objects in order (a handle listed twice is transformed twice). In
/// place: objects that may not be edited are left out. As copies: each object is
/// copied with a new handle into its own space and the copy transformed; locked
/// objects are copied too. Handles no space holds are skipped. Gives the handles
/// changed or created; "no active document" without one. A copy that cannot be
/// added (no handle left) fails the call with the drawing's message; the copies
/// made before it stay in the drawing. In place, associative
/// hatches whose boundary objects were all transformed follow them.
std::expected<std::vector<doc::Handle>, CommandError> copy_entities_transformed(Session& session,
                                                                               const std::vector<doc::Handle>& handles,
                                                                               const geom::Affine2& transform,
                                                                               bool copy);

/// The same walk with a translation by (dx, dy) that also adds dz to every Z value.
std::expected<std::vector<doc::Handle>, CommandError> displace_entities(Session& session,
                                                                       const std::vector<doc::Handle>& handles,
                                                                       geom::Vec3 displacement, bool copy);

/// The same walk with a uniform scale about the base point: X and Y about (x0, y0),
/// every Z about z0, and the thickness times the factor. The factor is not checked.
std::expected<std::vector<doc::Handle>, CommandError> scale_entities_3d(Session& session,
                                                                       const std::vector<doc::Handle>& handles,
                                                                       geom::Vec3 base, double factor, bool copy);

/// Removes the listed objects that are not locked; clears the selection even when
/// nothing was erased. Gives how many objects were removed.
std::expected<std::uint64_t, CommandError> erase_entities(Session& session, const std::vector<doc::Handle>& handles);

/// The displacement of a structured call: `delta` when it is a point, else `to` minus
/// `from`, each with an optional Z. Failures are invalid parameters of `command`.
std::expected<geom::Vec3, CommandError> displacement_arg(std::string_view command, const nlohmann::json& args);

/// (x, y) with the current drawing's ELEVATION as Z (0 when missing or unreadable).
geom::Vec3 point_at_elevation(const Session& session, double x, double y);

/// Copies of the objects' geometry under the transform, in list order; handles that
/// name nothing are skipped. The drawing does not change (drag previews).
std::vector<doc::EntityKind> transformed_geometries(const doc::Drawing& drawing, std::span<const doc::Handle> handles,
                                                    const geom::Affine2& transform);

/// The stored entity in model space, else in the layouts in order; null when absent.
const doc::SharedEntity* stored_entity_in_spaces(const doc::Drawing& drawing, doc::Handle handle);
/// A copy of that entity (geometry, properties and handle); none when no space holds it
/// (block definitions are not searched).
std::optional<doc::Entity> entity_copy_by_handle(const doc::Drawing& drawing, doc::Handle handle);

/// Copies of the entities, one per distinct handle in the order each first occurs; a
/// handle that names nothing (in model space or a layout) is skipped.
std::vector<doc::Entity> distinct_entities_of(std::span<const doc::Handle> handles, const doc::Drawing& drawing);

/// Adds a copy of `source` with `geometry` and a fresh handle to the space holding
/// `source`. Fails with "no such entity" when that space is gone and with the
/// used-up-handles error when the drawing has no handle left.
std::expected<doc::Handle, doc::DocError> add_entity_copy(doc::Drawing& drawing, const doc::Entity& source,
                                                          doc::EntityKind geometry);

}  // namespace quodra::engine
