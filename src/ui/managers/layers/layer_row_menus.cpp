/*
 * Draws the bodies of a layer row's popups and turns the choices into data for later. Current,
 * delete and linetype choices are appended to the caller's PendingCommands, while a rename goes
 * into LayerManagerState instead. The linetype menu takes its names, samples and colours from its
 * input struct and looks up neither drawing nor theme.
 */
#include "ui/managers/layers/layer_row_menus.h"

#include <imgui.h>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/color_names.h"
#include "ui/look/interface_helpers.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/translation.h"
#include "ui/managers/layers/layer_cells.h"
#include "ui/palettes/properties/row_widgets.h"
#include "ui/pickers/dialog_lists.h"

namespace quodra::ui {

namespace {

PendingCommand row_command(const char* id, std::string_view layer) {
  return {id, nlohmann::json{{"name", layer}}, std::string(layer), "name"};
}

}  // namespace

void layer_context_menu(std::string_view layer, LayerManagerState& state, PendingCommands& pending) {
  if (gui::Selectable(tr("Set Current"))) pending.push_back(row_command("layer.current", layer));
  // Renaming queues no command here; both strings of the rename state start as the layer's present
  // name.
  if (gui::Selectable(tr("Rename Layer"))) state.rename = {std::string(layer), std::string(layer)};
  if (gui::Selectable(tr("Delete Layer"))) pending.push_back(row_command("layer.delete", layer));
}

void linetype_menu(const LinetypeMenuInput& in, PendingCommands& pending) {
  ImGui::PushStyleColor(ImGuiCol_Text, packed(in.heading));
  ImGui::TextUnformatted(tr("Loaded linetypes"));
  ImGui::PopStyleColor();
  ImDrawList* list = ImGui::GetWindowDrawList();
  for (const doc::Linetype& lt : in.loaded) {
    if (!is_listable_linetype_name(lt.name)) continue;
    ImGui::PushID(lt.name.c_str());
    // One invisible button is the row's whole hit area; the fill, sample and name are painted over
    // its rectangle and take no clicks.
    ImGui::InvisibleButton("lt_row", ImVec2(230, 20));
    const bool clicked = ImGui::IsItemClicked(ImGuiMouseButton_Left);
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    // Hover is tested first, so the current linetype's row under the mouse gets the 0.6 fill, not
    // both.
    if (ImGui::IsItemHovered()) {
      list->AddRectFilled(min, max, packed(scaled_rgba(in.accent, 0.6f)));
      if (!lt.description.empty()) ImGui::SetTooltip("%s", lt.description.c_str());
    } else if (base::ascii_iequal(lt.name, in.current_linetype)) {
      list->AddRectFilled(min, max, packed(scaled_rgba(in.accent, 0.3f)));
    }
    linetype_sample(list, min.x + 4, min.y, min.x + 54, max.y, &lt, packed(in.row));
    // Centres the text: a row from y 100 to 120 with a line height of 14 puts it at (220 - 14) / 2
    // = 103.
    list->AddText(ImVec2(min.x + 62, (min.y + max.y - ImGui::GetTextLineHeight()) / 2), packed(in.row),
                  lt.name.c_str());
    if (clicked) {
      PendingCommand c = layer_set(in.layer, "linetype", nlohmann::json(lt.name));
      pending.push_back(std::move(c));
      ImGui::CloseCurrentPopup();
    }
    ImGui::PopID();
  }
  if (!in.library.empty()) {
    ImGui::Separator();
    if (gui::BeginMenu(tr("Load..."))) {
      layer_linetype_load_list(in.library, in.layer, pending);
      ImGui::EndMenu();
    }
  }
}

}  // namespace quodra::ui
