// The ribbon strip at the top of the window: the row of tabs with the minimize button and,
// under it, the panels of the current tab fitted to the width, with the panels that find
// no room behind "More panels". Picks run right after the strip is drawn.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "ui/ribbon/ribbon_content.h"
#include "ui/ribbon/ribbon_panel.h"

namespace quodra::ui {

struct AppState;

inline constexpr float kRibbonHeight = 117;
inline constexpr float kRibbonTabRowHeight = 25;

/// Whether the Layout tab is offered: a paper-space layout of the current drawing is current.
bool ribbon_layout_offered(const AppState& app);

/// The tabs shown: the eight fixed ones, then "Layout" when offered.
std::vector<const RibbonTab*> shown_ribbon_tabs(bool layout_offered);

/// Each panel's full, compact and collapsed widths, measured with `width`.
std::vector<std::array<float, 3>> ribbon_panel_widths(std::span<const RibbonPanel> panels, const RibbonTextWidth& width);

/// The levels of the tab's panels in a strip `width` wide, measured with the toolkit's font.
std::vector<std::uint8_t> ribbon_panel_levels(const RibbonTab& tab, float width);

/// Draws the ribbon from (x, y), `width` wide, while it is switched on, runs what was
/// picked, and gives the height it took (0 while it is off).
float show_ribbon_strip(AppState& app, float x, float y, float width);

}  // namespace quodra::ui
