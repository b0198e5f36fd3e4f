// The status bar along the bottom of the main window: the layout tabs with the new-layout
// and layout-list buttons, the readout (cursor coordinates, or the latest status message
// for five seconds), the model/paper switch of a paper layout, and the drafting toggles
// with their context menus and overflow menu. Clicks are carried out after the bar is
// drawn, through the catalog's commands.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace quodra::ui {

struct AppState;

/// The bar's height in points.
inline constexpr float kStatusBarHeight = 26;

/// Draws the bar along the bottom edge `bottom` of the area from `left`, `width` wide,
/// while it is switched on; the height it took (0 while off).
float show_status_bar(AppState& app, float left, float bottom, float width);

/// The layout list scrolls within this height (points).
inline constexpr float kLayoutListMaxHeight = 360;
/// The layout list popup's width.
inline constexpr float kLayoutListWidth = 200;

/// The body of the layout list: "Model" (translated) and the layouts, the current one
/// marked, in a scroll area at most `kLayoutListMaxHeight` high; a choice stores its name
/// in `target` and closes the popup.
void layout_list_popup(std::span<const std::string> names, std::optional<std::size_t> current,
                       std::optional<std::string>& target);

}  // namespace quodra::ui
