/*
 * Draws the parameter grid from rows asked of the engine at the start of each frame and collects
 * at most one edit while drawing. That edit goes to the "parameters" command after the window has
 * ended, so the rows being drawn stay as they were and the result shows when the next frame lists
 * them again. The filter and a rename in progress live in a memory kept between frames; the rest
 * is rebuilt.
 */
#include "ui/dialogs/constraints/parameters_manager.h"

#include <imgui.h>

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/session/operations.h"
#include "ui/canvas/constraint_overlay.h"
#include "ui/canvas/edit_filters.h"
#include "ui/documents/save_prompts.h"
#include "ui/look/dialog_pieces.h"
#include "ui/look/dialog_text_fields.h"
#include "ui/look/grid_columns.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

const ImVec4 kParError{1.0f, 138 / 255.0f, 106 / 255.0f, 1.0f};
const ImVec4 kParHeading{0.62f, 0.71f, 0.84f, 1.0f};
constexpr float kParMinColumn = 60;  // no column narrower, the delete column included

// One memory for each ImGui context, so separate interfaces do not share a filter or a rename.
// Adding to a std::map leaves references to its other entries valid.
std::map<const void*, ParametersManagerMemory>& par_memories() {
  static std::map<const void*, ParametersManagerMemory> memories;
  return memories;
}

// The command without arguments lists the parameters. A refused call, an answer of another shape
// or unreadable rows all give an empty list, and the grid then shows just its headers and section
// titles.
std::vector<engine_records::Row> par_list_rows(AppState& app) {
  auto r = engine::run_command_handler(app.session, "parameters", nlohmann::json::object());
  if (!r || !r->is_object() || !r->contains("parameters")) return {};
  auto rows = engine_records::read_rows((*r)["parameters"]);
  return rows ? std::move(*rows) : std::vector<engine_records::Row>{};
}

// The row being renamed is known by its name, not its position, because the rows are rebuilt each
// frame. A double click shows the edit field from the next frame on, since this frame's cell
// already holds the label.
void par_name_cell(AppState& app, const engine_records::Row& row, ParametersManagerMemory& m,
                   std::optional<nlohmann::json>& pending) {
  if (m.renaming == row.name) {
    if (std::optional<std::string> name = inline_rename_field(app.control, "par_rename", m.rename_buffer)) {
      if (!name->empty() && *name != row.name) pending = nlohmann::json{{"name", row.name}, {"rename", *name}};
      // Reached for an empty or unchanged name too, so the field closes without sending a request.
      m.renaming.reset();
    }
    return;
  }
  gui::Selectable(row.name.c_str(), false, ImGuiSelectableFlags_AllowDoubleClick);
  observe_last_item(app.control, row.name, "label");
  if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
    m.renaming = row.name;
    m.rename_buffer = row.name;
  }
}

void par_row(AppState& app, const engine_records::Row& row, bool user, ParametersManagerMemory& m,
             std::optional<nlohmann::json>& pending) {
  // The row's name scopes the ids below; without it the fixed "par_expr" and the Delete buttons
  // would clash between rows.
  ImGui::PushID(row.name.c_str());
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  par_name_cell(app, row, m, pending);
  ImGui::TableNextColumn();
  const std::uint64_t key = ImGui::GetID("par_expr");
  if (std::optional<std::string> e = dialog_text_field(app.control, key, row.expr, row.name + " Expression"))
    pending = nlohmann::json{{"name", row.name}, {"expr", *e}};
  ImGui::TableNextColumn();
  // A value wins over an error, and a row with neither leaves the cell blank. Plain text has no
  // toolkit id, so the observed label, such as "d1 = 10", gets one of its own.
  if (row.value) {
    const std::string v = format_trimmed(*row.value, 4);
    ImGui::TextUnformatted(v.c_str());
    observe_last_item_as(app.control, ImGui::GetID("par_value"), row.name + " = " + v, "label");
  } else if (row.error) {
    ImGui::TextColored(kParError, "%s", tr("error"));
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", row.error->c_str());
  }
  ImGui::TableNextColumn();
  ImGui::TextColored(kParHeading, "%s", user ? tr("User") : row.description.c_str());
  ImGui::TableNextColumn();
  if (user) {
    if (gui::SmallButton(tr("Delete"))) pending = nlohmann::json{{"delete", row.name}};
    observe_last_item(app.control, row.name + " Delete", "button");
  }
  ImGui::PopID();
}

}  // namespace

// Counts up until a name is free: with user1, user2 and user4 taken it gives user3. The comparison
// is case-sensitive, so User1 does not block user1.
std::string next_user_parameter_name(const std::vector<engine_records::Row>& rows) {
  for (std::uint64_t n = 1;; ++n) {
    const std::string name = "user" + std::to_string(n);
    if (std::ranges::none_of(rows, [&](const engine_records::Row& r) { return r.name == name; })) return name;
  }
}

// The pointers lead into the caller's rows and hold only while that vector is unchanged. The
// filter is lowered once here, so "WID" finds Width.
std::vector<const engine_records::Row*> parameter_section_rows(const std::vector<engine_records::Row>& rows,
                                                               std::string_view kind, std::string_view filter) {
  const std::string f = base::ascii_to_lower(filter);
  std::vector<const engine_records::Row*> out;
  for (const engine_records::Row& r : rows)
    if (parameter_row_matches(kind, f, r)) out.push_back(&r);
  return out;
}

void parameters_manager_body(AppState& app, const std::vector<engine_records::Row>& rows,
                             ParametersManagerMemory& memory, std::optional<nlohmann::json>& pending) {
  if (gui::Button(tr("ƒx  New User Parameter")))
    pending = nlohmann::json{{"name", next_user_parameter_name(rows)}, {"expr", "1"}};
  observe_last_item(app.control, tr("ƒx  New User Parameter"), "button");
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr("Creates a user parameter"));
  ImGui::SameLine();
  // Drawn before the grid, so a changed filter already applies to this frame's rows.
  parameter_search_field(memory.filter);
  observe_last_item(app.control, tr("Search for parameter"), "text");
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {6, 2});
  // Every column is as wide as its widest cell, the section titles in the first one
  // included; a grid wider than the window scrolls sideways rather than cutting cells.
  constexpr ImGuiTableFlags kParGrid =
      ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollX | ImGuiTableFlags_ScrollY | ImGuiTableFlags_SizingFixedFit;
  if (ImGui::BeginTable("par_grid", 5, kParGrid)) {
    // The headers are bold labels, not the toolkit's sorting header cells.
    ImGui::TableNextRow(ImGuiTableRowFlags_Headers);
    // The five entries must match the table's column count and the order of cells in par_row. The
    // empty one stands over the Delete buttons and still reserves its width.
    for (const char* header : {"Name", "Expression", "Value", "Type", ""}) {
      ImGui::TableNextColumn();
      if (*header) {
        draw_prompt_title(tr_string(header));
        fit_header_cell();
      }
      reserve_column_width(kParMinColumn);
    }
    // Both titles stay even when the filter leaves their section empty. The untranslated title
    // makes the id, so it does not change with the language.
    for (auto [kind, title] : {std::pair{"dimensional", "Dimensional Constraint Parameters"}, std::pair{"user", "User Parameters"}}) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::TextColored(kParHeading, "%s", tr(title));
      observe_last_item_as(app.control, ImGui::GetID(title), tr(title), "label");
      for (const engine_records::Row* r : parameter_section_rows(rows, kind, memory.filter))
        par_row(app, *r, std::string_view(kind) == "user", memory, pending);
    }
    ImGui::EndTable();
  }
  // Popped whether or not the table was drawn, to match the push above; EndTable belongs only to a
  // BeginTable that returned true.
  ImGui::PopStyleVar();
}

void show_parameters_manager(AppState& app, UiState&, bool& keep_open) {
  ParametersManagerMemory& memory = par_memories()[ImGui::GetCurrentContext()];
  const std::vector<engine_records::Row> rows = par_list_rows(app);
  std::optional<nlohmann::json> pending;
  ImGui::SetNextWindowSize({560, 300}, ImGuiCond_FirstUseEver);
  // ImGui takes the window's id from the part after ###, so a translated title keeps the same
  // window, position and size.
  const std::string title = std::string(tr("Parameters Manager")) + "###Parameters Manager";
  // End must follow Begin even when Begin returns false, as it does for a collapsed window.
  if (gui::Begin(title.c_str(), &keep_open)) parameters_manager_body(app, rows, memory, pending);
  ImGui::End();
  // A refusal reaches the user through the command line, as every call from a window does.
  if (pending) (void)run_command_from_ui(app, "parameters", *pending);
  // The filter outlasts the window for the program run; an edit in progress does not.
  if (!keep_open) memory = ParametersManagerMemory{.filter = std::move(memory.filter)};
}

}  // namespace quodra::ui
