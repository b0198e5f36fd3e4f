/*
 * Draws the text, table and multileader style windows with one shared page. Every frame
 * show_style_window prepares a fresh page from the drawing and the kept page texts, draws the
 * style list on the left and the chosen style's fields on the right, stores the selection and
 * notice again, and then runs the command a widget may have left in the slot. Widgets never write
 * to the drawing; they change only the page or the slot. The command id picks the family and also
 * prefixes the keys of its kept texts.
 */
#include "ui/managers/styles/style_manager_page.h"

#include <fmt/format.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/session/session.h"
#include "ui/look/combo_box.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/translation.h"
#include "ui/managers/linetypes/linetype_manager.h"
#include "ui/managers/new_style_row.h"
#include "ui/pickers/choice_lists.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

constexpr float kStyleScrollHeight = 200;

ImVec4 style_page_colour(Rgba c) { return ImGui::ColorConvertU32ToFloat4(packed(c)); }

// A scroll area as tall as its rows need, up to 200 points.
float style_scroll_height(std::size_t rows) {
  const float need = static_cast<float>(rows) * ImGui::GetFrameHeightWithSpacing() + 2 * ImGui::GetStyle().WindowPadding.y;
  // The lower bound leaves room for one row even when there are none.
  return std::clamp(need, ImGui::GetFrameHeightWithSpacing(), kStyleScrollHeight);
}

// Draws the label in the cell already open and the field in the next one. A refused number becomes
// the notice and leaves the slot alone, so the style keeps its value; an accepted one clears the
// notice and leaves the command.
void style_number_row(AppState& app, const StyleNumberField& field, std::string_view style, StylePageState& page,
                      PageCommandSlot& slot) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(field.label.c_str());
  ImGui::TableNextColumn();
  // The id names the style, so that another style's field starts from its own value.
  const std::string id = fmt::format("##{}|props|{}|{}", page.command_id, style, field.key);
  const NumberEntry entry = number_field(id.c_str(), field.value, 120);
  observe_last_item(app.control, field.label, "field");
  const auto checked = checked_style_number(field, entry);
  if (!checked) return;
  if (!*checked) {
    page.notice = checked->error();
    return;
  }
  page.notice.reset();
  slot = style_edit_command(page.command_id, style, field.key, **checked);
}

// Leaves the first cell empty, since the checkbox carries its own caption.
void style_flag_row(AppState& app, const StyleFlagField& field, std::string_view style, StylePageState& page,
                    PageCommandSlot& slot) {
  ImGui::TableNextColumn();
  // The checkbox toggles this copy; the field keeps the drawing's value until the command has run
  // and the page is prepared again.
  bool value = field.value;
  const std::string label = fmt::format("{}##{}", field.label, field.key);
  if (gui::Checkbox(label.c_str(), &value)) {
    page.notice.reset();
    slot = style_edit_command(page.command_id, style, field.key, value);
  }
  // Reports the value before the click, as the drawing still holds it in this frame.
  observe_last_item(app.control, field.label, "checkbox", true, field.value);
}

void style_choice_row(AppState& app, const StyleChoiceField& field, std::string_view style, StylePageState& page,
                      PageCommandSlot& slot) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(field.label.c_str());
  ImGui::TableNextColumn();
  const std::string id = "##" + field.key;
  // A closed list has nothing to end, so end_combo_box is called only on the path where it opened.
  if (!begin_combo_box(id.c_str(), field.value.c_str(), {160.0f, std::nullopt})) {
    observe_last_item(app.control, field.label, "combobox");
    return;
  }
  // Picking the style's own value sends it again all the same.
  const std::optional<std::string> pending = picked_property_choice(field.options, field.value);
  end_combo_box();
  if (!pending) return;
  page.notice.reset();
  slot = style_edit_command(page.command_id, style, field.key, *pending);
}

// Runs before the right column, so a row clicked here shows its properties in the same frame.
void style_left_column(AppState& app, StylePageState& page, PageCommandSlot& slot) {
  ImGui::TextUnformatted(tr("Styles"));
  ImGui::PushID(page.command_id.c_str());
  if (ImGui::BeginChild("list", {0, style_scroll_height(page.styles.size())}, true)) style_list_rows(app, page);
  ImGui::EndChild();
  ImGui::PopID();

  // Case is ignored, so with "STANDARD" as the current style a selected "Standard" cannot be set
  // again.
  const bool can_set = !base::ascii_iequal(page.selected, page.current);
  ImGui::BeginDisabled(!can_set);
  const bool set_current = gui::Button(tr("Set Current"));
  observe_last_item(app.control, tr_string("Set Current"), "button", can_set);
  ImGui::EndDisabled();
  if (set_current && can_set) {
    // Sent without "current", whereas an edit passes false there to leave the current style as it
    // is.
    slot = PageCommand{page.command_id, base::JsonValue(nlohmann::json{{"name", page.selected}})};
    page.notice.reset();
  }

  std::vector<std::string> names;
  names.reserve(page.styles.size());
  for (const StyleEntry& e : page.styles) names.push_back(e.name);
  // The row selects the style it makes; it reads and writes the selection where the
  // window keeps it.
  std::string& kept = page_text(page.command_id + "_sel");
  // Brought up to date first, because a click in the list above may have changed the selection in
  // this frame; otherwise the comparison below would take the old text for a new style and undo
  // the click.
  kept = page.selected;
  new_style_row(app, names, page.command_id, slot);
  // The two differ only after New was clicked: with "Standard" selected and "Schedule" made, kept
  // now reads "Schedule".
  if (kept != page.selected) {
    page.selected = kept;
    page.notice.reset();
  }
}

void style_right_column(AppState& app, StylePageState& page, PageCommandSlot& slot) {
  ImGui::TextUnformatted(tr_fill("Properties of {sel}", {{"sel", page.selected}}).c_str());
  if (page.notice) {
    ImGui::TextColored(style_page_colour(page.notice_colour), "%s", page.notice->c_str());
    observe_last_item(app.control, *page.notice, "notice");
  }
  const auto style = std::find_if(page.styles.begin(), page.styles.end(),
                                  [&](const StyleEntry& e) { return e.name == page.selected; });
  // A style made in this frame is selected before the list holds it, so only the heading and any
  // notice are drawn until the next page is prepared.
  if (style == page.styles.end()) return;
  ImGui::PushID(page.command_id.c_str());
  if (ImGui::BeginChild("props_scroll", {0, style_scroll_height(style->fields.size())}))
    style_properties_body(app, *style, page, slot);
  // ImGui wants EndChild whatever BeginChild returned, unlike EndTable, which is called only for a
  // table that was begun.
  ImGui::EndChild();
  ImGui::PopID();
}

}  // namespace

// Copies what the window needs out of the drawing. A command id other than the two tested here
// gets the text styles and TEXTSTYLE.
StylePageState prepare_style_page(const doc::Drawing& drawing, std::string_view command_id) {
  StylePageState page;
  page.command_id = std::string(command_id);
  std::string_view variable = "TEXTSTYLE";
  if (command_id == "tablestyle") {
    page.styles = table_style_entries(drawing.table_styles);
    variable = "CTABLESTYLE";
  } else if (command_id == "mleaderstyle") {
    std::vector<std::string> text_styles;
    text_styles.reserve(drawing.text_styles.size());
    for (const doc::TextStyle& s : drawing.text_styles) text_styles.push_back(s.name);
    page.styles = mleader_style_entries(drawing.mleader_styles, text_styles);
    variable = "CMLEADERSTYLE";
  } else {
    page.styles = text_style_entries(drawing.text_styles);
  }
  // An empty table still shows one row, a "Standard" without fields.
  if (page.styles.empty()) page.styles.push_back({"Standard", {}});
  page.current = doc::header_text_or(drawing.header, variable, "Standard");
  const std::string& kept = page_text(page.command_id + "_sel");
  const bool kept_names_a_style =
      std::any_of(page.styles.begin(), page.styles.end(), [&](const StyleEntry& e) { return e.name == kept; });
  // A kept name that no longer matches a style, or was never set, falls back to the current style.
  // A new style whose command did not take effect is dropped here too.
  page.selected = kept_names_a_style ? kept : page.current;
  page.notice = page_refusal(command_id);
  const Palette p = theme_palette();
  page.secondary = p[palette_index::kSecondaryText];
  page.notice_colour = Rgba{230, 89, 77, 255};
  return page;
}

// Selecting a row changes only the page, and drops the notice because it belonged to the style
// shown before.
void style_list_rows(AppState& app, StylePageState& page) {
  for (std::size_t i = 0; i < page.styles.size(); ++i) {
    const std::string& name = page.styles[i].name;
    const bool selected = name == page.selected;
    // All rows share the id "##style", so the index is what tells them apart.
    ImGui::PushID(static_cast<int>(i));
    // The caption is drawn over the row, so that a name holding "##" shows whole.
    if (gui::Selectable("##style", selected)) {
      page.selected = name;
      page.notice.reset();
    }
    ImGui::PopID();
    observe_last_item(app.control, name, "row", true, selected);
    // Still the row's rectangle, as neither PopID nor reading the item adds a new one; the caption
    // is painted at its top left corner.
    const ImVec2 at = ImGui::GetItemRectMin();
    const ImU32 ink = ImGui::GetColorU32(ImGuiCol_Text);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddText(at, ink, name.c_str());
    // No bold face is loaded: the current style's caption is struck twice, a point apart.
    if (base::ascii_iequal(name, page.current)) draw->AddText({at.x + 1, at.y}, ink, name.c_str());
  }
}

// Opens a table row and its first cell for each field, then hands over by the field's type; each
// row function moves on to the second cell itself.
void style_properties_body(AppState& app, const StyleEntry& style, StylePageState& page, PageCommandSlot& slot) {
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {5, 3});
  if (ImGui::BeginTable("props", 2, ImGuiTableFlags_SizingFixedFit)) {
    for (const StyleField& field : style.fields) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      std::visit(
          [&](const auto& f) {
            using F = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<F, StyleNumberField>) style_number_row(app, f, style.name, page, slot);
            else if constexpr (std::is_same_v<F, StyleFlagField>) style_flag_row(app, f, style.name, page, slot);
            else style_choice_row(app, f, style.name, page, slot);
          },
          field);
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
}

// Fills exactly two cells, so it draws nothing for a table of another width.
void style_manager_columns(AppState& app, StylePageState& page, PageCommandSlot& slot, int column_count) {
  if (column_count != 2) return;
  ImGui::TableNextColumn();
  style_left_column(app, page, slot);
  ImGui::TableNextColumn();
  style_right_column(app, page, slot);
}

void style_manager_page(AppState& app, StylePageState& page, PageCommandSlot& slot) {
  ImGui::TextColored(style_page_colour(page.secondary), "%s",
                     tr_fill("Current style: {current}", {{"current", page.current}}).c_str());
  ImGui::Separator();
  if (ImGui::BeginTable("style_columns", 2, ImGuiTableFlags_SizingStretchSame)) {
    style_manager_columns(app, page, slot, ImGui::TableGetColumnCount());
    ImGui::EndTable();
  }
}

namespace {

void show_style_window(AppState& app, bool& keep_open, const char* title, std::string_view command_id) {
  // ImGui takes the window's identity from the part after "###", so the untranslated title keeps
  // its position and size when the language changes.
  const std::string window = fmt::format("{}###{}", tr(title), title);
  const engine::DocumentSlot* doc = app.session.current_document();
  // Without a drawing only the hint is shown, and the kept selection and notice stay as they are.
  if (!doc || !doc->drawing) {
    if (gui::Begin(window.c_str(), &keep_open,
                   ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize))
      open_a_drawing_first();
    ImGui::End();
    return;
  }
  StylePageState page = prepare_style_page(*doc->drawing, command_id);
  PageCommandSlot slot;
  ImGui::SetNextWindowSize({540, 320}, ImGuiCond_FirstUseEver);
  if (gui::Begin(window.c_str(), &keep_open)) {
    observe_current_window(app.control, title, "dialog");
    style_manager_page(app, page, slot);
  }
  ImGui::End();
  // The page lasts one frame, so the selection and notice go back to the kept texts for the next
  // prepare_style_page to read.
  page_text(page.command_id + "_sel") = page.selected;
  if (page.notice) page_text(page.command_id + "_err") = *page.notice;
  else clear_page_refusal(command_id);
  // Comes last, after End and after the texts are stored, so the whole window is drawn from one
  // state of the drawing; the effect shows when the next frame prepares its page.
  run_page_command(app, slot);
}

}  // namespace

void show_text_style_manager(AppState& app, UiState&, bool& keep_open) {
  show_style_window(app, keep_open, "Text Style", "style");
}
void show_table_style_manager(AppState& app, UiState&, bool& keep_open) {
  show_style_window(app, keep_open, "Table Style", "tablestyle");
}
void show_mleader_style_manager(AppState& app, UiState&, bool& keep_open) {
  show_style_window(app, keep_open, "Multileader Style", "mleaderstyle");
}

}  // namespace quodra::ui
