// The marks an existing dimension carries: the jog of a linear or aligned dimension
// line, breaks where other objects cross its lines, and the inspection frame.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "doc/handle.h"
#include "engine/session/catalog.h"
#include "geom/curve.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// The most break points one dimension gets.
inline constexpr std::size_t kMaxBreakPoints = 1000;

/// {handle (linear or aligned dimension), at?: [x,y], remove?: bool} → {handle}.
HandlerResult dimjogline_handler(Session& session, const Json& args);

/// Where the straight pieces of the paths cross the curves: line and arc pieces as
/// bounded, full circles, construction lines and rays (ahead of their base only);
/// other curves break nothing. Points closer than 1e-9 count once; at most 1000.
/// With owners beside the curves, the curves whose owner is `skip` (the dimension
/// itself) are passed over.
std::vector<geom::Vec2> dimension_break_points(std::span<const std::vector<geom::Vec2>> paths,
                                               std::span<const geom::Curve> curves,
                                               std::span<const doc::Handle> owners = {},
                                               std::optional<doc::Handle> skip = std::nullopt);

/// {handles?, mode?: auto|manual|remove, objects?, first?, second?, size?} → {changed, locked?}.
HandlerResult dimbreak_handler(Session& session, const Json& args);

/// {handles?, shape?: round|angular|none, label?, rate?, remove?: bool} → {changed, locked?}.
HandlerResult diminspect_handler(Session& session, const Json& args);

}  // namespace quodra::engine
