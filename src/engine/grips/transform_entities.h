// Whole-object transforms of listed objects in the current drawing, in place or as
// transformed copies: the step behind the grip modes Move, Rotate, Scale and Mirror.
#pragma once

#include <expected>
#include <optional>
#include <vector>

#include "doc/drawing.h"
#include "engine/session/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// Transforms the objects in order. In place: objects that may not be edited are left
/// out. As copies: each object is copied with a new handle into its own space and the
/// copy transformed. Handles no space holds are skipped. Gives the handles changed or
/// created; "no active document" without one.
std::expected<std::vector<doc::Handle>, CommandError> copy_entities_transformed(Session& session,
                                                                               const std::vector<doc::Handle>& handles,
                                                                               const geom::Affine2& transform,
                                                                               bool copy);

/// The stored entity in model space, else in the layouts in order; null when absent.
const doc::SharedEntity* stored_entity_in_spaces(const doc::Drawing& drawing, doc::Handle handle);

/// Adds a copy of `source` with `geometry` and a fresh handle to the space holding
/// `source`; none when the space is gone or the drawing has no handle left.
std::optional<doc::Handle> add_entity_copy(doc::Drawing& drawing, const doc::Entity& source, doc::EntityKind geometry);

}  // namespace quodra::engine
