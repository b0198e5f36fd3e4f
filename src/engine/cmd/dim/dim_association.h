// The references that tie a new dimension's definition points to the objects lying
// under them, found by position among the snap points of one space.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "doc/entity/annotation_kinds.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

/// The references of the dimension's points to objects of the space (model space, or
/// the layout of exactly that name), each to the snap point within (max(|x|, |y|) + 1)
/// × 1e-6 of it: an object's first point wins over its other end points and vertices,
/// those over centres, centres over midpoints, the first found over an equal one. By
/// kind: linear and aligned p13, p14; angular p13, p14, defpt, p15; three-point angular
/// and arc length p13, p14, p15; ordinate p13; radius and diameter attach to the first
/// circle or arc of the space they measure (centre and radius within a millionth).
/// Points on nothing give no reference.
std::vector<doc::DimAssoc> associate_dimension_points(const doc::Drawing& drawing,
                                                      const std::optional<std::string>& space,
                                                      const doc::Dimension& dimension);

}  // namespace quodra::engine
