// Making a new dimension value with the drawing's current style and overrides, and
// adding it to the current space with its measurement and text position worked out.
#pragma once

#include <expected>
#include <string>

#include "doc/entity/annotation_kinds.h"
#include "doc/handle.h"
#include "engine/session/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// A new dimension of the kind with the points (z 0) and text, the current dimension
/// style name (DIMSTYLE, else "Standard") and the header's overrides of that style.
doc::Dimension radial_new_dimension(const Session& session, doc::DimKind kind, geom::Vec2 defpt, geom::Vec2 p13,
                                    geom::Vec2 p14, geom::Vec2 p15, std::string text = {});

/// Measures the dimension under its style at DIMSCALE, sets its text position unless
/// the caller placed the text, and adds it to the current space with the current
/// properties; the new handle, or the add's error with the drawing unchanged.
std::expected<doc::Handle, CommandError> radial_add_dimension(Session& session, doc::Dimension dimension);

}  // namespace quodra::engine
