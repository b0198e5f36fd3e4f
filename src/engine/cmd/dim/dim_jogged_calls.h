// Jogged radius dimensions: a radius whose dimension line starts at a shown centre and
// turns through a jog onto the radius, for arcs whose true centre lies off the sheet.
#pragma once

#include <optional>
#include <string>

#include "doc/entity/annotation_kinds.h"
#include "engine/session/catalog.h"
#include "geom/types.h"

namespace quodra::engine {

/// The jogged radius dimension of the circle (not added): p15 on the circle toward
/// `at`, the jog at `jog` or halfway between the shown centre and p15, the text at `at`
/// when `at` lies outside the circle. None when `at` gives no direction from the
/// centre or the radius is not positive.
std::optional<doc::Dimension> jogged_radius_dimension(const Session& session, geom::CircleGeom circle,
                                                      geom::Vec2 shown_center, geom::Vec2 at,
                                                      std::optional<geom::Vec2> jog, std::string text);

/// {handle (circle or arc), centerOverride, at, jog?, text?} → {handle}.
HandlerResult dimjogged_api(Session& session, const Json& args);

}  // namespace quodra::engine
