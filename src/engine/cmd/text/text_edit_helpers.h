// Small operations the text editing commands share: the frame corners of an MText and
// the direction of a text's baseline; one-line text, new contents and height of a text
// and copies without annotation scales come from the session's own text services.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "doc/entity/entity.h"
#include "engine/annotation/annotation_scales.h"
#include "engine/session/active_text_editor.h"
#include "geom/types.h"

namespace quodra::engine {

/// Top left, top right, bottom right, bottom left of an MText's frame of the given box
/// height; none for other kinds, without a height, or for values that are not finite.
std::optional<std::array<geom::Vec2, 4>> mtext_frame_corners(const doc::EntityKind& kind,
                                                             std::optional<double> box_height);
/// The angle from `from` to `to` in [0, 2π); 0 when it is not finite.
double direction_angle(geom::Vec2 from, geom::Vec2 to);

}  // namespace quodra::engine
