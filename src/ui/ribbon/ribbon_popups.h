// The contents of the ribbon's drop-down popups: the property lists with their footer
// entry (the manager or picker of the property), the split-button lists, a collapsed
// panel shown whole, the panels that did not fit, the Help menu and the "more" list.
// The ribbon opens each popup and calls its content once a frame while it is open; a
// content never changes the drawing: a choice is queued on the opener's actions, which
// the opener runs with `run_menu_actions` after it has been drawn, and the popup closes
// in the frame the choice was made.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "doc/header_value.h"
#include "doc/properties.h"
#include "ui/look/theme.h"
#include "ui/menus/menu_actions.h"

namespace quodra::ui {

struct AppState;

/// The property lists of the ribbon's combos, by the system variable each one shows:
/// CLAYER, CECOLOR, CELTYPE, CELWEIGHT, TEXTSTYLE, DIMSTYLE, CMLEADERSTYLE, CTABLESTYLE.
enum class RibbonListKind : std::uint8_t {
  Layers,
  Colours,
  Linetypes,
  Lineweights,
  TextStyles,
  DimensionStyles,
  MultileaderStyles,
  TableStyles,
};

/// The entry below a list that opens the property's manager: its label (translated when
/// shown) and the command it queues. None for lineweights, which have no footer, and for
/// colours, whose footer opens the colour picker in place.
struct RibbonFooterEntry {
  std::string_view label;
  std::string_view command;
};
std::optional<RibbonFooterEntry> ribbon_footer_entry(RibbonListKind kind);

/// The colour the colour list's picker starts on: CECOLOR_RGB as a true colour when it
/// reads as an integer from 0 to 2^32 − 1, else CECOLOR (below 1 ByBlock, 1 to 255 that
/// index, above ByLayer; ByLayer when missing or unreadable).
doc::Color ribbon_current_colour(const doc::HeaderMap& header);

/// Shows the colour picker under the toolkit id `id`, starting on `initial`; the colour
/// chosen in this frame, none while nothing is chosen.
using RibbonColourPicker = std::function<std::optional<doc::Color>(std::uint32_t id, const doc::Color& initial)>;

/// What a property combo lends its popup for the frame.
struct RibbonListLoan {
  RibbonListKind kind = RibbonListKind::Layers;
  std::function<void()> list;  ///< draws the list of choices
  MenuActions* actions = nullptr;
  /// Owned by the combo and kept between frames: set while the colour picker replaces
  /// "More Colors...". A click outside the popup leaves it set.
  bool* more_colours = nullptr;
  std::uint32_t combo_id = 0;  ///< the combo's toolkit id
  /// Without one, "More Colors..." is shown disabled.
  RibbonColourPicker picker;
};

/// The content of a property combo's popup: the list in a scroll region at most 360
/// points high, then (but for lineweights) a separator and the footer entry. A chosen
/// colour queues `color` with {"color": "ByLayer", "ByBlock", the index, or "r,g,b"}.
void ribbon_list_footer(AppState& app, const RibbonListLoan& loan);

/// One tool of a split button: the command it runs, its caption before translation and
/// its command icon.
struct RibbonToolEntry {
  std::string_view id;
  std::string_view caption;
  std::uint16_t icon = 0;
};

/// The split list's width: 40 points more than its widest caption measured at 11.5
/// points, and at least 140. Needs the toolkit's font.
float ribbon_split_list_width(std::span<const RibbonToolEntry> entries);

/// The tools of a split button, one 24-point row each with its icon and caption, shown
/// enabled and checked as the session has them; a click on an enabled row queues the
/// action the ribbon's own button would (`toggle_command_action`).
void ribbon_split_list(AppState& app, std::span<const RibbonToolEntry> entries, MenuActions& actions);

/// A ribbon panel as the ribbon lends it to a popup: its width in the layout it is shown
/// in, and its renderer, which draws the panel at the current place, in the current id
/// scope, queueing its clicks on the actions it is given.
struct RibbonPanelLoan {
  float width = 0;
  std::function<void(MenuActions&)> draw;
};

/// A collapsed panel shown whole: a region of its width and 90 points high on the
/// panel background, under the id made from "popup" and `parent_id`.
void ribbon_collapsed_panel_popup(const RibbonPanelLoan& panel, std::uint32_t parent_id, Rgba background,
                                  MenuActions& actions);

/// The panels that did not fit on the ribbon, in ribbon order, each in its own region.
void ribbon_overflow_popup(std::span<const RibbonPanelLoan> panels, Rgba background, MenuActions& actions);

/// A panel's "more" list: `content` (the ribbon's buttons of the panel's remaining tools)
/// drawn under the id made from "more" and `parent_id`.
void ribbon_more_popup(std::uint32_t parent_id, const std::function<void()>& content);

}  // namespace quodra::ui
