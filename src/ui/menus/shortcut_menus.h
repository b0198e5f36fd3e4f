// The right-click menus of the layout tabs, the document tabs, the layer rows, the
// properties palette and the command line: their entries, built afresh from the command
// catalog and the interface's command table each frame the menu is open, so that no menu
// offers a command that does not exist; the popup that shows them; and the interpreter
// of a picked entry's action text, which runs it as the command line or a menu would.
//
// Action texts: an id (run as chosen in a menu); "run:" id ":" JSON arguments (a
// structured call); "cmdline:copy" (the command history to the clipboard); "drawing:"
// verb ":" index (an action on the open drawing at that position); "layout:" verb ":"
// name (an action on a layout, whose name may hold colons).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ui/menus/menu_actions.h"
#include "ui/menus/menu_items.h"

namespace quodra::ui {

struct AppState;

/// The entry for a command of the catalog (its title unless `label` is given, its
/// shortcut, enabled when its precondition holds now) or of the interface's table;
/// none when neither has the id. Its action is the id.
std::optional<MenuItem> command_entry(AppState& app, std::string_view id, std::optional<std::string_view> label = {});

/// An entry whose action runs `id` with `params` as a structured call ("run:" id ":" the
/// compact JSON); enabled, no shortcut; none when neither table has the id.
std::optional<MenuItem> command_entry_with_params(const AppState& app, std::string_view label, std::string_view id,
                                                  const nlohmann::json& params);

/// The structured call of a "run:" action: arguments that are not JSON count as null.
/// None for any other action and for "run:" without a second colon.
std::optional<RunWithArguments> menu_action_call(std::string_view action);

/// The menu of a layer row: set current, the on, freeze and lock switches, delete, and
/// the Layer Properties Manager. Nothing without a drawing or a layer of that name
/// (ASCII case ignored); the arguments carry `name` as given.
Menu layer_menu(AppState& app, std::string_view name);

/// The menu of the properties palette: the selection commands and "Hide Palette".
Menu palette_menu(AppState& app);

/// The menu of the command line: the last eight distinct commands run, dynamic input and
/// the history window, the number of history lines, copying and clearing the history.
Menu command_line_menu(AppState& app);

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

/// Which entries answer their access letters: none, the commands' only, or the prompt's
/// options too.
enum class AccessKeys { None, Commands, WithOptions };

/// The entries of an open menu, each group after a separator but the first (an empty
/// group still gets its separator), each entry with its translated label and its shortcut
/// as this platform writes it, a sub-menu with its own entries; greyed entries cannot be
/// picked. The action of the entry clicked goes into `picked`; the letters that `keys`
/// allows are underlined.
void show_menu_groups(AppState& app, const Menu& menu, AccessKeys keys, std::optional<std::string>& picked);

/// Whether the popup opened under `popup_id` is the top layer: no sub-menu or other popup
/// is open over it. Only then do its access letters answer.
bool popup_on_top(unsigned popup_id);

/// Offers the right-click menu of the toolkit's last item under `id`, built by `build`
/// while it is open; the action of the entry picked in this frame, by a click or its
/// access letter (the menu then closes). While the assistant works on the drawing no menu
/// opens, unless this frame carries out a request on its behalf.
std::optional<std::string> show_shortcut_menu(AppState& app, const char* id, const std::function<Menu()>& build);

/// The same for a right click anywhere in the current window or its child windows (a
/// palette's body, the command line), over no other popup.
std::optional<std::string> show_window_shortcut_menu(AppState& app, const char* id,
                                                     const std::function<Menu()>& build);

}  // namespace quodra::ui
