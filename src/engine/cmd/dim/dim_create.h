// Making a dimension of any kind: the new value from its points under the current
// dimension style and overrides, and its addition to the drawing, attached to the
// objects under its points, measured, and remembered as the session's last dimension.
// Every command of the family that creates a dimension goes through these steps.
#pragma once

#include <expected>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "doc/entity/entity.h"
#include "doc/handle.h"
#include "engine/dimensions/datum_args.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

struct Session;

/// Whether new dimensions attach to the objects under their points: false without a
/// drawing or when DIMASSOC reads as the integer 0; true for any other value or none.
bool dimassoc_on(const Session& session);

/// A new dimension: the kind with its payload, the four points (z = 0), the override
/// text (empty shows the measurement), the current style name and the drawing's current
/// dimension overrides (the DIM header variables that differ from that style). Its text
/// position, measurement and references are left for `add_dimension`; the other fields
/// are zero, empty or off. Only reads the session.
doc::Dimension new_dimension_command_state(const Session& session, doc::DimKind kind, geom::Vec2 defpt, geom::Vec2 p13,
                                           geom::Vec2 p14, geom::Vec2 p15 = {}, std::string text = {});


/// Completes and adds a dimension: when its reference list is empty and association is
/// on, the references of its points to objects of the current space; its measurement
/// and text position; then it joins the current space with the current properties, and
/// `last_dimension` names it. Fails with "no active document" or the store's message,
/// changing nothing. Other geometry is added unchanged.
std::expected<doc::Handle, CommandError> add_dimension(Session& session, doc::EntityKind geometry);

/// The structured result of a creation: {"handle": "2B1"}.
nlohmann::json dimension_handle_result(doc::Handle handle);

/// `add_dimension` of a new dimension, answered with its `dimension_handle_result`.
std::expected<nlohmann::json, CommandError> add_dimension_result(Session& session, doc::Dimension dimension);

}  // namespace quodra::engine
