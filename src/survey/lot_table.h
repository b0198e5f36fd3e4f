// Lot areas in square metres, hectares and acres, and the ruled lot area table laid
// out as survey drawing items.
#pragma once
#include <array>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "geom/types.h"
#include "survey/draw_item.h"
#include "survey/survey_error.h"

namespace quodra::survey {

inline constexpr std::size_t MAX_TABLE_LOTS = 5000;
inline constexpr double SQUARE_METRES_PER_HECTARE = 10000;
inline constexpr double SQUARE_METRES_PER_ACRE = 4046.8564224;

struct LotTableEntry {
  geom::Vec2 label;
  double area = 0;  // square metres
};

/// Two decimals with thousands separators: 1234567.891 gives 1,234,567.89; "-" when not finite.
std::string format_area_number(double square_metres);
/// The table cells: square metres, hectares and acres (four decimals each).
std::array<std::string, 3> area_columns(double square_metres);
/// The label texts: "12,345.68 sq m", "1.2346 ha", "3.0507 ac".
std::array<std::string, 3> area_texts(double square_metres);

/// Where a lot's label goes: the area centroid when it lies inside, else the middle of
/// the widest inside span of the horizontal line through the middle of the figure;
/// none for a figure of no area.
std::optional<geom::Vec2> lot_label_point(std::span<const geom::Vec2> polygon);

/// The table with its top-left corner at (left, top): a header, one numbered row per
/// lot in the given order and a TOTAL row, on the SURVEY-AREA layer.
std::expected<std::vector<SurveyItem>, SurveyError> lot_area_table(std::span<const LotTableEntry> entries, double left,
                                                                   double top, double text_height);

}  // namespace quodra::survey
