// One panel of the ribbon: its large, split and small buttons, icon rows and property
// controls, the title strip that opens the panel's further tools, its launcher, and the
// single button a collapsed panel shrinks to. The measures tell the ribbon how wide a
// panel is full, compact (small items as icons only) and collapsed. A pick is queued on
// the caller's actions and run after the ribbon has been drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/menus/menu_actions.h"
#include "ui/ribbon/ribbon_content.h"

namespace quodra::ui {

struct AppState;
struct RibbonPanelLoan;
struct Rgba;

/// The width of a text as shown in the ribbon; the ribbon's own measures translate first.
using RibbonTextWidth = std::function<float(std::string_view)>;
/// The toolkit's current font at the ribbon's 11.5 points.
RibbonTextWidth ribbon_font_width();

/// Palette entry `index` of the current theme, its opacity scaled, in the toolkit's form.
std::uint32_t ribbon_color(std::size_t index, float opacity = 1);

/// Geometry of a panel, relative to its top.
inline constexpr float kRibbonPanelHeight = 90;
inline constexpr float kRibbonTitleTop = 72;
inline constexpr float kRibbonItemHeight = 22;

/// The translated label in one line, or two when it is wider than 64 points and has a
/// space: the break whose wider line is narrowest, the earlier on a tie. None for "".
std::vector<std::string> split_ribbon_label(std::string_view label, const RibbonTextWidth& width);

/// A small item's width: full with its label, compact as an icon (with a drop-down part
/// when it has entries); icon rows and property controls the same in both.
float ribbon_item_width(const RibbonItem& item, bool compact, const RibbonTextWidth& width);
float ribbon_column_width(const RibbonColumn& column, bool compact, const RibbonTextWidth& width);
/// The panel's width in that mode, and second the width its title strip needs.
std::pair<float, float> ribbon_panel_width(const RibbonPanel& panel, bool compact, const RibbonTextWidth& width);
float collapsed_panel_width(const RibbonPanel& panel, const RibbonTextWidth& width);
/// The icon of a collapsed panel: its first large column's or small command's icon, or
/// the first button of an icon row; property controls are passed over.
std::uint16_t collapsed_panel_icon(const RibbonPanel& panel);

/// Draws the panel from (x0, y0) to x1 in full or compact form, its widgets under `id`.
void show_ribbon_panel(AppState& app, const RibbonPanel& panel, float x0, float y0, float x1, bool compact,
                       std::string_view id, MenuActions& actions);
/// The collapsed panel: one button over the rectangle that opens the whole panel.
void show_collapsed_ribbon_panel(AppState& app, const RibbonPanel& panel, float x0, float y0, float x1,
                                 std::string_view id, MenuActions& actions);
/// The panel drawn whole at the current place, as the collapsed-panel and overflow
/// popups show it.
RibbonPanelLoan ribbon_panel_loan(AppState& app, const RibbonPanel& panel);
/// The colour those popups fill a panel's region with.
Rgba ribbon_popup_background();
/// The content of the panel's further-tools popup; a pick closes it.
void show_ribbon_item_list(AppState& app, const RibbonPanel& panel, std::string_view id, MenuActions& actions);
/// One small item in its rectangle.
void show_ribbon_item(AppState& app, const RibbonItem& item, float x0, float y0, float x1, float y1, bool compact,
                      std::string_view id, MenuActions& actions);

}  // namespace quodra::ui
