/*
 * Draws the Quick Select dialog and turns its state into the arguments of two engine commands.
 * Each frame show_quick_select compares the drawing, scope and object type with those of the last
 * `qselect.info` answer and asks again when one differs; the rows then edit the state in place, so
 * a choice made in them reaches that question on the next frame. The state is kept in
 * quick_memory() rather than in the dialog. OK builds the filter, which runs after the window is
 * finished, and a refusal keeps the dialog open.
 */
#include "ui/palettes/quick/quick_select.h"

#include <imgui.h>

#include <cmath>
#include <functional>

#include <nlohmann/json.hpp>

#include "base/number_syntax.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/look/combo_box.h"
#include "ui/look/name_text.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/small_rows.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/palettes/quick/quick_memory.h"
#include "ui/palettes/quick/quick_pickers.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;

// The field gives up 30 of its 220 points when a menu button has to stand beside it.
constexpr float kQsControlWidth = 220, kQsSuggestedFieldWidth = 190;
// Stored in the filter as written here; only the menu's labels are translated.
constexpr std::array<std::string_view, 9> kColourValues = {"ByLayer", "ByBlock", "Red",     "Yellow", "Green",
                                                           "Cyan",    "Blue",    "Magenta", "White"};

// A label in the first column, the control in the second.
void row_label(const char* text) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(tr(text));
  ImGui::TableNextColumn();
}

// `list` runs only while the box is open, and end_combo_box belongs to that case alone; a closed
// box is just observed under the value it shows.
void combo(const char* id, const std::string& shown, const std::function<void()>& list) {
  if (!begin_combo_box(id, shown.c_str(), {.width = kQsControlWidth})) return observe_item_here(shown, "combobox");
  list();
  end_combo_box();
}

void property_list(QuickSelectState& s, Rgba fill) {
  ImGui::PushStyleColor(ImGuiCol_ChildBg, packed(fill));
  ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 3);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {4, 4});
  // The 8 is the 4-point padding above and below. With 17-point lines, 5 properties need 93 points
  // and 20 would need 348, which is cut to 150 and scrolls; an empty list still gets 24.
  const float rows = static_cast<float>(s.properties.size()) * ImGui::GetTextLineHeightWithSpacing() + 8;
  if (ImGui::BeginChild("qs_properties", {kQsControlWidth, std::min(150.0f, std::max(rows, 24.0f))}, false,
                        ImGuiWindowFlags_AlwaysUseWindowPadding)) {
    int i = 0;
    for (const std::string& key : s.properties) {
      ImGui::PushID(i++);
      const std::string label(tr(std::string_view(humanize_identifier(key))));
      if (gui::Selectable(label.c_str(), key == s.property)) s.property = key;
      observe_item_here(label, "listitem", true, key == s.property);
      ImGui::PopID();
    }
  }
  ImGui::EndChild();
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
}

void value_row(QuickSelectState& s, const doc::Drawing* drawing) {
  const std::vector<std::string> suggestions = quick_select_suggestions(s, drawing);
  ImGui::SetNextItemWidth(suggestions.empty() ? kQsControlWidth : kQsSuggestedFieldWidth);
  edit_text_field("##qs_value", s.value);
  observe_item_here("Value:", "textbox");
  if (suggestions.empty()) return;
  ImGui::SameLine();
  if (gui::Button("\xE2\x96\xBC##qs_value_menu")) ImGui::OpenPopup("qs_value_list");
  observe_item_here("Value list", "button");
  if (!ImGui::BeginPopup("qs_value_list")) return;
  // Type and colour names are fixed words, but layer and linetype names belong to the drawing, so
  // a layer called Red keeps its name whatever the language.
  const bool translated = s.property == "type" || s.property == "color";
  value_suggestion_scroll([&] {
    int i = 0;
    for (const std::string& v : suggestions) {
      ImGui::PushID(i++);
      const std::string label = translated ? std::string(tr(std::string_view(v))) : v;
      if (gui::Button(label.c_str())) {
        s.value = v;
        ImGui::CloseCurrentPopup();
      }
      observe_item_here(label, "button");
      ImGui::PopID();
    }
  });
  ImGui::EndPopup();
}

// The owner's identity of the drawing: an expired record stays distinct from every live one.
bool same_drawing(const std::weak_ptr<const doc::Drawing>& a, const std::shared_ptr<const doc::Drawing>& b) {
  // An address could be reused by a later drawing, while the control block stays taken as long as
  // the weak_ptr refers to it. Two empty pointers count as the same, so having no drawing does not
  // raise a new question each frame.
  return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

// "Multiple" stands for no limit on the type: null here, while quick_select_params leaves the key
// out.
Json quick_select_info_params(const QuickSelectState& s) {
  return {{"applyTo", s.apply_to_selection ? "selection" : "drawing"},
          {"type", s.object_type == "Multiple" ? Json(nullptr) : Json(s.object_type)}};
}

void take_quick_select_info(QuickSelectState& s, const Json* info) {
  std::vector<std::pair<std::string, std::uint64_t>> types;
  s.properties.clear();
  if (info && info->is_object()) {
    if (auto t = info->find("types"); t != info->end() && t->is_array())
      for (const Json& e : *t)
        if (auto read = read_type_count(e)) types.push_back(std::move(*read));
    if (auto p = info->find("properties"); p != info->end() && p->is_array())
      for (const Json& e : *p)
        if (e.is_string()) s.properties.push_back(e.get<std::string>());
  }
  // Set even when `info` is null: an empty list marks the question as answered, where an unset one
  // would make show_quick_select ask again every frame.
  s.type_counts = std::move(types);
}

Json quick_select_params(const QuickSelectState& s) {
  Json p = {{"applyTo", s.apply_to_selection ? "selection" : "drawing"},
            {"mode", s.exclude ? "exclude" : s.append ? "append" : "new"}};
  if (s.object_type != "Multiple") p["type"] = s.object_type;
  const std::string value(base::trim_unicode(s.value));
  // Property, operator and value go together or not at all. Blanks alone with "=" send none of
  // them, while "*" is sent with an empty value.
  if (!s.property.empty() && (!value.empty() || s.op == "*")) {
    p["property"] = s.property;
    p["operator"] = s.op;
    // Text that reads as a number is sent as one, so "1e3" becomes 1000; NaN and infinity become
    // null, since JSON has no such numbers.
    if (std::optional<double> n = base::parse_real(value)) p["value"] = std::isfinite(*n) ? Json(*n) : Json(nullptr);
    else p["value"] = value;
  }
  return p;
}

std::vector<std::string> quick_select_suggestions(const QuickSelectState& s, const doc::Drawing* drawing) {
  std::vector<std::string> out;
  if (s.property == "type" && s.type_counts)
    for (const auto& [type, count] : *s.type_counts) out.push_back(type);
  // The colours need no drawing, unlike layers and linetypes. A property without suggestions
  // returns an empty list, which hides the menu button and widens the field in value_row.
  if (s.property == "color") out.assign(kColourValues.begin(), kColourValues.end());
  if (drawing && s.property == "layer")
    for (const doc::Layer& l : drawing->layers) out.push_back(l.name);
  if (drawing && s.property == "linetype")
    for (const doc::Linetype& l : drawing->linetypes) out.push_back(l.name);
  return out;
}

void quick_select_rows(QuickSelectState& s, bool has_selection, Rgba list_fill, const doc::Drawing* drawing) {
  static const std::vector<std::pair<std::string, std::uint64_t>> kNoTypes;
  const auto& types = s.type_counts ? *s.type_counts : kNoTypes;
  row_label("Apply to:");
  combo("qs_apply", std::string(tr(std::string_view(s.apply_to_selection ? "Current selection" : "Entire drawing"))),
        [&] { qs_apply_list(s.apply_to_selection, has_selection); });
  row_label("Object type:");
  combo("qs_type", std::string(tr(std::string_view(s.object_type))), [&] { qs_type_list(s.object_type, types); });
  row_label("Properties:");
  property_list(s, list_fill);
  row_label("Operator:");
  combo("qs_op", std::string(tr(quick_select_operator_label(s.op))), [&] { qs_operator_list(s.op); });
  row_label("Value:");
  value_row(s, drawing);
}

void show_quick_select(AppState& app, UiState&, bool& keep_open) {
  const Palette palette = theme_palette();
  QuickSelectState& s = quick_memory().select;
  const engine::DocumentSlot* slot = app.session.current_document();
  const std::shared_ptr<const doc::Drawing> drawing = slot ? slot->drawing : nullptr;
  if (!s.type_counts || !same_drawing(s.info_drawing, drawing) || s.info_apply_to_selection != s.apply_to_selection ||
      s.info_type != s.object_type) {
    engine::HandlerResult info = engine::run_command_handler(app.session, "qselect.info", quick_select_info_params(s));
    take_quick_select_info(s, info ? &*info : nullptr);
    // Held weakly, so remembering the drawing does not keep it alive after it is closed.
    s.info_drawing = drawing;
    s.info_apply_to_selection = s.apply_to_selection;
    s.info_type = s.object_type;
  }
  const bool has_selection = !engine::selection_handles(app.session).empty();

  // Filled inside the window and run after ImGui::End, so the whole frame is drawn from one state
  // of the session.
  std::optional<Json> command;
  bool close = false;
  // The height of 0 fits the window to its content, so it grows when a refusal is shown.
  ImGui::SetNextWindowSize({380, 0}, ImGuiCond_Always);
  // Only the part from "###" on makes the window's id, so a change of language does not lose its
  // place.
  const std::string title = std::string(tr(std::string_view("Quick Select"))) + "###Quick Select";
  if (gui::Begin(title.c_str(), &keep_open, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse)) {
    observe_current_window(app.control, "Quick Select", "dialog");
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {5, 3});
    if (ImGui::BeginTable("qs_grid", 2)) {
      ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed);
      ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch);
      quick_select_rows(s, has_selection, palette[9], drawing.get());
      ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    ImGui::Separator();
    ImGui::TextUnformatted(tr("How to apply:"));
    int exclude = s.exclude ? 1 : 0;
    gui::RadioButton(tr("Include in new selection set"), &exclude, 0);
    observe_item_here("Include in new selection set", "radio", true, exclude == 0);
    gui::RadioButton(tr("Exclude from new selection set"), &exclude, 1);
    observe_item_here("Exclude from new selection set", "radio", true, exclude == 1);
    s.exclude = exclude == 1;
    gui::Checkbox(tr("Append to current selection set"), &s.append);
    observe_item_here("Append to current selection set", "checkbox", true, s.append);
    ImGui::Separator();
    if (s.refusal) {
      ImGui::PushStyleColor(ImGuiCol_Text, packed(palette[51]));
      ImGui::TextWrapped("%s", s.refusal->c_str());
      ImGui::PopStyleColor();
    }
    if (gui::Button(tr("  OK  "))) command = quick_select_params(s), close = true;
    observe_item_here("OK", "button");
    ImGui::SameLine();
    if (gui::Button(tr("Cancel"))) close = true;
    observe_item_here("Cancel", "button");
  }
  ImGui::End();

  if (command) {
    // A refused selection keeps the dialog open with the engine's reason, rather than
    // closing as though it had been made.
    auto r = run_command_from_ui(app, "qselect", base::JsonValue(*command));
    if (!r) s.refusal = r.error(), close = false;
    else s.refusal.reset();
  }
  // This line never sets the flag to true: ImGui::Begin may already have cleared it through the
  // title bar's close button.
  if (close) keep_open = false;
}

}  // namespace quodra::ui
