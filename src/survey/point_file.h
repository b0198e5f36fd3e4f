// Survey point files: rows of point number, easting, northing, level and description in
// one of eight column orders, read with a guessed delimiter and written back; also the
// number format of survey texts and the reader of level labels such as "R.L. 12.345".
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "survey/survey_error.h"

namespace quodra::survey {

inline constexpr std::size_t MAX_SURVEY_FILE_BYTES = 67108864;
inline constexpr std::size_t MAX_SURVEY_POINTS = 100000;
inline constexpr std::size_t MAX_BAD_ROWS_KEPT = 20;

/// One surveyed point; the number and description are trimmed and absent when empty.
struct SurveyPoint {
  std::optional<std::string> number;
  double easting = 0;
  double northing = 0;
  double level = 0;
  std::optional<std::string> description;
  bool operator==(const SurveyPoint&) const = default;
};

/// The column orders of a point file (P number, E easting, N northing, Z level,
/// D description), in the order they are listed to the user.
enum class SurveyPointOrder { PENZD, PNEZD, ENZ, NEZ, PENZ, PNEZ, ENZD, NEZD };
inline constexpr SurveyPointOrder ALL_SURVEY_POINT_ORDERS[] = {
    SurveyPointOrder::PENZD, SurveyPointOrder::PNEZD, SurveyPointOrder::ENZ,  SurveyPointOrder::NEZ,
    SurveyPointOrder::PENZ,  SurveyPointOrder::PNEZ,  SurveyPointOrder::ENZD, SurveyPointOrder::NEZD};

std::string_view survey_point_order_name(SurveyPointOrder order);
/// The eight names joined with ", ", for messages that list them.
std::string survey_point_order_names();
/// The order named by the trimmed text, ignoring ASCII letter case.
std::optional<SurveyPointOrder> survey_point_order_from_name(std::string_view text);

/// A row that could not be read: its 1-based line number (blank and comment lines count).
struct BadRow {
  std::uint64_t line = 0;
  std::string message;
};

/// What a read gives: at least one point, the first refused rows and how many there were.
struct SurveyPointFile {
  std::vector<SurveyPoint> points;
  std::vector<BadRow> bad_rows;  // at most MAX_BAD_ROWS_KEPT, in file order
  std::uint64_t bad_row_count = 0;
};

/// Reads the whole text of a point file. Bad rows are counted and the read goes on; it
/// fails only when the text is too long, holds too many points or yields no point.
std::expected<SurveyPointFile, SurveyError> parse_survey_points(std::string_view text, SurveyPointOrder order);

/// The file text for the points, one CR LF line each; unusable points give no line.
std::string write_survey_points_text(std::span<const SurveyPoint> points, SurveyPointOrder order);

/// Gives each point without a number a fresh one: a counter from 1, in decimal, moved past
/// every number another point already carries (white space around it ignored), and past
/// each number it hands out, so the unnamed points get increasing numbers.
void number_unnamed_points(std::vector<SurveyPoint>& points);

/// Plain decimal with exactly three decimals and no negative zero: 12.3456 gives 12.346.
std::string format_survey_number(double value);

/// The level a label states ("R.L. 12.345", "rl-3.20m", "LVL 25.340 M"), or none; whole
/// numbers count only when allowed.
std::optional<double> parse_level_text(std::string_view text, bool allow_integer);

}  // namespace quodra::survey
