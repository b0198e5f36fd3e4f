/*
 * Draws the choices inside the quick tools' open combo boxes and reports what was clicked. The
 * Quick Select lists write the choice straight into the caller's variable, while the layer and
 * linetype lists leave an edit for the caller to send. Entries go through one helper that draws,
 * observes and tests them. Labels may be translated, but what gets stored is the untranslated
 * value, so a choice does not depend on the interface language.
 */
#include "ui/observe/observe_ui.h"
#include "ui/palettes/quick/quick_pickers.h"

#include <imgui.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ui/look/observed_widgets.h"
#include "ui/look/translation.h"
#include "ui/palettes/quick/quick_memory.h"

namespace quodra::ui {

namespace {

// A picker entry: shown selected when `selected`; true when clicked.
bool quick_pick_entry(const std::string& label, bool selected, bool enabled = true) {
  // BeginDisabled and EndDisabled must stay paired, so both test the same unchanged flag.
  if (!enabled) ImGui::BeginDisabled();
  const bool clicked = gui::Selectable(label.c_str(), selected);
  observe_item_here(label, "listitem", enabled, selected);
  if (!enabled) ImGui::EndDisabled();
  return clicked && enabled;
}

}  // namespace

// Falls back to the first table row, so the order of the table matters here.
std::string_view quick_select_operator_label(std::string_view symbol) {
  for (const QuickSelectOperator& o : QUICK_SELECT_OPERATORS)
    if (o.symbol == symbol) return o.label;
  return QUICK_SELECT_OPERATORS[0].label;
}

std::vector<std::pair<std::string, std::string>> qs_type_entries(
    std::span<const std::pair<std::string, std::uint64_t>> types) {
  std::vector<std::pair<std::string, std::string>> out;
  out.emplace_back(std::string(tr(std::string_view("Multiple"))), "Multiple");
  for (const auto& [type, count] : types) out.emplace_back(fmt::format("{} ({})", tr(std::string_view(type)), count), type);
  return out;
}

std::vector<std::string> qp_linetype_entries(std::span<const std::string> names) {
  std::vector<std::string> out = {"ByLayer", "ByBlock"};
  // The comparison is case-sensitive: a linetype named "BYLAYER" is still listed after the two
  // fixed entries.
  for (const std::string& n : names)
    if (n != "ByLayer" && n != "ByBlock") out.push_back(n);
  return out;
}

bool quick_select_current_selection_entry(bool has_selection, bool& apply_to_selection) {
  const bool clicked = quick_pick_entry(std::string(tr(std::string_view("Current selection"))), apply_to_selection, has_selection);
  // Clicking the entry while it is already chosen reports false, as nothing changes.
  if (!clicked || apply_to_selection) return false;
  apply_to_selection = true;
  return true;
}

void qs_apply_list(bool& apply_to_selection, bool has_selection) {
  // Runs before the second entry, which therefore already shows the new state in the frame of the
  // click.
  if (quick_pick_entry(std::string(tr(std::string_view("Entire drawing"))), !apply_to_selection)) apply_to_selection = false;
  ImGui::PushID("current_selection");
  quick_select_current_selection_entry(has_selection, apply_to_selection);
  ImGui::PopID();
}

void qs_type_list(std::string& object_type, std::span<const std::pair<std::string, std::uint64_t>> types) {
  int i = 0;
  for (const auto& [label, value] : qs_type_entries(types)) {
    // The index as id keeps entries with equal labels apart.
    ImGui::PushID(i++);
    if (quick_pick_entry(label, value == object_type)) object_type = value;
    ImGui::PopID();
  }
}

void qs_operator_list(std::string& op) {
  for (const QuickSelectOperator& o : QUICK_SELECT_OPERATORS)
    if (quick_pick_entry(std::string(tr(o.label)), o.symbol == op)) op = std::string(o.symbol);
}

namespace {

// Records the choice under `key` without applying it. The edit copies the name, so it outlives the
// temporary list that the linetype caller passes. When `shown` is "*VARIES*", no entry is marked
// unless one has that very name.
void edit_list(std::span<const std::string> entries, std::string_view shown, std::string_view key,
               std::optional<QuickPropertiesEdit>& edit) {
  int i = 0;
  for (const std::string& name : entries) {
    ImGui::PushID(i++);
    if (quick_pick_entry(name, name == shown)) edit = QuickPropertiesEdit{std::string(key), base::JsonValue(nlohmann::json(name))};
    ImGui::PopID();
  }
}

}  // namespace

void qp_layer_list(std::span<const std::string> names, std::string_view shown, std::optional<QuickPropertiesEdit>& edit) {
  edit_list(names, shown, "layer", edit);
}

void qp_linetype_list(std::span<const std::string> names, std::string_view shown,
                      std::optional<QuickPropertiesEdit>& edit) {
  edit_list(qp_linetype_entries(names), shown, "linetype", edit);
}

}  // namespace quodra::ui
