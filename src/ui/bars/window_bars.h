// The bars along the window's edges: the title toolbar's frame at the top and the New
// layout button at the end of the layout tabs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quodra::ui {

struct AppState;

inline constexpr float kTitleToolbarHeight = 34;

/// The title toolbar along the top of the work area, 34 points high in palette entry 8,
/// with its buttons.
void show_title_toolbar_frame(AppState& app);

/// The 16-point New layout button at (`x`, `y` + 5); `x` moves 22 points on. A click
/// makes a new layout and puts its name into `made` (left as it was when that fails).
void new_layout_button(AppState& app, float& x, float y, std::optional<std::string>& made);

/// A caption on one row at most `max_width` points wide (0 for a negative width) in the
/// interface font at `size`: cut with "…" where it does not fit; `shortened` tells.
struct SingleLineLabel {
  std::string text;
  bool shortened = false;
};
SingleLineLabel single_line_label(std::string_view text, float size, float max_width);

}  // namespace quodra::ui
