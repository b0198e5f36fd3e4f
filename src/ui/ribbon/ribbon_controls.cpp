/*
 * Lists the values a current-property drop-down offers and draws the drop-down over a given
 * rectangle. The control number picks both the drawing table and the system variable, so the cases
 * here must keep the order of ribbon_control_variable. The list is rebuilt from the current
 * drawing on each draw, so it follows changes to the tables. A pick changes nothing here: it is
 * queued as a setvar action for the caller.
 */
#include "ui/ribbon/ribbon_controls.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/session/session.h"
#include "engine/sysvars/sysvar_access.h"
#include "ui/control/observe_ui.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/translation.h"
#include "ui/ribbon/ribbon_content.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

// Hundredths of a millimetre, as lineweight_text divides by 100: 13 is shown as "0.13 mm".
constexpr std::array<int, 24> kLineweights = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                              53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

std::string lineweight_text(std::int64_t w) {
  if (w == -1) return "ByLayer";
  if (w == -2) return "ByBlock";
  if (w == -3) return "Default";
  return fmt::format("{:.2f} mm", static_cast<double>(w) / 100.0);
}

template <class Table>
void add_names(std::vector<PropertyChoice>& out, const Table& table) {
  for (const auto& entry : table) out.push_back({entry.name, nlohmann::json(entry.name)});
}

}  // namespace

PropertyChoices ribbon_property_choices(const engine::Session& session, std::uint8_t control) {
  PropertyChoices out;
  // Without an open drawing both the list and the current text stay empty.
  const engine::DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return out;
  const doc::Drawing& d = *slot->drawing;
  std::vector<PropertyChoice>& c = out.choices;
  switch (control) {
    case 0: add_names(c, d.layers); break;
    case 1:
      c.push_back({"BYLAYER", nlohmann::json("BYLAYER")});
      c.push_back({"BYBLOCK", nlohmann::json("BYBLOCK")});
      for (int i = 1; i <= 7; ++i) c.push_back({std::to_string(i), nlohmann::json(std::to_string(i))});
      break;
    case 2:
      c.push_back({"ByLayer", nlohmann::json("ByLayer")});
      c.push_back({"ByBlock", nlohmann::json("ByBlock")});
      // The two entries added above may also be in the drawing's table under either spelling, and
      // would then be listed twice.
      for (const auto& lt : d.linetypes)
        if (lt.name != "ByLayer" && lt.name != "ByBlock" && lt.name != "BYLAYER" && lt.name != "BYBLOCK")
          c.push_back({lt.name, nlohmann::json(lt.name)});
      break;
    case 3:
      for (int w : {-1, -2, -3}) c.push_back({lineweight_text(w), nlohmann::json(w)});
      for (int w : kLineweights) c.push_back({lineweight_text(w), nlohmann::json(w)});
      break;
    case 4: add_names(c, d.text_styles); break;
    case 5: add_names(c, d.dim_styles); break;
    case 6: add_names(c, d.mleader_styles); break;
    case 7: add_names(c, d.table_styles); break;
    default: return out;
  }
  // The current value is matched to a choice by its text, so a lineweight goes through the same
  // lineweight_text as the list: 25 becomes "0.25 mm". A missing value, or one that is neither a
  // string nor an integer, leaves the text empty and no choice marked.
  const std::optional<nlohmann::json> now = engine::get_system_variable(session, ribbon_control_variable(control));
  if (now && now->is_string())
    out.current_text = now->get<std::string>();
  else if (now && now->is_number_integer())
    out.current_text = control == 3 ? lineweight_text(now->get<std::int64_t>()) : now->dump();
  return out;
}

void show_ribbon_property_control(AppState& app, std::uint8_t control, float x0, float y0, float x1, float y1,
                                  std::string_view id, bool enabled, MenuActions& actions) {
  ImGui::PushID(id.data(), id.data() + id.size());
  ImGui::SetCursorScreenPos(v2(x0, y0));
  ImGui::SetNextItemWidth(x1 - x0);
  ImGui::BeginDisabled(!enabled || !app.session.has_document());
  const PropertyChoices shown = ribbon_property_choices(app.session, control);
  const std::string variable(ribbon_control_variable(control));
  // Centres the text in the rectangle: a height of 24 with a font of 14 gives a padding of 5. The
  // lower bound of 0 keeps a rectangle shorter than the font from giving a negative padding.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(6, std::max(0.0f, (y1 - y0 - ImGui::GetFontSize()) / 2)));
  if (ImGui::BeginCombo("##value", shown.current_text.c_str())) {
    for (const PropertyChoice& choice : shown.choices) {
      if (ImGui::Selectable(choice.text.c_str(), choice.text == shown.current_text))
        actions.push_back(
            RunWithArguments{"setvar", nlohmann::json{{"name", variable}, {"value", choice.value.get()}}});
      observe_last_item(app, choice.text, "option", true, choice.text == shown.current_text);
    }
    ImGui::EndCombo();
  }
  ImGui::PopStyleVar();
  observe_last_item(app, variable, "combobox", enabled);
  // The flag keeps the variable's name readable on a control that is greyed out.
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", variable.c_str());
  ImGui::EndDisabled();
  ImGui::PopID();
}

}  // namespace quodra::ui
