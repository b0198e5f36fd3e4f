// The right-click menus of the layout tabs and the document tabs: their entries, built
// afresh from the command catalog and the interface's command table each frame the menu
// is open, so that no menu offers a command that does not exist; and the interpreter of a
// picked entry's action text, which runs it as the command line or a menu would.
//
// Action texts: an id (run as chosen in a menu); "drawing:" verb ":" index (an action on
// the open drawing at that position); "layout:" verb ":" name (an action on a layout,
// whose name may hold colons).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/menus/menu_items.h"

namespace quodra::ui {

struct AppState;

/// The entry for a command of the catalog (its title unless `label` is given, its
/// shortcut, enabled when its precondition holds now) or of the interface's table;
/// none when neither has the id. Its action is the id.
std::optional<MenuItem> command_entry(AppState& app, std::string_view id, std::optional<std::string_view> label = {});

/// The menu of a layout tab; `tab_name` is the layout's name, or "Model" (exactly) for
/// the model tab, which offers only the new-layout, template, page setup and print entries.
Menu layout_tab_menu(AppState& app, std::string_view tab_name);

/// The menu of the document tab of the drawing at `index`.
Menu file_tab_menu(AppState& app, std::size_t index);

/// Closes the drawings with these ids through the close flow, which asks about unsaved
/// changes; empty where no drawing may be closed.
using CloseDrawings = std::function<void(std::vector<std::uint64_t> ids)>;

/// Carries out a picked entry's action. A drawing verb other than close, closeothers and
/// copypath is a command run on that drawing, made current first. A malformed action (a
/// missing colon, an index that is not "+"-optional decimal digits within 64 bits, an
/// unknown layout verb) does nothing.
void run_menu_action(AppState& app, std::string_view action, const CloseDrawings& close = {});

/// Offers the right-click menu of the toolkit's last item under `id`, built by `build`
/// while it is open; the action of the entry picked in this frame (the menu then
/// closes). While the assistant works on the drawing no menu opens, unless this frame
/// carries out a request on its behalf.
std::optional<std::string> show_shortcut_menu(AppState& app, const char* id, const std::function<Menu()>& build);

}  // namespace quodra::ui
