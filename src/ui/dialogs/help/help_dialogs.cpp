/*
 * Builds the Command Reference and Interface Language windows. The reference turns the catalog
 * into display rows anew each frame from the kept filter, and a clicked row is remembered by
 * command id until the window has ended, when the dialog closes and the command starts. The
 * language window leaves the choice to the shared language list and only frames it in a combo box.
 */
#include "ui/dialogs/help/help_dialogs.h"

#include <imgui.h>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/session/catalog.h"
#include "engine/session/session.h"
#include "text/unicode.h"
#include "ui/look/combo_box.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/small_rows.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/pickers/choice_lists.h"
#include "ui/settings/languages.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

// The filter lives for the run, so the window shows it again when it is opened anew.
std::string& kept_command_filter() {
  static std::string filter;
  return filter;
}

}  // namespace

// The id is searched as it stands and both titles after lower-casing, so the caller has to
// lower-case the filter: "line" finds the LINE command, while "LINE" finds nothing.
std::vector<CommandReferenceRow> command_reference_rows(const engine::Catalog& catalog, std::string_view filter) {
  std::vector<CommandReferenceRow> out;
  for (const engine::CommandSpec& command : catalog.entries) {
    const std::string title = tr_string(command.title);
    // The catalog title needs ASCII folding alone, but its translation may hold letters outside
    // ASCII and goes through the Unicode version.
    const bool shown = filter.empty() || command.id.find(filter) != std::string_view::npos ||
                       base::ascii_to_lower(command.title).find(filter) != std::string::npos ||
                       text::unicode_lower(title).find(filter) != std::string::npos;
    if (!shown) continue;
    std::string aliases;
    // The separator is put before an alias once the text is non-empty, so a command with one
    // alias, or none, gets no stray comma.
    for (std::string_view a : command.aliases) aliases += (aliases.empty() ? "" : ", ") + base::ascii_to_upper(a);
    out.push_back({std::string(command.id), base::ascii_to_upper(command.id), title, std::move(aliases)});
  }
  return out;
}

void show_command_reference(AppState& app, UiState&, bool& keep_open) {
  std::optional<std::string> picked;
  // The id after ### is not translated, so the window keeps its place and size in another
  // language.
  const std::string title = tr_string("Command Reference") + "###Command Reference";
  ImGui::SetNextWindowSize({640, 480}, ImGuiCond_FirstUseEver);
  if (gui::Begin(title.c_str(), &keep_open)) {
    observe_current_window(app.control, tr_string("Command Reference"), "dialog");
    ImGui::TextUnformatted(tr("Filter"));
    ImGui::SameLine();
    std::string& filter = kept_command_filter();
    ImGui::SetNextItemWidth(200);
    edit_text_field("##cmdfilter", filter);
    observe_last_item(app.control, tr_string("Filter"), "textbox");
    // The filter is lower-cased here, as the row builder compares it unchanged; capitals typed by
    // the user therefore match too.
    const std::vector<CommandReferenceRow> rows =
        command_reference_rows(*app.session.catalog, text::unicode_lower(filter));
    if (ImGui::BeginTable("cmdref", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY)) {
      ImGuiListClipper clipper;
      clipper.Begin(static_cast<int>(rows.size()));
      // The clipper submits the rows in view and skips the others, which relies on rows of equal
      // height. Rows scrolled out of view are not reported to the observer either.
      while (clipper.Step())
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
          const CommandReferenceRow& row = rows[static_cast<std::size_t>(i)];
          ImGui::TableNextRow();
          ImGui::TableNextColumn();
          // The row index keeps the ids of the selectables apart even if two rows had the same
          // name.
          ImGui::PushID(i);
          if (gui::Selectable(row.name.c_str())) picked = row.id;
          ImGui::PopID();
          observe_last_item(app.control, row.name, "link");
          ImGui::TableNextColumn();
          ImGui::TextUnformatted(row.title.c_str());
          ImGui::TableNextColumn();
          ImGui::TextUnformatted(row.aliases.c_str());
        }
      ImGui::EndTable();
    }
  }
  ImGui::End();
  // The command starts after End, outside this window's drawing, and with the dialog already
  // marked as closed.
  if (!picked) return;
  keep_open = false;
  start_command_from_ui(app, *picked);
}

void show_interface_language(AppState& app, UiState& ui, bool& keep_open) {
  const std::string title = tr_string("Interface Language") + "###interface_language";
  if (gui::Begin(title.c_str(), &keep_open, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize)) {
    observe_current_window(app.control, tr_string("Interface Language"), "dialog");
    const LanguageShowing showing = language_showing();
    const std::string current(language_native_name(ui.interface_language, showing));
    if (begin_combo_box("interface_language_choice", current.c_str(), {220.0f, std::nullopt})) {
      interface_language_list(app, ui.interface_language);
      end_combo_box();
    } else {
      // Reported while the list is closed, when the box itself is the last item drawn.
      observe_last_item(app.control, tr_string("Interface Language"), "combobox");
    }
  }
  ImGui::End();
}

}  // namespace quodra::ui
