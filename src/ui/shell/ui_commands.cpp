/*
 * Holds the interface's command table and answers questions about a command id by plain string
 * matching: whether it is in the table, stays usable while the assistant works, is enabled, or is
 * checked. Enabling applies the assistant gate first, then looks in the table, and turns to the
 * engine's catalog just for ids the table lacks. Check marks come from a service hook first and
 * from the app's flags after it. A per-thread flag for nested commands sits beside these and
 * decides, together with the dialogs shown, whether the window chrome waits.
 */
#include "ui/shell/ui_commands.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/session/catalog.h"
#include "engine/session/session.h"
#include "ui/shell/command_line_state.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {
// One value per thread, starting at false. Setting it on one thread is not seen on another, so
// setter and reader must run on the same thread.
thread_local bool t_nested = false;
using P = std::array<std::string_view, 4>;
}  // namespace

// clang-format off
const std::array<UiCommand, 70> UI_COMMANDS = {{
    {"ui.spacemouse", "3D Mouse...", P{"Tools", "3D Mouse..."}, ""},
    {"ui.spacemouse.calibrate", "Calibrate 3D Mouse", P{}, ""},
    {"ui.spacemouse.navigate", "3D Mouse Navigation", P{}, ""},
    {"ui.dock", "Arrange Panel", P{}, ""},
    {"ui.dock.reset", "Reset Panel Layout", P{"Window", "Reset Panel Layout"}, ""},
    {"ui.open", "Open...", P{}, "Cmd+O"},
    {"ui.newtemplate", "New from Template...", P{"File", "New from Template..."}, ""},
    {"ui.saveas", "Save As...", P{}, ""},
    {"ui.sample", "Open Sample Drawing", P{"Help", "Open Sample Drawing"}, ""},
    {"ui.toggle.toolsets", "Tool Sets", P{"Window", "Tool Sets"}, "Cmd+3"},
    {"ui.panel.properties", "Properties Inspector", P{"Window", "Properties Inspector"}, "Cmd+1"},
    {"ui.panel.layers", "Layers Palette", P{"Window", "Layers Palette"}, ""},
    {"ui.toggle.razivoduz", "RazivOduz", P{"Window", "RazivOduz"}, "Cmd+8"},
    {"ui.panel.razivoduz", "RazivOduz", P{}, ""},
    {"ui.panel.assistant", "Scrivel", P{"Tools", "Scrivel"}, "Cmd+5"},
    {"ui.toggle.systemcursor", "Show System Cursor", P{"View", "Accessibility", "Show System Cursor"}, ""},
    {"ui.animations.system", "Use System Setting", P{"View", "Accessibility", "Animation Effects", "Use System Setting"}, ""},
    {"ui.animations.on", "On", P{"View", "Accessibility", "Animation Effects", "On"}, ""},
    {"ui.animations.off", "Off", P{"View", "Accessibility", "Animation Effects", "Off"}, ""},
    {"ui.animations", "Animation Effects", P{}, ""},
    {"ui.toggle.toolbar", "Tool Bar", P{"Window", "Tool Bar"}, ""},
    {"ui.toggle.filetabs", "File Tab", P{"Window", "File Tab"}, ""},
    {"ui.toggle.statusbar", "Status Bar", P{"Window", "Status Bar"}, ""},
    {"ui.toggle.cmdline", "Command Line", P{"Window", "Command Line"}, "Cmd+9"},
    {"ui.toggle.ucsicon", "UCS Icon", P{"View", "UCS Icon", "On"}, ""},
    {"ui.theme.system", "Use System Setting", P{"View", "Interface Theme", "Use System Setting"}, ""},
    {"ui.theme.forest", "Forest", P{"View", "Interface Theme", "Forest"}, ""},
    {"ui.theme.light", "Light", P{"View", "Interface Theme", "Light"}, ""},
    {"ui.theme.dark", "Dark", P{"View", "Interface Theme", "Dark"}, ""},
    {"ui.theme", "Interface Theme", P{}, ""},
    {"ui.saveformat.dxf", "DXF", P{"File", "Default Save Format", "DXF"}, ""},
    {"ui.saveformat.dwg", "DWG", P{"File", "Default Save Format", "DWG"}, ""},
    {"ui.saveformat", "Default Save Format", P{}, ""},
    {"ui.saveversion.2018", "Version 2018", P{"File", "Default Save Format", "Version 2018"}, ""},
    {"ui.saveversion.2013", "Version 2013", P{"File", "Default Save Format", "Version 2013"}, ""},
    {"ui.saveversion.2010", "Version 2010", P{"File", "Default Save Format", "Version 2010"}, ""},
    {"ui.saveversion.2007", "Version 2007", P{"File", "Default Save Format", "Version 2007"}, ""},
    {"ui.saveversion.2004", "Version 2004", P{"File", "Default Save Format", "Version 2004"}, ""},
    {"ui.saveversion.2000", "Version 2000", P{"File", "Default Save Format", "Version 2000"}, ""},
    {"ui.saveversion", "Default Save Version", P{}, ""},
    {"ui.toggle.menubar", "In-window Menu Bar", P{"Window", "In-window Menu Bar"}, ""},
    {"ui.hidepalettes", "Hide Palettes", P{"Window", "Hide Palettes"}, ""},
    {"ui.resetpalettes", "Reset Palettes", P{"Window", "Reset Palettes"}, ""},
    {"ui.start", "Start", P{"Window", "Start"}, ""},
    {"ui.dialog.layers", "Layer Properties Manager", P{"Window", "Layers"}, ""},
    {"ui.dialog.blocks", "Blocks", P{"Window", "Blocks"}, ""},
    {"ui.dialog.qselect", "Quick Select...", P{}, ""},
    {"ui.dialog.parameters", "Parameters Manager", P{"Window", "Parameters Manager"}, ""},
    {"ui.dialog.dsettings", "Drafting Settings...", P{}, ""},
    {"ui.updates.check", "Check for Updates\u2026", P{"Help", "Check for Updates\u2026"}, ""},
    {"ui.dialog.about", "About Quodra", P{"Help", "About Quodra"}, ""},
    {"ui.dialog.commands", "Command Reference", P{"Help", "Quodra Help"}, "F1"},
    {"ui.toggle.history", "Command History", P{"Window", "Command History"}, "F2"},
    {"ui.cmdline.lines", "Command Line History Lines", P{}, ""},
    {"ui.cmdline.clear", "Clear Command History", P{}, ""},
    {"ui.dialog.language", "Interface Language", P{"Edit", "Interface Language"}, ""},
    {"ui.language", "Language", P{}, ""},
    {"ui.noop", "", P{}, ""},
    {"ui.quit", "Quit Quodra", P{}, "Cmd+Q"},
    {"ui.window.minimize", "Minimize", P{}, ""},
    {"ui.window.maximize", "Maximize", P{}, ""},
    {"ui.window.restore", "Restore Down", P{}, ""},
    {"ui.window.close", "Close", P{}, ""},
    {"ui.workspace", "Workspace", P{}, ""},
    {"ui.workspace.ribbon", "Ribbon", P{"View", "Workspaces", "Ribbon"}, ""},
    {"ui.workspace.toolsets", "Tool Sets", P{"View", "Workspaces", "Tool Sets"}, ""},
    {"wscurrent", "Current Workspace", P{}, ""},
    {"ribbon", "Show Ribbon", P{}, ""},
    {"ribbonclose", "Close Ribbon", P{}, ""},
    {"menubar", "Menu Bar", P{}, ""},
}};
// clang-format on

const UiCommand* find_ui_command(std::string_view id) {
  // The match is exact and case-sensitive, so "UI.OPEN" finds nothing. The pointer leads into the
  // constant table, so nobody owns or frees it; an unknown id gives null.
  for (const UiCommand& c : UI_COMMANDS)
    if (c.id == id) return &c;
  return nullptr;
}

// Decides by the spelling of the id alone, without looking in the table: "ui.theme.dark" has an
// entry there yet gives false, while "scrivel" gives true without one. ui_command_enabled uses the
// answer to let ids through during an assistant turn, so adding a prefix here also opens its
// commands then.
bool is_ui_command_id(std::string_view id) {
  // The first three end in a dot, which keeps out an id such as "ui.panelx". "ui.workspace" has no
  // dot, so it covers the bare id as well as "ui.workspace.ribbon".
  for (std::string_view prefix : {"ui.panel.", "ui.window.", "ui.toggle.", "ui.workspace"})
    if (id.starts_with(prefix)) return true;
  // These match whole: "ui.dock" does not bring in "ui.dock.reset", which is why both are listed.
  for (std::string_view exact : {"ui.dock", "ui.dock.reset", "ui.hidepalettes", "ui.resetpalettes", "ui.cmdline.lines",
                                 "ribbon", "menubar", "wscurrent", "ribbonclose", "scrivel"})
    if (id == exact) return true;
  return false;
}

// The dot in the two prefixes keeps out ids that merely begin alike: "zoom.extents" passes,
// "zoomx" does not.
bool is_view_navigation_id(std::string_view id) {
  return id == "pan" || id == "zoom" || id == "ui.spacemouse.navigate" || id.starts_with("pan.") ||
         id.starts_with("zoom.");
}

bool nested_command_flag() { return t_nested; }

bool chrome_waits_for_dialog(const AppState& app) {
  // A dialog of the open-dialog slot is modal through its backdrop, not as a toolkit popup.
  const bool modal = ImGui::GetTopMostPopupModal() != nullptr || !app.dialog_windows.empty();
  // Either exemption alone ends the wait while the dialog is still shown. The nested flag is read
  // for the calling thread.
  return modal && !app.inside_control_request && !nested_command_flag();
}
// A plain store, not a counter: code that sets it inside another nested run has to put the earlier
// value back, or the outer run loses its flag.
void set_nested_command_flag(bool on) { t_nested = on; }

// The gate comes before both lookups, so an entry in the table is not enough during a turn. With a
// turn running and the file flag off, "ui.panel.layers" passes the gate and is then found in the
// table, giving true; "ui.theme.dark" and "ui.recent.0" stop at the gate.
bool ui_command_enabled(const AppState& app, std::string_view id) {
  const bool allowed = !app.assistant_turn || engine::assistant_file_flag();
  // An empty id names no command, so the gate itself is the answer; further down it would be
  // looked up and come out disabled.
  if (id.empty()) return allowed;
  if (!allowed && !is_ui_command_id(id)) return false;
  // The recent-file entries are made from the list, not the table.
  if (find_ui_command(id) || id.starts_with("ui.recent.")) return true;
  // The session must have its catalog by now. An id the catalog lacks is disabled, an entry
  // without a precondition is enabled, and otherwise the precondition decides from the session's
  // present state.
  const engine::CommandSpec* entry = engine::find_command(*app.session.catalog, id);
  return entry && (!entry->precondition || !entry->precondition(app.session));
}

std::optional<bool> ui_command_checked_state(const AppState& app, std::string_view id) {
  // The hook can override every flag below, for any id. An empty optional from it leaves the
  // decision to the flags.
  if (app.services.checked_state)
    if (std::optional<bool> stored = app.services.checked_state(app, id)) return stored;
  const InterfaceFlags& f = app.flags;
  if (id == "menubar") return f.in_window_menu;
  if (id == "ui.toggle.ucsicon") return f.show_ucs_icon;
  if (id == "ui.toggle.cmdline") return f.show_command_line;
  if (id == "ui.toggle.filetabs") return f.show_file_tabs;
  if (id == "ui.toggle.toolsets") return f.show_toolsets;
  if (id == "ui.toggle.statusbar") return f.show_status_bar;
  // Both workspace entries read one flag, the second negated, so by the flags exactly one of them
  // is checked.
  if (id == "ui.workspace.ribbon") return f.ribbon_workspace;
  if (id == "ui.workspace.toolsets") return !f.ribbon_workspace;
  // Without a command line state this is still a toggle, just an unchecked one.
  if (id == "ui.toggle.history") return app.command_line && app.command_line->history_expanded;
  // Palettes live in the dock layout, which has none open yet.
  if (id == "xref" || id == "ui.panel.layers" || id == "ui.panel.razivoduz" || id == "ui.panel.assistant" ||
      id == "ui.panel.properties")
    return false;
  // No value is not the same as false: it marks an id without a check mark, so callers must test
  // for a value before reading it.
  return std::nullopt;
}

}  // namespace quodra::ui
