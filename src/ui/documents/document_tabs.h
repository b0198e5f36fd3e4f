// The document tab bar above the canvas: a New Drawing button, the Start tab and one tab
// per open drawing; a tab switches to its drawing, its close button closes it and its
// right-click menu saves, closes and copies the path of its drawing. The bar reaches the
// drawings only through the commands the menus run.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "ui/menus/shortcut_menus.h"

namespace quodra::ui {

struct AppState;

/// The bar's height in points.
inline constexpr float kDocumentTabsHeight = 26;

/// The width of a drawing's tab: 170 in the tool-sets workspace; in the ribbon workspace
/// the room right of `running_x` less 110 shared by the drawings, kept within 90 to 170.
float document_tab_width(bool ribbon_workspace, float right, float running_x, std::size_t drawings);

/// What the user chose on the bar in one frame.
struct DocumentTabChoice {
  bool new_drawing = false;
  bool start_tab = false;
  std::optional<std::size_t> switch_to;
  std::optional<std::size_t> close;  ///< the last close click of the frame
  std::optional<std::string> menu_action;  ///< picked in a tab's right-click menu
};

/// Draws the bar into the current window, from (x, y) over `width`; `disabled` (a modal
/// dialog is open) dims it and keeps every control, and the tabs' menus, from reacting.
DocumentTabChoice show_document_tabs(AppState& app, float x, float y, float width, bool disabled);

/// Carries the choice out: New Drawing starts `new` and Start shows the start page;
/// a tab's click switches to its drawing through `document.switch`; a close asks
/// `close` to close that drawing, or says that there is none; a menu's entry runs as
/// its action says.
void carry_out_tab_choice(AppState& app, const DocumentTabChoice& choice, const CloseDrawings& close);

}  // namespace quodra::ui
