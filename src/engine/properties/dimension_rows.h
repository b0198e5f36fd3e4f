// The groups of a selection of dimensions: the style and annotative rows, one group per
// section of the dimension-style field table with each dimension's effective values
// and override marks, and the text, measurement and prefix/suffix rows.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/properties/property_row.h"

namespace quodra::engine {

/// Text positions and measurements are computed for at most this many dimensions.
inline constexpr std::size_t kMaxMeasuredDimensions = 256;

/// "Misc", "Lines & Arrows", "Text", "Fit", "Primary Units", "Alternate Units",
/// "Tolerances"; the lists are parallel and not empty.
std::vector<PropertyGroup> dimension_property_rows(const UnitContext& units, std::span<const doc::Entity* const> entities,
                                                   std::span<const doc::Dimension* const> dims);

/// The text before and after the first "<>" of a prefix-and-suffix text; without one,
/// ("", text).
std::pair<std::string, std::string> split_dim_text_override(std::string_view text);

}  // namespace quodra::engine
