// The canvas's small pop-ups: the value list of a dynamic block's list grip and the
// context menu of the UCS icon. Each hands its choice back to the canvas, which acts on it.
#pragma once

#include <span>
#include <string>

namespace quodra::ui {

struct AppState;

/// One selectable label per value, in order; the label that equals `current` byte for
/// byte shows selected. A click makes its value `current`; true in that frame.
bool grip_list_values(AppState& app, std::span<const std::string> values, std::string& current);

/// The UCS icon's context menu: "World (WCS)", always selected and doing nothing, and
/// "Hide UCS Icon", which sets `hide` and closes the menu.
void ucs_icon_menu(AppState& app, bool& hide);

/// What the canvas does with the menu's answer: hides the icon through its interface
/// command when `hide` is set.
void carry_out_ucs_icon_menu(AppState& app, bool hide);

}  // namespace quodra::ui
