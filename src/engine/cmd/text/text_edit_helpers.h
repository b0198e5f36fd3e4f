// Small operations the text editing commands share: one-line text, new contents and
// height of a text, the frame corners of an MText and copies without annotation scales.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "doc/entity/entity.h"
#include "geom/types.h"

namespace quodra::engine {

/// Each carriage return + line feed, then each other carriage return or line feed,
/// becomes one blank.
std::string single_line_text(std::string_view text);
/// A Text takes the contents as one line, an MText as they are; a positive finite
/// height replaces theirs. Other kinds come back unchanged.
doc::EntityKind set_text_contents(const doc::EntityKind& kind, std::string_view contents,
                                  std::optional<double> height);
/// Top left, top right, bottom right, bottom left of an MText's frame of the given box
/// height; none for other kinds, without a height, or for values that are not finite.
std::optional<std::array<geom::Vec2, 4>> mtext_frame_corners(const doc::EntityKind& kind,
                                                             std::optional<double> box_height);
/// The angle from `from` to `to` in [0, 2π); 0 when it is not finite.
double direction_angle(geom::Vec2 from, geom::Vec2 to);
/// A copy without annotation scales for the kinds that carry them.
doc::Entity strip_annotation_scales(const doc::Entity& entity);

}  // namespace quodra::engine
