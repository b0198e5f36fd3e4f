/*
 * Draws the dialog once per frame from a state kept per ImGui context. The entry function first
 * settles that state against the current drawing, then lets the mode choose one body: list, create
 * step, edit pages or comparison. Bodies share a frame object, write to the state, and push
 * commands onto a queue instead of changing the drawing. A change of mode made by a button shows
 * in the next frame, because the title and body of this one are already chosen. The queue runs
 * after the window has ended, and closing resets the state last.
 */
#include "ui/managers/dimstyles/dimstyle_manager.h"

#include <fmt/format.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <utility>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/dim_style.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/dimstyle/dimstyle_common.h"
#include "engine/forms/style_json.h"
#include "engine/properties/dim_style_fields.h"
#include "engine/session/session.h"
#include "ui/look/combo_box.h"
#include "ui/look/dialog_pieces.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/small_rows.h"
#include "ui/look/text_size.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/managers/dimstyles/dimstyle_fields.h"
#include "ui/managers/dimstyles/dimstyle_pickers.h"
#include "ui/managers/dimstyles/dimstyle_preview.h"
#include "ui/managers/linetypes/linetype_manager.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

using nlohmann::json;

namespace {

// The position of a title is its page number, used both for the tab and for choosing the rows, so
// reordering the titles alone would put them over the wrong fields.
constexpr std::array<const char*, 7> kDimstylePages{"Lines", "Symbols and Arrows", "Text", "Fit", "Primary Units",
                                            "Alternate Units", "Tolerances"};

ImVec4 ds_palette_colour(std::size_t index) { return ImGui::ColorConvertU32ToFloat4(packed(theme_palette()[index])); }

// Only the button itself stands between the disabling calls; ending them submits no item, so the
// observation that follows still refers to the button. A size of {0, 0} lets ImGui fit the button
// to its label.
bool ds_button(AppState& app, const char* label, bool enabled = true, ImVec2 size = {0, 0}) {
  ImGui::BeginDisabled(!enabled);
  const bool pressed = gui::Button(tr(label), size);
  ImGui::EndDisabled();
  observe_last_item(app.control, tr_string(label), "button", enabled);
  return pressed && enabled;
}

// What the bodies of one frame read.
struct DimstyleFrame {
  // Borrowed references, valid for a single frame: the object is built on the stack of
  // show_dimstyle_manager and must not be stored.
  AppState& app;
  const doc::Drawing& drawing;
  DimStyleManagerState& state;
  // Name of the drawing's current style, taken before any body runs, so all parts of the window
  // agree on it for the whole frame.
  std::string current;
  json overrides;
  // Filled only in List mode and empty in the other modes, so a body outside the list must not
  // conclude from it that a style is unused.
  std::vector<std::string> used;
  StyleCommandQueue& command_queue;
};

// --- List ---

DimStyleMenuContext ds_menu_context(DimstyleFrame& f) { return {f.current, f.used, f.command_queue}; }

// The overrides are chosen through a marker, kStyleOverrides, stored in the same string as a style
// name. Code that reads the selection therefore has to test for the marker before treating it as a
// style.
void ds_overrides_entry(DimstyleFrame& f) {
  ImGui::Indent(14);
  const std::string label(tr(kStyleOverrides));
  const bool chosen = gui::Selectable(label.c_str(), f.state.selected == kStyleOverrides);
  observe_last_item(f.app.control, tr_string(kStyleOverrides), "row", true, f.state.selected == kStyleOverrides);
  if (chosen) f.state.selected = std::string(kStyleOverrides);
  // Without an id of its own, the popup attaches to the last submitted item, so no other widget
  // may come between the selectable and this call.
  if (ImGui::BeginPopupContextItem()) {
    show_dimstyle_overrides_menu(f.overrides, ds_menu_context(f));
    ImGui::EndPopup();
  }
  ImGui::Unindent(14);
}

// True when the row is finished.
bool ds_rename_row(DimstyleFrame& f) {
  // Needs a rename in progress; the caller checks this. The binding refers to the state itself, so
  // typed text survives from frame to frame.
  auto& [old_name, typed] = *f.state.rename;
  ImGui::SetNextItemWidth(120);
  edit_text_field("##dimstyle_rename", typed);
  observe_last_item(f.app.control, tr_string("Name"), "field");
  // Losing focus alone is not a confirmation: Enter must have been pressed in the same frame, so
  // clicking elsewhere leaves the row open. This has to be asked before the OK button is drawn,
  // since it refers to the last item. The false ignores key repeat.
  const bool entered = ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false);
  const std::string candidate(base::trim_unicode(typed));
  const doc::DimStyle* holder = doc::dim_style_by_name(f.drawing, candidate);
  // A name held by the style being renamed counts as free, so a change of case alone, such as
  // "iso-25" to "ISO-25", is accepted. A name held by another style is not.
  const bool acceptable =
      engine::dimstyles::is_valid_style_name(candidate) && (!holder || base::ascii_iequal(holder->name, old_name));
  ImGui::SameLine();
  const bool ok = ds_button(f.app, "OK", acceptable);
  // Enter with an unacceptable name keeps the row open for correction, as if nothing had been
  // pressed.
  if (!(ok || (entered && acceptable))) return false;
  // Confirming the unchanged name closes the row without queuing a command. The comparison is
  // exact, so a change of case does queue one.
  if (candidate != old_name) {
    f.command_queue.push_back({"dimstyle.rename", json{{"from", old_name}, {"to", candidate}}});
    // The selection moves to the new name together with the request, because after the rename the
    // old name would no longer find a style.
    if (f.state.selected == old_name) f.state.selected = candidate;
  }
  return true;
}

void ds_list_rows(DimstyleFrame& f) {
  for (const doc::DimStyle& s : f.drawing.dim_styles) {
    // Evaluated once per row, so pushing and popping the text colour stay in balance.
    const bool is_current = base::ascii_iequal(s.name, f.current);
    // The current style is listed under the filter even when no object uses it, which also keeps
    // its overrides entry reachable.
    if (f.state.in_use_only && !is_current && !name_in(s.name, f.used)) continue;
    if (is_current) ImGui::PushStyleColor(ImGuiCol_Text, ds_palette_colour(palette_index::kText));
    const bool chosen = gui::Selectable(s.name.c_str(), f.state.selected == s.name);
    if (is_current) ImGui::PopStyleColor();
    observe_last_item(f.app.control, s.name, "row", true, f.state.selected == s.name);
    if (chosen) f.state.selected = s.name;
    if (ImGui::BeginPopupContextItem()) {
      // The menu may start a rename by filling the state; its input row is then drawn below the
      // list by ds_styles_column, not inside the popup.
      show_dimstyle_row_menu(s.name, ds_menu_context(f), f.state.rename);
      ImGui::EndPopup();
    }
    // Overrides belong to the current style, so their entry follows directly below that row and is
    // missing when there are none.
    if (is_current && !f.overrides.empty()) ds_overrides_entry(f);
  }
}

void ds_styles_column(DimstyleFrame& f) {
  strong_text(tr("Styles"));
  ImGui::BeginChild("dimstyle_list", {0, 260}, true);
  ds_list_rows(f);
  ImGui::EndChild();
  ImGui::SetNextItemWidth(-1);
  // The rows above are already drawn when the filter is changed here, so the list follows the new
  // choice from the next frame.
  if (begin_combo_box("dimstyle_list_filter", tr(f.state.in_use_only ? "Styles in use" : "All styles"))) {
    dimstyle_filter_list(f.state.in_use_only);
    end_combo_box();
  } else {
    observe_last_item(f.app.control, tr_string("List"), "combo");
  }
  // The row stays open while its style is filtered out or gone: the typed name is kept, and
  // a rename the command refuses reports through the manager's status.
  if (f.state.rename && ds_rename_row(f)) f.state.rename.reset();
}

// Describes the selection in one line. For overrides it starts with the current style's name and
// appends each overridden field in the order of the field table: style S with fields A = 1 and B =
// 2 gives "S + A = 1 + B = 2". Keys that the table does not know are left out.
std::string ds_description_of(const DimstyleFrame& f) {
  if (f.state.selected == kStyleOverrides) {
    const json style = style_json_by_name(f.drawing, f.current, f.overrides, kStyleOverrides);
    std::string text = f.current;
    for (const engine::DimStyleField& field : engine::DIM_STYLE_FIELDS)
      if (f.overrides.contains(field.key))
        text += fmt::format(" + {} = {}", tr(field.label), style_value_text(field, style));
    return text;
  }
  const doc::DimStyle* s = doc::dim_style_by_name(f.drawing, f.state.selected);
  // A selected name that finds no style is shown as it is, without the annotative suffix.
  return s && s->annotative ? fmt::format("{}, {}", f.state.selected, tr("Annotative")) : f.state.selected;
}

void ds_preview_pane(DimstyleFrame& f) {
  const bool overrides = f.state.selected == kStyleOverrides;
  const doc::DimStyle style = style_by_name(f.drawing, f.current, f.overrides, f.state.selected);
  strong_text(overrides ? tr_fill("Preview of: {style} (overrides)", {{"style", f.current}})
                        : tr_fill("Preview of: {style}", {{"style", f.state.selected}}));
  // The preview takes the pane's width less 130, held between 160 and 320, at a ratio of 4:3. With
  // 400 available it is 270 wide and 202.5 high; below 290 it stays at 160, above 450 at 320.
  const float w = std::clamp(ImGui::GetContentRegionAvail().x - 130, 160.0f, 320.0f);
  show_dimstyle_preview(f.drawing, style, w, 0.75f * w);
  observe_last_item_as(f.app.control, ImGui::GetID("dimstyle_preview"), "Preview", "image");
  strong_text(tr("Description"));
  // Wraps the description at the right edge of the preview, however wide the pane is.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + w);
  const std::string description = ds_description_of(f);
  // Drawn unformatted because style names come from the drawing and may contain a percent sign,
  // which a format string would interpret.
  ImGui::TextUnformatted(description.c_str());
  ImGui::PopTextWrapPos();
  observe_last_item(f.app.control, description, "label");
}

void ds_list_buttons(DimstyleFrame& f) {
  DimStyleManagerState& s = f.state;
  // The overrides entry is not a style of its own, so Set Current, Modify and Delete are disabled
  // while it is selected.
  const bool real = s.selected != kStyleOverrides;
  const ImVec2 size{110, 22};
  if (ds_button(f.app, "Set Current", real && !base::ascii_iequal(s.selected, f.current), size))
    f.command_queue.push_back({"dimstyle.current", json{{"name", s.selected}}});
  if (ds_button(f.app, "New...", true, size)) {
    // With the overrides entry selected, the new style starts from the current style, because the
    // marker names nothing that could be copied.
    s.start_with = real ? s.selected : f.current;
    s.new_name = proposed_copy_name(f.drawing, s.start_with);
    const doc::DimStyle* start = doc::dim_style_by_name(f.drawing, s.start_with);
    // A starting style that cannot be found gives an unticked box.
    s.new_annotative = start && start->annotative;
    s.focus_new_name = true;
    s.mode = DimStyleManagerMode::Create;
  }
  // Edits the stored style without its overrides. If the name finds no style, the click does
  // nothing; if serializing gives no JSON object, editing begins with an empty one.
  if (ds_button(f.app, "Modify...", real, size))
    if (const doc::DimStyle* style = doc::dim_style_by_name(f.drawing, s.selected)) {
      json object = engine::serialize_dim_style(*style).get();
      begin_style_edit(s, style->name, DimStyleEditKind::Modify, object.is_object() ? object : json::object());
    }
  // Works on the current style whatever row is selected, since overrides exist only for that one.
  if (ds_button(f.app, "Override...", true, size))
    if (const doc::DimStyle* style = doc::dim_style_by_name(f.drawing, f.current)) {
      begin_style_edit(s, style->name, DimStyleEditKind::Override,
                       style_json_by_name(f.drawing, f.current, f.overrides, kStyleOverrides));
      json plain = engine::serialize_dim_style(*style).get();
      // Set after begin_style_edit so that this value is the one that stands. The baseline is the
      // plain current style, while the edit was started from the values with overrides applied;
      // the difference between the two is thus the overrides, including those that existed before.
      s.baseline = plain.is_object() ? plain : json::object();
    }
  // Only the second side is set here; the first is the selection itself, so changing it in the
  // comparison also changes the row selected in the list.
  if (ds_button(f.app, "Compare...", true, size)) {
    s.compare_with = f.current;
    s.mode = DimStyleManagerMode::Compare;
  }
  // Relies on the names in use, which the list mode gathers before this body is drawn.
  if (ds_button(f.app, "Delete", real && can_delete_dim_style(s.selected, f.current, f.used), size))
    f.command_queue.push_back({"dimstyle.delete", json{{"name", s.selected}}});
}

void ds_list_body(DimstyleFrame& f) {
  ImGui::TextColored(ds_palette_colour(palette_index::kSecondaryText), "%s",
                     tr_fill("Current dimension style: {style}", {{"style", f.current}}).c_str());
  ImGui::Dummy({0, 4});
  ImGui::BeginChild("dimstyle_styles_column", {190, 0});
  ds_styles_column(f);
  ImGui::EndChild();
  ImGui::SameLine();
  // Keeps 130 free for the 110 wide buttons and the spacing beside them, but never makes the pane
  // narrower than 200: with 520 left it is 390 wide, with 300 left it is 200.
  const float pane = std::max(200.0f, ImGui::GetContentRegionAvail().x - 130);
  ImGui::BeginChild("dimstyle_preview_pane", {pane, 0});
  ds_preview_pane(f);
  ImGui::EndChild();
  ImGui::SameLine();
  ImGui::BeginGroup();
  ds_list_buttons(f);
  ImGui::EndGroup();
}

// --- Edit ---

void ds_page_tabs(AppState& app, unsigned& page) {
  for (unsigned i = 0; i < kDimstylePages.size(); ++i) {
    if (i) ImGui::SameLine();
    const std::string label = tr(kDimstylePages[i]);
    const ImVec2 size = ImGui::CalcTextSize(label.c_str());
    // A selectable would otherwise fill the rest of the line; giving it the size of its text lets
    // the tabs stand side by side.
    if (gui::Selectable(label.c_str(), page == i, 0, size) && page != i) page = i;
    observe_last_item(app.control, tr_string(kDimstylePages[i]), "tab", true, page == i);
  }
}

void ds_edit_body(DimstyleFrame& f) {
  DimStyleManagerState& s = f.state;
  // Drawn before the fields, so a clicked tab shows its page within the same frame.
  ds_page_tabs(f.app, s.page);
  ImGui::Separator();
  ImGui::BeginChild("dimstyle_tab", {360, 330});
  // The page number enters the ids of the controls, so controls of the same name on two pages do
  // not share ImGui's state, such as an active input.
  ImGui::PushID(static_cast<int>(s.page));
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {5, 3});
  if (ImGui::BeginTable("dimstyle_fields", 2, ImGuiTableFlags_SizingFixedFit)) {
    show_dimstyle_fields(f.app, f.drawing, s);
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  ImGui::PopID();
  ImGui::EndChild();
  ImGui::SameLine();
  // The working copy is read again each frame after its fields were drawn, so the preview shows an
  // edit at once. While the copy cannot be read as a style, the standard style is previewed
  // instead and the copy stays untouched.
  std::expected<doc::DimStyle, std::string> style = doc::dim_style_from_value(s.working.get());
  show_dimstyle_preview(f.drawing, style ? *style : doc::standard_dim_style(), 300, 225);
  observe_last_item_as(f.app.control, ImGui::GetID("dimstyle_preview"), "Preview", "image");
  ImGui::Separator();
  if (s.status) {
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(packed(theme_palette()[palette_index::kWarning])), "%s",
                       s.status->c_str());
    observe_last_item(f.app.control, *s.status, "label");
  }
  if (ds_button(f.app, "OK")) queue_edit_ok(s, f.drawing, f.command_queue);
  ImGui::SameLine();
  // Leaves without queuing anything, so the drawing keeps its style; edits lived only in the
  // working copy.
  if (ds_button(f.app, "Cancel")) s.mode = DimStyleManagerMode::List;
}

// --- Compare ---

void ds_name_combo(DimstyleFrame& f, const char* id, const char* name, std::string& bound, const std::vector<std::string>& names) {
  // The list writes its pick straight into the bound string, so the caller reads the new name
  // right after this call.
  if (begin_combo_box(id, bound.c_str(), {.width = 180.0f})) {
    dimstyle_name_list(names, bound);
    end_combo_box();
  } else {
    observe_last_item(f.app.control, name, "combo");
  }
}

void ds_compare_body(DimstyleFrame& f) {
  DimStyleManagerState& s = f.state;
  std::vector<std::string> names;
  for (const doc::DimStyle& d : f.drawing.dim_styles) names.push_back(d.name);
  // The overrides can be compared like a style, but are offered only while there are some.
  if (!f.overrides.empty()) names.emplace_back(kStyleOverrides);
  // The selection can name something that is not on offer, such as the overrides entry once the
  // overrides are gone; it then falls back to the current style.
  if (std::find(names.begin(), names.end(), s.selected) == names.end()) s.selected = f.current;
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(tr("Compare"));
  ImGui::SameLine();
  ds_name_combo(f, "dimstyle_compare_a", "Compare", s.selected, names);
  ImGui::SameLine();
  ImGui::TextUnformatted(tr("With"));
  ImGui::SameLine();
  ds_name_combo(f, "dimstyle_compare_b", "With", s.compare_with, names);
  // Both sides are read after the two combo boxes, so a new pick is already reflected in this
  // frame's table.
  const json a = style_json_by_name(f.drawing, f.current, f.overrides, s.selected);
  const json b = style_json_by_name(f.drawing, f.current, f.overrides, s.compare_with);
  // Comparing a style with itself would show no differences, so this case becomes a listing of its
  // properties: the summary changes and the table drops from four columns to three.
  const bool same = s.selected == s.compare_with;
  const std::vector<const engine::DimStyleField*> rows = differing_fields(same, a, b);
  const std::string summary = same ? tr_fill("All properties of {style}", {{"style", s.selected}})
                                   : tr_fill("{count} differences", {{"count", std::to_string(rows.size())}});
  ImGui::TextUnformatted(summary.c_str());
  observe_last_item(f.app.control, summary, "label");
  // Leaves 30 below the table for the Close button and stops growing at 300: with 250 available
  // the rows get 220 and scroll beyond that.
  ImGui::BeginChild("dimstyle_compare_rows", {0, std::min(300.0f, ImGui::GetContentRegionAvail().y - 30)});
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {6, 2});
  if (ImGui::BeginTable("dimstyle_compare", same ? 3 : 4, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
    auto cell = [](const std::string& text) {
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(text.c_str());
    };
    ImGui::TableNextRow();
    cell(tr("Description"));
    cell(tr("Variable"));
    cell(s.selected);
    if (!same) cell(s.compare_with);
    for (const engine::DimStyleField* field : rows) {
      ImGui::TableNextRow();
      cell(tr(field->label).data());
      // A field without a dimension variable gets an empty cell, which keeps the following values
      // in their columns.
      cell(std::string(doc::dim_variable_of_field(field->key).value_or("")));
      cell(style_value_text(*field, a));
      if (!same) cell(style_value_text(*field, b));
      observe_last_item(f.app.control, tr_string(field->label), "row");
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  ImGui::EndChild();
  if (ds_button(f.app, "Close")) s.mode = DimStyleManagerMode::List;
}

// Edit is the one mode whose title also depends on the kind of edit, so it leaves the switch and
// is handled below. A kind that is neither Modify nor Override is titled as a new style.
std::string ds_window_title(const DimStyleManagerState& s) {
  switch (s.mode) {
    case DimStyleManagerMode::List: return tr("Dimension Style Manager");
    case DimStyleManagerMode::Create: return tr("Create New Dimension Style");
    case DimStyleManagerMode::Compare: return tr("Compare Dimension Styles");
    case DimStyleManagerMode::Edit: break;
  }
  const char* text = s.edit_kind == DimStyleEditKind::Modify     ? "Modify Dimension Style: {style}"
                     : s.edit_kind == DimStyleEditKind::Override ? "Override Current Style: {style}"
                                                                 : "New Dimension Style: {style}";
  return tr_fill(text, {{"style", s.edit_name}});
}

}  // namespace

DimStyleManagerState& dimstyle_manager_state() {
  // Keyed by the context's address, so separate interface contexts do not share a selection or
  // working copy. A first request creates a default state, and references into a map stay valid
  // when other entries are added.
  static std::map<const void*, DimStyleManagerState> states;
  return states[ImGui::GetCurrentContext()];
}

void show_dimstyle_create_step(AppState& app, const doc::Drawing& drawing, DimStyleManagerState& state) {
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {5, 4});
  if (ImGui::BeginTable("dimstyle_new", 2, ImGuiTableFlags_SizingFixedFit)) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(tr("New style name"));
    ImGui::TableNextColumn();
    ImGui::SetNextItemWidth(220);
    // The request is cleared as it is read, so the field takes the focus once and the user can
    // move on afterwards. It must come before the field, because it applies to the next item.
    if (std::exchange(state.focus_new_name, false)) ImGui::SetKeyboardFocusHere();
    // The proposed name is fully selected on focus, so typing replaces it.
    edit_text_field("##dimstyle_new_name", state.new_name, ImGuiInputTextFlags_AutoSelectAll);
    observe_last_item(app.control, tr_string("New style name"), "field");
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(tr("Start with"));
    ImGui::TableNextColumn();
    // Picking another starting style changes neither the typed name nor the Annotative box; both
    // keep what they had.
    if (begin_combo_box("dimstyle_start_with", state.start_with.c_str(), {.width = 220.0f})) {
      dimstyle_start_with_list(drawing.dim_styles, state.start_with);
      end_combo_box();
    } else {
      observe_last_item(app.control, tr_string("Start with"), "combo");
    }
    ImGui::TableNextRow();
    // An empty first column places the checkbox under the inputs.
    ImGui::TableNextColumn();
    ImGui::TableNextColumn();
    gui::Checkbox(tr("Annotative"), &state.new_annotative);
    observe_last_item(app.control, tr_string("Annotative"), "checkbox", true, state.new_annotative);
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  // The checks use the trimmed name, so " A " is treated as "A", while the field keeps the spaces
  // the user is typing.
  const std::string trimmed(base::trim_unicode(state.new_name));
  if (has_dim_style(drawing, trimmed))
    ImGui::TextColored(ds_palette_colour(palette_index::kSecondaryText), "%s",
                       tr("A dimension style with this name already exists."));
  ImGui::Dummy({0, 8});
  if (ds_button(app, "Continue", new_style_name_ok(drawing, trimmed))) continue_new_style(state, drawing);
  ImGui::SameLine();
  if (ds_button(app, "Cancel")) {
    state.mode = DimStyleManagerMode::List;
    state.status.reset();
  }
}

void show_dimstyle_manager(AppState& app, UiState&, bool& keep_open) {
  // A window that was not drawn in the last frame was closed by some other road than its
  // own (a command, a reset of the dialog): it opens afresh, as after its close button.
  DimStyleManagerState& state = dimstyle_manager_state();
  const int frame = ImGui::GetFrameCount();
  // Drawn in frame 10 and again in 11, the state is kept; drawn next in 12, it is reset. A second
  // call within the same frame is also accepted, and a negative number means it has not been drawn
  // yet.
  if (state.drawn_frame >= 0 && state.drawn_frame != frame && state.drawn_frame + 1 != frame)
    state = DimStyleManagerState{};
  // Recorded before the early return below, so a window shown without a drawing also counts as
  // drawn.
  state.drawn_frame = frame;
  const engine::DocumentSlot* doc = app.session.current_document();
  if (!doc || !doc->drawing) {
    if (translated_window("Dimension Style Manager", &keep_open)) open_a_drawing_first();
    // ImGui requires the end call whether or not the window reported itself as visible.
    ImGui::End();
    return;
  }
  // The drawing of this frame stays alive while the queued commands replace it.
  const engine::DrawingPtr drawing = doc->drawing;
  const std::string current = current_dim_style_name(*drawing);
  json overrides = dim_override_map(*drawing);
  // Has to come before the title and the body, which both read the mode, the selection and the
  // edited name from the state.
  settle_state_for_frame(state, *drawing, doc->id, current, overrides);
  StyleCommandQueue command_queue;
  DimstyleFrame f{app, *drawing, state, current, std::move(overrides), {}, command_queue};

  // ImGui forms the window's id only from the part after "###", so it stays the same window, with
  // its position and size, while the title changes with mode, style or language.
  const std::string title = ds_window_title(state) + "###dimstyle_manager";
  const ImVec2 screen = ImGui::GetMainViewport()->WorkSize;
  ImGui::SetNextWindowSize({std::min(720.0f, screen.x - 24), std::min(480.0f, screen.y - 24)}, ImGuiCond_FirstUseEver);
  // The lower bound of 96 on the maximum keeps it from falling below the minimum on a very small
  // screen.
  ImGui::SetNextWindowSizeConstraints({96, 32}, {std::max(96.0f, screen.x - 24), FLT_MAX});
  if (gui::Begin(title.c_str(), &keep_open)) {
    observe_current_window(app.control, "Dimension Style Manager", "dialog");
    switch (state.mode) {
      case DimStyleManagerMode::List:
        // Gathered for the list alone, where the filter and the deletion checks need it; the other
        // bodies do without.
        f.used = used_dim_style_names(*drawing);
        ds_list_body(f);
        break;
      case DimStyleManagerMode::Create: show_dimstyle_create_step(app, *drawing, state); break;
      case DimStyleManagerMode::Edit: ds_edit_body(f); break;
      case DimStyleManagerMode::Compare: ds_compare_body(f); break;
    }
  }
  ImGui::End();
  // Runs even in the frame in which the window is closed, and before the state is dropped, so a
  // command requested in that frame is still carried out. The callback passes a command's error on
  // as text and unwraps its result to plain JSON.
  run_style_commands(state, command_queue,
                     [&](std::string_view id, const json& params) -> std::expected<json, std::string> {
                       auto r = run_command_from_ui(app, id, params);
                       if (!r) return std::unexpected(r.error());
                       return r->get();
                     });
  // Closing drops everything: the next opening shows the list on the current style with
  // all styles listed.
  if (!keep_open) state = DimStyleManagerState{.drawn_frame = state.drawn_frame};
}

}  // namespace quodra::ui
