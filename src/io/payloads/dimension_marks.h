// The marks of a dimension that no DXF group holds (its jog line, the jog of a jogged
// radius, its breaks and its inspection frame), kept as a JSON text in the program's
// extended data so that a saved drawing opens with them.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "doc/entity/annotation_kinds.h"

namespace quodra::io {

/// The most breaks read back for one dimension.
inline constexpr std::size_t kMaxSavedDimensionBreaks = 1000;

/// {"DIMMARKS", JSON pieces...}; empty when the dimension has none of these marks.
std::vector<std::string> dimension_marks_xdata_strings(const doc::DimMarks& marks);

/// Sets the marks the text holds (the oblique angle is left alone: group 52 holds it);
/// a text that does not read changes nothing and says why.
std::expected<void, std::string> read_dimension_marks(std::string_view text, doc::DimMarks& marks);

}  // namespace quodra::io
