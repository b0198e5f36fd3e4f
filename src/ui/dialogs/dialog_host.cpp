#include "ui/dialogs/dialog_host.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "ui/dialogs/about/about_dialog.h"
#include "ui/dialogs/aliases/alias_editor.h"
#include "ui/dialogs/blocks/block_dialogs.h"
#include "ui/dialogs/help/help_dialogs.h"
#include "ui/dialogs/drafting/drafting_settings_dialog.h"
#include "ui/dialogs/exchange/publish_window.h"
#include "ui/dialogs/options/options_dialog.h"
#include "ui/dialogs/plot/page_setup_page.h"
#include "ui/dialogs/plot/plot_dialog.h"
#include "ui/dialogs/plot/plot_preview.h"
#include "ui/dialogs/constraints/constraint_settings.h"
#include "ui/dialogs/constraints/parameters_manager.h"
#include "ui/dialogs/plotstyles/current_plot_style.h"
#include "ui/dialogs/plotstyles/plot_style_manager.h"
#include "ui/dialogs/survey/survey_import_dialog.h"
#include "ui/dialogs/hatch/hatch_dialog.h"
#include "ui/dialogs/hatch/pattern_picker_window.h"
#include "ui/dialogs/units/units_dialog.h"
#include "ui/dialogs/vports/named_viewports_dialog.h"
#include "ui/look/observed_widgets.h"
#include "ui/managers/dimstyles/dimstyle_manager.h"
#include "ui/managers/layers/layer_manager.h"
#include "ui/managers/linetypes/linetype_manager.h"
#include "ui/managers/linetypes/point_style_page.h"
#include "ui/managers/styles/style_manager_page.h"
#include "ui/palettes/quick/quick_properties.h"
#include "ui/palettes/quick/quick_select.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/spacemouse_ui.h"
#include "ui/shell/text_focus.h"

namespace quodra::ui {

std::span<const DialogEntry> dialog_table() {
  // Each window adds its line here: {"name", show_body}.
  static constexpr std::array kDialogs{
      DialogEntry{"dimstyle", show_dimstyle_manager},
      DialogEntry{"layers", show_layer_manager},
      DialogEntry{"linetype", show_linetype_manager},
      DialogEntry{"ptype", show_point_style_page},
      DialogEntry{"qselect", show_quick_select},
      DialogEntry{"aliasedit", show_alias_editor},
      DialogEntry{"units", show_units_dialog},
      DialogEntry{"commands", show_command_reference},
      DialogEntry{"language", show_interface_language},
      DialogEntry{"dsettings", show_drafting_settings},
      DialogEntry{"textstyle", show_text_style_manager},
      DialogEntry{"tablestyle", show_table_style_manager},
      DialogEntry{"mleaderstyle", show_mleader_style_manager},
      DialogEntry{"plot", show_plot_dialog},
      DialogEntry{"preview", show_plot_preview},
      DialogEntry{"pagesetup", show_page_setup_manager},
      DialogEntry{"psetupin", show_page_setup_import},
      DialogEntry{"publish", show_publish_window},
      DialogEntry{"stylesmanager", show_plot_style_manager},
      DialogEntry{"plotstyle", show_current_plot_style},
      DialogEntry{"options", show_options_dialog, true},
      DialogEntry{"block", show_block_definition},
      DialogEntry{"attdef", attribute_definition_dialog},
      DialogEntry{"battorder", attribute_order_dialog},
      DialogEntry{"insert", show_insert_dialog},
      DialogEntry{"blocks", show_blocks_window},
      DialogEntry{"battman", show_block_attribute_manager},
      DialogEntry{"bedit", show_bedit_dialog},
      DialogEntry{"bsaveas", show_bsaveas_dialog},
      DialogEntry{"bclose", show_bclose_prompt},
      DialogEntry{"authoring", show_authoring_prompt},
      DialogEntry{kHatchDialogName, show_hatch_dialog},
      DialogEntry{"namedvports", run_named_viewports_dialog},
      DialogEntry{"about", show_about_dialog},
      DialogEntry{"parameters", show_parameters_manager},
      DialogEntry{"csettings", show_constraint_settings},
      DialogEntry{"spacemouse", show_spacemouse_settings},
  };
  return kDialogs;
}

std::span<const LiveTool> live_tools() {
  // The plot and hatch dialogs come back once the pick they hid for has ended.
  static constexpr std::array<LiveTool, 3> kTools{show_quick_properties, finish_plot_window_pick, resume_hatch_dialog};
  return kTools;
}

namespace {

// A name is its entry's, exactly, or, for an entry that takes a page, the entry's name,
// a colon and the page; "units:x" is no name of Drawing Units.
bool dialog_entry_takes(const DialogEntry& e, std::string_view name) {
  return name == e.name ||
         (e.takes_page && name.size() > e.name.size() && name.starts_with(e.name) && name[e.name.size()] == ':');
}

// The top-level windows Begin made since the frame's count of windows stood at `first`:
// a dialog's own windows, not its popups, tooltips or child regions.
std::vector<ImGuiWindow*> windows_begun_since(int first) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  std::vector<ImGuiWindow*> out;
  constexpr ImGuiWindowFlags kNotOwn = ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_ChildWindow;
  for (ImGuiWindow* w : g.Windows)
    if (w->LastFrameActive == g.FrameCount && w->BeginOrderWithinContext >= first && !(w->Flags & kNotOwn)) out.push_back(w);
  return out;
}

// A modal dialog keeps the pointer: a window as large as the frame, with nothing drawn,
// lies just behind the dialog's lowest window, so that what is under it is not hovered
// and takes no click. A press on it would take the focus: the dialog keeps it.
void keep_input_for(const std::vector<ImGuiWindow*>& dialog) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vp->Pos);
  ImGui::SetNextWindowSize(vp->Size);
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                      ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoFocusOnAppearing |
                                      ImGuiWindowFlags_NoBringToFrontOnFocus;
  gui::Begin("##modal_dialog_backdrop", nullptr, kFlags);
  ImGuiWindow* backdrop = ImGui::GetCurrentWindow();
  ImGui::End();
  ImGuiWindow* lowest = *std::ranges::min_element(
      dialog, {}, [](ImGuiWindow* w) { return ImGui::FindWindowDisplayIndex(w); });
  ImGui::BringWindowToDisplayBehind(backdrop, lowest);
  if (ImGui::GetCurrentContext()->NavWindow == backdrop) ImGui::FocusWindow(lowest);
}

}  // namespace

bool dialog_available(std::string_view name) {
  const auto table = dialog_table();
  return std::any_of(table.begin(), table.end(), [&](const DialogEntry& e) { return dialog_entry_takes(e, name); });
}

void take_dialog_escape(AppState& app, std::vector<RawEvent>& keys) {
  const ImGuiWindow* focus = ImGui::GetCurrentContext()->NavWindow;
  if (!focus || app.dialog_windows.empty()) return;
  const ImGuiID root = focus->RootWindow ? focus->RootWindow->ID : focus->ID;
  if (std::ranges::find(app.dialog_windows, root) == app.dialog_windows.end()) return;
  if (!take_dismiss_keys(keys, false)) return;
  // Typing in a field: Escape takes back the typing, and a second press closes the dialog.
  // Only asked on a frame with Escape: it compares the field's whole text.
  const bool field_edit = text_focus_recent(app.dialog_field_edit, text_focus_frame(app)) || toolkit_text_typed();
  if (!field_edit) app.cancel_dialog = true;
}


void show_dialogs_from(AppState& app, UiState& ui, std::span<const LiveTool> tools,
                       std::span<const DialogEntry> dialogs) {
  for (LiveTool tool : tools) tool(app, ui);
  const bool cancel = std::exchange(app.cancel_dialog, false);
  std::vector<ImGuiWindow*> shown;
  if (ui.dialog) {
    const std::string name = *ui.dialog;
    const auto entry =
        std::find_if(dialogs.begin(), dialogs.end(), [&](const DialogEntry& e) { return dialog_entry_takes(e, name); });
    bool keep_open = entry != dialogs.end();
    if (keep_open && app.raise_dialog) ImGui::SetNextWindowFocus();
    app.raise_dialog = false;
    if (keep_open) {
      const int first = ImGui::GetCurrentContext()->WindowsActiveCount;
      keep_open = !cancel;
      entry->body(app, ui, keep_open);
      if (keep_open) shown = windows_begun_since(first);
    }
    if (!keep_open && ui.dialog && *ui.dialog == name) ui.dialog.reset();
  }
  app.dialog_windows.clear();
  for (const ImGuiWindow* w : shown) app.dialog_windows.push_back(w->ID);
  if (!shown.empty()) keep_input_for(shown);
}

void show_dialogs(AppState& app, UiState& ui, SurveyDialogs& survey) {
  // The order of the windows' Begin decides which of the new ones is on top; the dialog
  // comes last.
  block_dialogs_frame(app, ui);
  hatch_pattern_filter_window(app);
  for (LiveTool tool : live_tools()) tool(app, ui);
  show_survey_import(app, survey);
  show_dialogs_from(app, ui, {}, dialog_table());
}

}  // namespace quodra::ui
