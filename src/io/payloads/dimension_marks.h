// The marks of a dimension that no DXF group holds (its jog line, the jog of a jogged
// radius, its breaks and its inspection frame) as earlier saves kept them: a JSON text
// under "DIMMARKS" in the program's extended data. Saves now write the "MARKS" group.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "doc/entity/annotation_kinds.h"

namespace quodra::io {

/// The most breaks read back for one dimension.
inline constexpr std::size_t kMaxSavedDimensionBreaks = 1000;

/// Sets the marks the text holds (the oblique angle is left alone: group 52 holds it);
/// a text that does not read changes nothing and says why.
std::expected<void, std::string> read_dimension_marks(std::string_view text, doc::DimMarks& marks);

}  // namespace quodra::io
