// The drafting scales of layout viewports, the names given to any scale, and the
// padlock and scale box of the viewport in use at the right end of the title toolbar.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/handle.h"

namespace quodra::ui {

struct AppState;

/// A named scale: paper length per model length.
struct ScaleEntry {
  std::string_view label;
  double scale = 0;
};

/// The 20 metric scales, followed unless `metric_only` by the 16 architectural and the 7
/// engineering ones.
std::vector<ScaleEntry> viewport_scale_list(bool metric_only);

/// The rows of a viewport scale popup, by label, each scale within a millionth of
/// `current` selected; a click puts the row's scale in `chosen` and closes the popup.
void viewport_scale_choice_list(AppState& app, bool metric_only, double current, std::optional<double>& chosen);

/// The label of the list entry within a millionth of `scale`, else "n:1" or "1:n" with at
/// most three decimals; "?" for a scale that is not finite and above 0.
std::string viewport_scale_label(double scale, bool metric_only);

/// The viewport the title toolbar's controls act on: the active floating viewport, else
/// on a paper layout the one selected object when it is a floating viewport.
struct ViewportInUse {
  doc::Handle handle{};
  double paper_height = 0;
  double view_height = 0;
  bool locked = false;
};
std::optional<ViewportInUse> status_viewport(const AppState& app);

/// Draws the lock button and the scale box ending at `right_x`, centred on `mid_y`, into
/// the current window; gives the x where they begin (`right_x` when no viewport is in use).
float show_viewport_controls(AppState& app, float right_x, float mid_y);

}  // namespace quodra::ui
