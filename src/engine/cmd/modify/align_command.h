// ALIGN: objects moved so that a source point lands on a destination point and,
// with a second pair, turned (and optionally scaled) so that the second source point
// lies on the line towards the second destination point. By structured call and at the
// command line.
#pragma once

#include <expected>
#include <optional>
#include <utility>

#include "engine/session/catalog.h"
#include "engine/session/command.h"
#include "geom/types.h"

namespace quodra::engine {

/// The transform taking s1 to d1, turned by the angle from s2 − s1 to d2 − d1 and, with
/// `scale`, scaled about d1 by |d2 − d1| / |s2 − s1|. A pair whose vectors are not
/// longer than 1e-12 leaves the translation alone.
geom::Affine2 align_transform(geom::Vec2 s1, geom::Vec2 d1, std::optional<std::pair<geom::Vec2, geom::Vec2>> second,
                              bool scale);

/// {handles?, s1, d1, s2?, d2?, scale?: bool} → {"handles": [...]} of the moved objects.
HandlerResult align_api(Session& session, const Json& args);

std::expected<CommandPtr, CommandError> align_command_factory(Session& session);

}  // namespace quodra::engine
