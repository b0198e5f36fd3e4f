// Writing solved unknowns back into the constrained entities.
#pragma once

#include <span>
#include <vector>

#include "constraints/layout.h"

namespace quodra::constraints {

/// Rewrites every entity whose slice moved by more than 1e-13 × max(1, its largest
/// value) and is finite; fields the layout does not own (layer, colour, z, bulges,
/// widths …) are kept. Gives the rewritten handles. Readers of an earlier copy of the
/// drawing keep the old entities.
std::vector<doc::Handle> apply_layout_values(const GeometryLayout& layout, doc::Drawing& d,
                                             std::span<const double> values);

}  // namespace quodra::constraints
