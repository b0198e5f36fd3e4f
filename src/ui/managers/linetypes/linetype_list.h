// The Linetype Manager's list: a row per linetype with its name, a drawn sample of its
// dash pattern and its description; a click selects a linetype, a double click makes it
// current.
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ui/look/theme.h"
#include "ui/managers/list_rows.h"
#include "ui/shell/page_command.h"

namespace quodra::ui {

struct AppState;

/// Where a sample's strokes go: dashes as (from, to) along the middle line, dots at x.
struct SampleMarks {
  std::vector<std::pair<float, float>> dashes;
  std::vector<float> dots;
};

/// The sample of a pattern across `width` points from `left`: the pattern fits twice
/// across; a pattern with no elements, or whose length is not a finite positive number,
/// is one line. At most 400 elements are drawn, each advancing at least a point, so a
/// pattern of tiny elements costs no more than a wide one.
SampleMarks linetype_sample_marks(std::span<const double> dashes, float left, float width);

inline constexpr float kSampleWidth = 120, kSampleHeight = 14;

struct LinetypeListView {
  std::span<const LinetypeRow> rows;
  std::string_view current;  ///< the current linetype's name
  Rgba stroke;               ///< the samples
  Rgba description;          ///< the description texts
};

/// The list's rows in the current window; may replace `selected` and leave `linetype`
/// {"current": name} for a double click.
void linetype_list_body(AppState& app, const LinetypeListView& view, std::string& selected, PageCommandSlot& slot);

}  // namespace quodra::ui
