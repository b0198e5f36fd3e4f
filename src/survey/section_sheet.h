// The sheet of a long or cross section: the ground line over a datum line, a table of
// datum, chainage (or offset) and level at the stations, ordinates and a title.
#pragma once
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "geom/types.h"
#include "survey/draw_item.h"
#include "survey/ground_surface.h"
#include "survey/survey_error.h"

namespace quodra::survey {

inline constexpr std::size_t MAX_SECTION_STATIONS = 2000;

struct SectionSheetSpec {
  std::optional<double> datum;  // chosen from the lowest ground when absent
  std::string title;
  std::vector<ProfileRun> ground;  // (x, level) runs in increasing x
  std::vector<double> stations;    // non-decreasing
  geom::Vec2 position;             // bottom-left corner
  double hscale = 1000;
  double vscale = 100;
  bool cross = false;  // an OFFSET row instead of CHAINAGE
};

struct SectionSheet {
  std::vector<SurveyItem> items;
  double width = 0;
  double height = 0;
  double datum = 0;
};

/// Lays the section out; NoResult when there is nothing to draw (no station, or neither
/// ground nor a datum), which a caller drawing many sections may pass over.
std::expected<SectionSheet, SurveyError> layout_section_sheet(const SectionSheetSpec& asked);

}  // namespace quodra::survey
