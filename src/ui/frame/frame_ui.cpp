#include "ui/frame/frame_ui.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>

#include <fmt/format.h>

#include "doc/drawing.h"
#include "ui/bars/title_row.h"
#include "ui/bars/window_bars.h"
#include "ui/canvas/canvas.h"
#include "ui/cmdline/command_line.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/docking/dock_frame.h"
#include "ui/look/paint_helpers.h"
#include "ui/menus/keyboard_shortcuts.h"
#include "ui/menus/menu_bar.h"
#include "ui/observe/observe_ui.h"
#include "ui/ribbon/ribbon.h"
#include "ui/shell/app_state.h"
#include "ui/shell/clipboard_exchange.h"
#include "ui/shell/failure.h"
#include "ui/shell/override_keys.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/text_focus.h"
#include "ui/shell/ui_commands.h"
#include "ui/shell/window_frame.h"
#include "ui/statusbar/status_bar.h"
#include "ui/textedit/mtext_panel.h"
#include "ui/textedit/sheet_text.h"
#include "ui/toolsets/tool_sets_panel.h"

namespace quodra::ui {

namespace {

// Escape closes the innermost open menu (of the menu bar, a shortcut menu, a list) and
// goes no further: it does not also cancel the command at the command line. A dialog
// with the focus (unless a field of it is being typed in) and the expanded history take
// Escape the same way, and a notice takes
// Escape and Enter, before anything else of the frame sees them.
void take_menu_and_notice_keys(AppState& app) {
  std::vector<RawEvent>& keys = command_line_state(app).frame_events;
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  if (g.OpenPopupStack.Size > 0) {
    const ImGuiWindow* top = g.OpenPopupStack.back().Window;
    // The text question answers only a plain Escape, which it takes itself when drawn;
    // no other Escape closes it.
    if (top && (top->Flags & ImGuiWindowFlags_Modal) && is_mtext_escape_question(top->Name)) return;
    if (top && (top->Flags & ImGuiWindowFlags_Modal) && app.services.modal_notice_keys &&
        app.services.modal_notice_keys(app, keys))
      return;
    if (take_dismiss_keys(keys, false)) ImGui::ClosePopupToLevel(g.OpenPopupStack.Size - 1, true);
    return;
  }
  if (app.fault_message && take_dismiss_keys(keys, true)) {
    app.fault_message.reset();
    return;
  }
  take_dialog_escape(app, keys);
  if (app.command_line && app.command_line->history_expanded && take_dismiss_keys(keys, false)) {
    close_expanded_history(app);
    return;
  }
  if (app.services.notice_keys) app.services.notice_keys(app, keys);
}

// The work area between the top bars and the status bar.
struct Area {
  ImVec2 pos, size;
};

// The command line floats over the bottom of the work area, over the drawing; its
// dynamic-input fields follow the canvas's view and cursor.
void command_line_area(AppState& app, Area area) {
  CanvasPlace place;
  place.canvas = {area.pos.x, area.pos.y, area.pos.x + area.size.x, area.pos.y + area.size.y};
  const ImVec2 mouse = ImGui::GetMousePos();
  if (ImGui::IsMousePosValid() && place.canvas.contains(mouse.x, mouse.y)) place.cursor = std::pair{mouse.x, mouse.y};
  if (const std::optional<CanvasTransform>& t = canvas_state(app).transform; t && t->scale > 0)
    place.view = CanvasView{{t->center_x, t->center_y}, t->scale, t->twist, CmdRect{t->min_x, t->min_y, t->max_x, t->max_y}};
  command_line_panel(app, place);
  if (const CommandLineState& cl = command_line_state(app); cl.rects_valid && app.flags.show_command_line)
    observe_area(app.control, "command_line", "Command Line", "textbox", cl.bar_rect.min_x, cl.bar_rect.min_y,
                 cl.bar_rect.max_x, cl.bar_rect.max_y);
}

// The file tab bar along the top of the area, which keeps what lies below it.
void show_file_tabs(AppState& app, Area& area) {
  const float h = app.services.file_tabs(app, area.pos.x, area.pos.y, area.size.x);
  observe_area(app.control, "file_tabs", "File Tabs", "tabbar", area.pos.x, area.pos.y, area.pos.x + area.size.x,
               area.pos.y + h);
  area.pos.y += h;
  area.size.y -= h;
}

constexpr const char* kEdgeStripIds[] = {"vi_redud_ividove", "cc_menubar",        "cc_status",
                                         "cc_file_tabs",     "cc_toolsets_strip", "cc_palettes"};

}  // namespace

void rekey_strip_state(std::uint32_t area_id) {
  for (const char* name : kEdgeStripIds) {
    const ImGuiID bare = ImHashStr(name), within = ImHashStr(name, 0, area_id);
    if (bare == within) continue;
    ImGuiWindowSettings* from = ImGui::FindWindowSettings(bare);
    if (!from) continue;
    if (ImGuiWindowSettings* to = ImGui::FindWindowSettings(within)) {
      to->Pos = from->Pos;
      to->Size = from->Size;
      to->Collapsed = from->Collapsed;
      from->ID = 0;  // no window has the id 0, so the old entry is found no more
    } else {
      from->ID = within;
    }
  }
}

void app_ui_frame(AppState& app) {
  if (app.pass_index == 0) {
    // A panel keeps the files meant for it (pictures dropped onto the chat); the rest
    // open as drawings, but not while the assistant works.
    std::vector<std::string> dropped = std::exchange(app.dropped_files, {});
    if (!dropped.empty() && app.services.take_dropped_pictures)
      dropped = app.services.take_dropped_pictures(app, std::move(dropped), std::nullopt);
    for (WindowDrop& drop : std::exchange(app.panel_window_drops, {})) {
      if (app.services.take_dropped_pictures)
        drop.files = app.services.take_dropped_pictures(app, std::move(drop.files), drop.site);
      dropped.insert(dropped.end(), drop.files.begin(), drop.files.end());
    }
    if (!app.assistant_turn)
      for (const std::string& path : dropped)
        if (!path.empty()) open_file_from_ui(app, path);
    // Whatever the keys do, a copy made since the last frame reaches the system clipboard.
    export_session_clipboard(app);
    // A text field or the in-place text editor keeps the keys it types with.
    handle_keyboard_shortcuts(app, toolkit_text_edit_active() || sheet_text_active(app));
  }
  const double start = program_ms();
  observe_frame_start(app.control);
  if (app.fault_armed_for_ui) {
    app.fault_armed_for_ui = false;
    throw Fault("injected fault in the interface build");
  }
  take_menu_and_notice_keys(app);
  read_override_keys(app);
  // The fixed bars from the top: the title row, the menu bar and the title toolbar; then
  // the status bar at the bottom, the ribbon, the file tabs and the tool-sets strip.
  const bool ribbon = app.flags.ribbon_workspace;
  // The strips are top-level windows, which the toolkit keys by name alone: the window's
  // root they stand in adds nothing to their ids.
  rekey_strip_state(0);
  show_title_panel(app);
  if (!ribbon) show_title_toolbar_frame(app);
  if (app.flags.in_window_menu) show_menu_bar(app);
  if (ribbon && app.flags.show_toolbar) show_title_toolbar_frame(app);
  // What the bars above leave in this frame. The viewport's own work area takes them in
  // only at the next frame: a canvas laid out by it would sit under the menu bar in the
  // first frame and move in the second, and a large drawing be drawn twice at the start.
  const ImRect work = static_cast<const ImGuiViewportP*>(ImGui::GetMainViewport())->GetBuildWorkRect();
  Area area{work.Min, work.GetSize()};
  area.size.y -= show_status_bar(app, area.pos.x, area.pos.y + area.size.y, area.size.x);
  if (const float h = show_ribbon_strip(app, area.pos.x, area.pos.y, area.size.x); h > 0)
    area = {{area.pos.x, area.pos.y + h}, {area.size.x, area.size.y - h}};
  // The file tabs are a bar of their own in the tool-sets workspace and over the start
  // page; in the ribbon workspace with a drawing shown they sit inside the central area,
  // above the drawing and between the docked panels.
  const bool file_tabs = app.flags.show_file_tabs && app.services.file_tabs;
  const bool tabs_in_central_area = file_tabs && ribbon && !start_page_shown(app);
  if (file_tabs && !tabs_in_central_area) show_file_tabs(app, area);
  show_toolsets_strip(app, area.pos.x, area.pos.y, area.size.x, area.size.y);
  // The drawings keep what the panels leave; the command line floats over them.
  if (app.services.central_area)
    if (auto left = app.services.central_area(app, area.pos.x, area.pos.y, area.size.x, area.size.y))
      area = Area{ImVec2((*left)[0], (*left)[1]), ImVec2((*left)[2], (*left)[3])};
  if (tabs_in_central_area) show_file_tabs(app, area);
  const bool start_page = start_page_shown(app) && app.services.start_page;
  if (start_page)
    app.services.start_page(app, area.pos.x, area.pos.y, area.size.x, area.size.y);
  else
    canvas_widget(app, area.pos.x, area.pos.y, area.size.x, area.size.y);
  dock_window_to_back();
  // The command line floats over the drawing, so the Start tab chosen beside open drawings
  // hides it; with no drawing open it stays, for NEW, OPEN and RECOVER typed there.
  if (!start_page || !app.session.has_document()) command_line_area(app, area);
  if (app.services.dialogs) app.services.dialogs(app);
  if (app.services.prompts) app.services.prompts(app);
  window_edges_and_commands(app);
  app.ui_build_ms = program_ms() - start;
  if (app.pass_index == 0) {
    app.menu_events_fed = false;
    // A frame built twice is shown once.
    if (app.frames_shown < UINT64_MAX) ++app.frames_shown;
  }
}

}  // namespace quodra::ui
