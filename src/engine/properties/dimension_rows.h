// The groups of a selection of dimensions: the style and annotative rows, one group per
// section of the dimension-style field table with each dimension's effective values
// and override marks, and the text, measurement and prefix/suffix rows.
#pragma once

#include <span>
#include <vector>

#include "engine/properties/property_row.h"

namespace quodra::engine {

/// Text positions and measurements are computed for at most this many dimensions.
inline constexpr std::size_t kMaxMeasuredDimensions = 256;

/// "Misc", "Lines & Arrows", "Text", "Fit", "Primary Units", "Alternate Units",
/// "Tolerances"; the lists are parallel and not empty.
std::vector<PropertyGroup> dimension_property_rows(const UnitContext& units, std::span<const doc::Entity* const> entities,
                                                   std::span<const doc::Dimension* const> dims);

}  // namespace quodra::engine
