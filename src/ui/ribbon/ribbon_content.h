// The ribbon's built-in content: its tabs, the panels of each tab with their buttons,
// stacks, icon rows and property controls, the panels' further tools, the order in which
// the Home tab's panels give up room, and the rule that fits a tab's panels into a width.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quodra::ui {

/// A command of a drop-down list or of a row of icon buttons.
struct RibbonEntry {
  std::string_view id;
  std::string_view label;  ///< English, translated when shown
  std::uint16_t icon = 0;
};

/// A small item of a stack or of a panel's further tools.
struct RibbonItem {
  enum class Kind : std::uint8_t { Command, IconRow, Control };
  Kind kind = Kind::Command;
  std::string_view id;  ///< Command only
  std::string_view label;
  std::uint16_t icon = 0;
  std::vector<RibbonEntry> entries;  ///< a command's drop-down, or the buttons of an icon row
  std::uint8_t control = 0;          ///< Control only: which current property, 0 to 7
};

/// A column of a panel: one large button (a split button when it has both an id and
/// entries, a pure drop-down with entries and no id), or a stack of small items.
struct RibbonColumn {
  bool stack = false;
  std::string_view id;
  std::string_view label;
  std::uint16_t icon = 0;
  std::vector<RibbonEntry> entries;
  std::vector<RibbonItem> items;  ///< stack only
};

struct RibbonPanel {
  std::string_view name;
  std::vector<RibbonColumn> columns;
  std::vector<RibbonItem> more;  ///< the tools behind the panel's title
};

/// When a tab does not fit, the named panel is brought to at least this level.
struct RibbonStep {
  std::string_view panel;
  std::uint8_t level = 1;
};

struct RibbonTab {
  std::string_view name;
  std::vector<RibbonPanel> panels;
  std::vector<RibbonStep> steps;
};

/// The nine tabs in their order; "Layout" is last and shows only in a paper-space layout.
const std::vector<RibbonTab>& ribbon_tabs();
/// The tab of this exact name, none for any other text.
const RibbonTab* find_ribbon_tab(std::string_view name);

/// The current-property variable a property control shows: CLAYER, CECOLOR, CELTYPE,
/// CELWEIGHT, TEXTSTYLE, DIMSTYLE, CMLEADERSTYLE or CTABLESTYLE for 0 to 7.
std::string_view ribbon_control_variable(std::uint8_t control);

/// How a panel is shown: full, compact, collapsed to one button, or moved into the
/// "More panels" menu.
inline constexpr std::uint8_t kPanelFull = 0, kPanelCompact = 1, kPanelCollapsed = 2, kPanelOverflow = 3;
/// Room the "More panels" button takes while any panel is moved into it.
inline constexpr float kOverflowButtonRoom = 30;

/// A reduction step by panel position.
struct PanelStep {
  std::size_t panel = 0;
  std::uint8_t level = 1;
};
/// One level per panel so that the panels, each at the width of its level (`widths` holds
/// full, compact and collapsed), fit into `available`: the steps are taken in order until
/// they fit, then panels move into the overflow from the right, then the panels the steps
/// named are widened again, last step first, while they still fit.
std::vector<std::uint8_t> fit_ribbon_panels(std::span<const std::array<float, 3>> widths, float available,
                                            std::span<const PanelStep> steps);

/// A tab's steps by the positions of the panels they name; steps naming no panel drop out.
std::vector<PanelStep> panel_steps(const RibbonTab& tab);

}  // namespace quodra::ui
