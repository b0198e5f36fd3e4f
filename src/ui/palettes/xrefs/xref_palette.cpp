/*
 * Lists the drawing's external references, draws them as a grid with controls for the selected
 * one, and answers the commands that open the palette or attach a file. show_xref_palette rebuilds
 * the cached rows when the document or its change counter differs, settles the selection and
 * draws. The functions it calls leave their request in one shared variant, which runs after the
 * panel is closed. Statuses travel as English labels, translated when shown, because colours and
 * button states compare them.
 */
#include "ui/palettes/xrefs/xref_palette.h"

#include <imgui.h>

#include <algorithm>
#include <filesystem>
#include <variant>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "engine/session/catalog.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/documents/file_dialogs.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/small_rows.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/palettes/panel_title.h"
#include "ui/settings/dock_actions.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

constexpr float kXrefIndent = 8;

// The count matters only for state 1: with 0 references it reads "Unreferenced", with 3 it reads
// "Loaded". loaded_status, xref_status_colour and xref_action_row compare these exact spellings,
// so a label changed here must be changed there too.
std::string xref_status_label(std::uint8_t state, std::uint64_t references) {
  switch (state) {
    case 0: return "Not loaded";
    case 1: return references == 0 ? "Unreferenced" : "Loaded";
    case 2: return "Unloaded";
    case 3: return "Not Found";
    default: return "Unresolved";
  }
}

bool loaded_status(std::string_view s) { return s == "Loaded" || s == "Unreferenced"; }

struct XrefStart {
  std::string id;
};
// The parameters are an owned copy, so the action does not depend on the row it was built from.
struct XrefRun {
  std::string id;
  nlohmann::json params;
};
using XrefAction = std::variant<std::monostate, XrefStart, XrefRun>;


void xref_indent() { ImGui::SetCursorPosX(ImGui::GetCursorPosX() + kXrefIndent); }

// True only for a click on an enabled button. AllowWhenDisabled is needed because ImGui otherwise
// reports a disabled item as not hovered, and a greyed button would lose its explanation.
bool xref_button(AppState& app, const char* label, bool enabled, const char* hover = nullptr) {
  if (!enabled) ImGui::BeginDisabled();
  const bool clicked = gui::Button(tr(label));
  if (!enabled) ImGui::EndDisabled();
  if (hover && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", tr(hover));
  observe_last_item(app.control, tr(label), "button", enabled);
  return clicked && enabled;
}

// The four-column grid: a click on a name selects it and drops the path being typed.
void xref_grid_rows(AppState& app, XrefPaletteState& state, const Palette& palette) {
  const ImU32 header = packed(palette[palette_index::kSecondaryText]);
  for (const char* h : {"Reference Name", "Status", "Type", "Saved Path"}) {
    ImGui::TableNextColumn();
    ImGui::PushStyleColor(ImGuiCol_Text, header);
    ImGui::TextUnformatted(tr(h));
    ImGui::PopStyleColor();
  }
  for (const XrefRow& row : state.rows) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    const bool selected = state.selected && *state.selected == row.name;
    ImGui::PushID(row.name.c_str());
    if (gui::Selectable(row.name.c_str(), selected)) {
      // Counts at once for the rows still to be drawn and for the controls below the grid. The
      // typed path has to go with it, or text meant for the old reference could be applied to the
      // new one.
      state.selected = row.name;
      state.path_edit.reset();
    }
    ImGui::PopID();
    observe_last_item(app.control, row.name, "row", true, selected);
    ImGui::TableNextColumn();
    ImGui::PushStyleColor(ImGuiCol_Text, packed(xref_status_colour(palette, row.status)));
    ImGui::TextUnformatted(tr(row.status.c_str()));
    ImGui::PopStyleColor();
    observe_last_item(app.control, fmt::format("{}: {}", row.name, tr(row.status)), "text");
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(tr(row.overlay ? "Overlay" : "Attach"));
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(row.saved_path.c_str());
    if (ImGui::IsItemHovered())
      ImGui::SetTooltip("%s", tr_fill("References: {n}", {{"n", std::to_string(row.references)}}).c_str());
  }
}

void xref_action_row(AppState& app, const XrefRow& row, XrefAction& action) {
  xref_indent();
  const auto run = [&](nlohmann::json params) { action = XrefRun{"-xref", std::move(params)}; };
  const bool loaded = loaded_status(row.status);
  bool first = true;
  // Puts a button beside the previous one if it fits, else on a new indented line. The width is
  // worked out before drawing: a label 40 wide with padding 4 asks for 48. The first button skips
  // this, as its line is already indented.
  const auto place = [&](const char* label) {
    if (!first && !same_line_if_fits(ImGui::CalcTextSize(tr(label)).x + ImGui::GetStyle().FramePadding.x * 2))
      xref_indent();
    first = false;
  };
  place("Reload");
  if (xref_button(app, "Reload", true)) run(xref_option_params("reload", row.name));
  place("Unload");
  if (xref_button(app, "Unload", row.status != "Unloaded")) run(xref_option_params("unload", row.name));
  place("Detach");
  if (xref_button(app, "Detach", true)) run(xref_option_params("detach", row.name));
  place("Bind");
  if (xref_button(app, "Bind", loaded, "Make it a block of this drawing; its layers become NAME$0$LAYER"))
    run(xref_option_params("bind", row.name));
  place("Insert");
  if (xref_button(app, "Insert", loaded, "Make it a block of this drawing, keeping its layer names")) {
    nlohmann::json p = xref_option_params("bind", row.name);
    p["insert"] = true;
    run(std::move(p));
  }
  place("Open");
  if (xref_button(app, "Open", row.status != "Not Found")) action = XrefRun{"xopen", nlohmann::json{{"name", row.name}}};
}

void xref_type_row(AppState& app, const XrefRow& row, XrefAction& action) {
  xref_indent();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(tr("Type"));
  // A working copy, compared with the row below: clicking the type already in force leaves the two
  // equal and runs nothing. The observed state uses row.overlay, which stays as it is until the
  // rows are rebuilt.
  bool overlay = row.overlay, clicked = false;
  ImGui::SameLine();
  if (gui::RadioButton(tr("Attach"), !overlay)) overlay = false, clicked = true;
  observe_last_item(app.control, tr("Attach"), "radio", true, !row.overlay);
  ImGui::SameLine();
  if (gui::RadioButton(tr("Overlay"), overlay)) overlay = true, clicked = true;
  observe_last_item(app.control, tr("Overlay"), "radio", true, row.overlay);
  if (clicked && overlay != row.overlay) {
    nlohmann::json p = xref_option_params("type", row.name);
    p["overlay"] = overlay;
    action = XrefRun{"-xref", std::move(p)};
  }
}

void xref_path_row(AppState& app, XrefPaletteState& state, const XrefRow& row, XrefAction& action) {
  xref_indent();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(tr("Saved Path"));
  ImGui::SameLine();
  std::string text = state.path_edit.value_or(row.saved_path);
  // Keeps 70 on the right for Apply: 300 available gives a field of 230, while 100 gives 60 rather
  // than 30.
  ImGui::SetNextItemWidth(std::max(60.0f, ImGui::GetContentRegionAvail().x - 70));
  // A field of the text's own length: a long saved path is shown whole, not cut.
  edit_text_field("##xref-path", text);
  observe_last_item(app.control, tr("Saved Path"), "textbox");
  // Has to be read while the text field is still the last item; once Apply is drawn,
  // IsItemDeactivated would answer for the button. The key test tells Enter from leaving the field
  // by a click, which keeps the text as an edit.
  const bool entered = ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false);
  ImGui::SameLine();
  const std::string trimmed(base::trim_ascii(text));
  const bool can_apply = !trimmed.empty() && text != row.saved_path;
  const bool clicked = xref_button(app, "Apply", can_apply);
  if (clicked || (entered && text != row.saved_path)) {
    nlohmann::json p = xref_option_params("path", row.name);
    p["path"] = trimmed;
    action = XrefRun{"-xref", std::move(p)};
    state.path_edit.reset();
  } else if (text == row.saved_path) {
    // Typing back to the saved path ends the edit, so the field follows later changes of that path
    // again.
    state.path_edit.reset();
  } else {
    state.path_edit = std::move(text);
  }
}

void run_xref_action(AppState& app, XrefAction& action) {
  if (auto* s = std::get_if<XrefStart>(&action)) return start_command_from_ui(app, s->id);
  if (auto* r = std::get_if<XrefRun>(&action))
    if (auto done = run_command_from_ui(app, r->id, base::JsonValue(std::move(r->params))); !done)
      set_status_message(app, done.error());
}

}  // namespace

std::vector<XrefRow> xref_rows(const doc::Drawing& d) {
  std::vector<XrefRow> rows;
  // Raw states, index for index with rows. A label needs the reference count, which is known only
  // after the entities are visited, so status stays empty until the last loop.
  std::vector<std::uint8_t> states;
  for (const auto& [name, block] : d.blocks) {
    if (!block || !block->xref_path || name.find('|') != std::string::npos) continue;
    rows.push_back(XrefRow{name, {}, *block->xref_path, 0, block->overlay});
    states.push_back(block->xref_status);
  }
  if (!rows.empty()) {
    // Credits an insert to the first row whose name matches without regard to ASCII letter case:
    // "CHAIR" counts for "Chair". An insert of an ordinary block matches no row.
    const auto count = [&](const doc::Entity& e) {
      const auto* insert = e.kind.get_if<doc::Insert>();
      if (!insert) return;
      for (XrefRow& row : rows)
        if (base::ascii_iequal(row.name, insert->block)) {
          ++row.references;
          return;
        }
    };
    d.model.for_each(count);
    for (const doc::DrawingLayout& l : d.layouts) l.entities.for_each(count);
    // Each definition is visited once, however often it is inserted: one "Chair" in model space,
    // one in a layout and one inside a block inserted three times make 3, not 5.
    for (const auto& [name, block] : d.blocks)
      if (block && name.find('|') == std::string::npos) block->entities.for_each(count);
  }
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].status = xref_status_label(states[i], rows[i].references);
  return rows;
}

Rgba xref_status_colour(const Palette& palette, std::string_view status) {
  const bool bad = status == "Not Found" || status == "Unresolved";
  return palette[bad ? palette_index::kWarning : palette_index::kText];
}

nlohmann::json xref_option_params(std::string_view option, std::string_view name) {
  return nlohmann::json{{"option", option}, {"names", name}};
}

// Compares whole path components, so "/plans/siteplan/chair.dwg" is not taken to lie in
// "/plans/site". For "/plans/site/refs/chair.dwg" the components of the folder match and the rest
// joins to "refs/chair.dwg". The comparison is by spelling alone; nothing is looked up on disk.
std::string xref_attach_path(const std::optional<std::string>& drawing_path, const std::string& chosen) {
  if (!drawing_path || drawing_path->empty()) return chosen;
  const std::filesystem::path folder = std::filesystem::path(*drawing_path).parent_path();
  const std::filesystem::path file(chosen);
  auto f = folder.begin();
  auto c = file.begin();
  for (; f != folder.end(); ++f, ++c)
    if (c == file.end() || *f != *c) return chosen;
  std::filesystem::path rest;
  for (; c != file.end(); ++c) rest /= *c;
  // rest is empty when the chosen path is the folder itself; folder is empty when the drawing path
  // has no directory part. Either way the chosen path is returned.
  return rest.empty() || folder.empty() ? chosen : base::utf8_lossy(rest.string());
}

// The pointer refers into rows and is valid only until they are rebuilt.
const XrefRow* selected_xref_row(const std::vector<XrefRow>& rows, const std::optional<std::string>& selected) {
  if (selected)
    for (const XrefRow& r : rows)
      if (r.name == *selected) return &r;
  return rows.empty() ? nullptr : &rows.front();
}

void show_xref_palette(AppState& app, XrefPaletteState& state, const dock::ScreenRect& region) {
  if (!(region.width() > 0) || !(region.height() > 0)) return;
  const engine::DocumentSlot* doc = app.session.current_document();
  // Building the rows walks the drawing's entities, so it is not repeated while the document and
  // its counter stay the same. Without a drawing the stamp goes back to 0, which stands for no
  // document.
  if (!doc || !doc->drawing) {
    state.rows.clear();
    state.document = 0;
  } else if (state.document != doc->id || state.change_counter != doc->change_counter) {
    state.rows = xref_rows(*doc->drawing);
    state.document = doc->id;
    state.change_counter = doc->change_counter;
  }
  const XrefRow* chosen = selected_xref_row(state.rows, state.selected);
  // Written back so that a name no longer in the list gives way to the first row, or to none when
  // the list is empty.
  state.selected = chosen ? std::optional<std::string>(chosen->name) : std::nullopt;
  const Palette palette = theme_palette();
  XrefAction action;
  if (begin_panel_body("dock-xrefs", region)) {
    observe_current_window(app.control, "External References", "panel");
    vertical_gap(6);
    xref_indent();
    if (xref_button(app, "Attach DWG...", true)) action = XrefStart{"xattach"};
    ImGui::SameLine();
    if (xref_button(app, "Reload All", !state.rows.empty())) action = XrefRun{"-xref", xref_option_params("reload", "*")};
    vertical_gap(6);
    if (state.rows.empty()) {
      xref_indent();
      ImGui::PushStyleColor(ImGuiCol_Text, packed(palette[palette_index::kSecondaryText]));
      ImGui::TextUnformatted(tr("No external references are attached."));
      ImGui::PopStyleColor();
      observe_last_item(app.control, tr("No external references are attached."), "text");
    } else {
      xref_indent();
      ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(5, 2));
      // ImGui allows EndTable only after BeginTable returned true, while the style pop must run
      // either way to match its push.
      if (ImGui::BeginTable("xref-grid", 4, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit,
                            {ImGui::GetContentRegionAvail().x - kXrefIndent, 0})) {
        xref_grid_rows(app, state, palette);
        ImGui::EndTable();
      }
      ImGui::PopStyleVar();
    }
    // The grid may have changed the selection.
    if (const XrefRow* row = selected_xref_row(state.rows, state.selected)) {
      vertical_gap(8);
      ImGui::Separator();
      xref_action_row(app, *row, action);
      vertical_gap(4);
      xref_type_row(app, *row, action);
      vertical_gap(4);
      xref_path_row(app, state, *row, action);
    }
  }
  // Called whatever begin_panel_body returned, as ImGui requires for child windows.
  ImGui::EndChild();
  run_xref_action(app, action);
}

UiCommandResult handle_xref_ui_command(AppState& app, UiState& ui, std::string_view id,
                                       const base::JsonValue& params) {
  // An empty result means not answered. It is also returned below for other commands, when there
  // is no file chooser, and when the chooser declines.
  if (!params.get().is_null()) return {};
  // Aliases too: the built-in XR as much as one the user gave XREF.
  const std::string resolved =
      app.session.catalog ? engine::resolve_command_alias(*app.session.catalog, id) : std::string(id);
  if (resolved == "xref") {
    auto opened = apply_dock_action(ui, false, nlohmann::json{{"operation", "open"}, {"panel", "externalReferences"}});
    if (!opened) return UiCommandResult{UiCommandResult::Kind::Failed, std::move(opened.error())};
    if (opened->sets_reveal) app.panel_to_reveal = opened->reveal;
    return UiCommandResult{UiCommandResult::Kind::Done, {}, base::JsonValue(dock_action_answer(ui))};
  }
  if (resolved != "xattach" || !app.services.choose_file) return {};
  // The file arrives through attach_chosen_xref, so Done does not say that one was chosen.
  if (!app.services.choose_file(app, open_xref_dialog(), attach_chosen_xref)) return {};
  return UiCommandResult{UiCommandResult::Kind::Done, {}};
}

void attach_chosen_xref(AppState& app, const std::optional<std::string>& chosen) {
  const engine::DocumentSlot* doc = app.session.current_document();
  // The command must be running before the path is submitted, since the path is its input. If it
  // cannot start, the path is dropped and the reason is shown.
  if (engine::Outcome started = engine::start_command(app.session, "xattach"); !started)
    return set_status_message(app, started.error().text());
  if (!chosen) return;  // the command asks for the file itself
  if (auto given = submit_command_line(app, xref_attach_path(doc ? doc->path : std::nullopt, *chosen)); !given)
    set_status_message(app, given.error());
}

}  // namespace quodra::ui
