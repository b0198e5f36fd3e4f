/*
 * Draws lists for picking linetypes, layers, lineweights and plot styles, and turns a click into a
 * page command, a pending JSON value or an appended layer.set command. The functions keep no state
 * between frames: the current value comes in as an argument on each call, and the output is
 * written only in the frame of a click. Where a list opens with a special choice, that is row 0
 * and row r stands for table element r - 1. Both plot style lists draw through plot_style_rows and
 * compare the row it reports with the marked one before they emit an edit.
 */
#include "ui/pickers/property_pickers.h"

#include <imgui.h>

#include <algorithm>
#include <iterator>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/color_names.h"
#include "doc/layer.h"
#include "engine/properties/dim_style_fields.h"
#include "ui/bars/bar_popups.h"
#include "ui/look/interface_helpers.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"

namespace quodra::ui {

namespace {

// Divides by a floating-point 100, as integer division would turn 25 into 0 instead of 0.25.
double millimetres(std::uint16_t hundredths) { return hundredths / 100.0; }

// A selectable entry that leaves closing to the host.
bool picker_entry(const std::string& label, bool selected) {
  return gui::Selectable(label.c_str(), selected, ImGuiSelectableFlags_DontClosePopups);
}

}  // namespace

std::string lineweight_mm_label(std::uint16_t hundredths) { return fmt::format("{:.2f} mm", millimetres(hundredths)); }

void linetype_load_menu(const std::vector<std::string>& not_loaded, PageCommandSlot& slot, const FileChooser* chooser) {
  // Entries are listed for the control port as the items of the host's menu button.
  auto entry = [](const std::string& label) {
    const bool chosen = picker_entry(label, false);
    // Has to follow its entry directly, before another item is drawn, because it reports the item
    // just placed.
    observe_item_here(label, "item");
    return chosen;
  };
  // With nothing left to load, the notice takes the place of "All", so no click can then request
  // an empty load.
  if (not_loaded.empty())
    ImGui::TextUnformatted(tr("Every library linetype is loaded."));
  else if (entry(tr_string("All")))
    slot = PageCommand{"linetype", nlohmann::json{{"load", "*"}}};
  for (std::size_t i = 0; i < not_loaded.size(); ++i) {
    // The index keeps a linetype's id distinct even if its name equals another entry's label, such
    // as "All".
    ImGui::PushID(static_cast<int>(i));
    if (entry(not_loaded[i])) slot = PageCommand{"linetype", nlohmann::json{{"load", not_loaded[i]}}};
    ImGui::PopID();
  }
  if (!chooser) return;
  ImGui::Separator();
  if (entry(tr_string("From File...")))
    if (std::optional<std::string> path = (*chooser)())
      slot = PageCommand{"linetype", nlohmann::json{{"load", "*"}, {"file", *path}}};
}

void palette_layer_menu(const std::vector<std::string>& layers, const std::vector<std::string>& handles,
                        std::optional<base::JsonValue>& pending) {
  for (std::size_t i = 0; i < layers.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    if (gui::Button(layers[i].c_str())) {
      // The handles are copied into the value, so the pending change keeps the selection as it was
      // at the click.
      pending = base::JsonValue(nlohmann::json{{"handles", handles}, {"layer", layers[i]}});
      ImGui::CloseCurrentPopup();
    }
    observe_item_here(layers[i], "menuitem");  // an entry of the row's menu, as the other rows list theirs
    ImGui::PopID();
  }
}

void layer_lineweight_list(const doc::Layer& layer, Rgba text_colour, Rgba accent, MenuActions& commands) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // Runs one step past the table size because row 0 is "Default"; row r shows table element r - 1.
  for (std::size_t row = 0; row <= engine::STANDARD_LINEWEIGHTS.size(); ++row) {
    const doc::Lineweight value =
        row == 0 ? doc::Lineweight::default_weight() : doc::Lineweight::mm100(engine::STANDARD_LINEWEIGHTS[row - 1]);
    ImGui::PushID(static_cast<int>(row));
    const ImVec2 a = ImGui::GetCursorScreenPos();
    // The button only reserves the area and takes the click; the background, line and label are
    // painted over it by hand.
    const bool clicked = ImGui::InvisibleButton("lw", ImVec2(160, 20));
    const ImVec2 b(a.x + 160, a.y + 20);
    // Hovering wins over the fainter mark of the current weight. Either fill must come before the
    // line and the text, since the draw list paints in order.
    if (ImGui::IsItemHovered())
      dl->AddRectFilled(a, b, packed(straight_alpha(scaled_colour(accent, 0.6f))));
    else if (value == layer.lineweight)
      dl->AddRectFilled(a, b, packed(straight_alpha(scaled_colour(accent, 0.3f))));
    const float mid = (a.y + b.y) / 2;
    // Three points per millimetre, at least 1 and at most 7: 0.25 mm gives 0.75 and is raised to
    // 1, and 2.11 mm gives 6.33. "Default" has no width of its own, so it gets 1.
    const float thick = row == 0 ? 1.0f : std::clamp(static_cast<float>(millimetres(engine::STANDARD_LINEWEIGHTS[row - 1]) * 3), 1.0f, 7.0f);
    dl->AddLine(v2(a.x + 4, mid), v2(a.x + 44, mid), packed(text_colour), thick);
    const std::string label(tr(std::string_view(doc::lineweight_display_name(value))));
    // Moving up by half the font size of 12.5 centres the label on the sample line.
    dl->AddText(nullptr, 12.5f, v2(a.x + 52, mid - 6.25f), packed(text_colour), label.c_str());
    if (clicked) {
      // The default travels as a string and a real width as a number in millimetres, so 0 mm stays
      // distinct from "Default".
      nlohmann::json lw = row == 0 ? nlohmann::json("Default") : nlohmann::json(millimetres(engine::STANDARD_LINEWEIGHTS[row - 1]));
      commands.push_back(RunWithArguments{"layer.set", nlohmann::json{{"name", layer.name}, {"lineweight", lw}}});
      ImGui::CloseCurrentPopup();
    }
    ImGui::PopID();
  }
}

void layer_plot_style_list(const doc::Layer& layer, const std::vector<std::string>& plot_styles,
                           MenuActions& commands) {
  for (std::size_t i = 0; i < plot_styles.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    // Ignores ASCII case, so a style spelt differently on the layer is still marked, and picking
    // it sends nothing.
    const bool selected = base::ascii_iequal(plot_styles[i], layer.plot_style);
    if (picker_entry(plot_styles[i], selected)) {
      if (!selected)
        commands.push_back(
            RunWithArguments{"layer.set", nlohmann::json{{"name", layer.name}, {"plotStyle", plot_styles[i]}}});
      ImGui::CloseCurrentPopup();
    }
    ImGui::PopID();
  }
}

namespace {

// The first row ("use the object's own") and the rest; `chosen` gets the row index.
void plot_style_rows(std::string_view use_object_label, const std::vector<std::string>& labels, int selected,
                     int& chosen) {
  const std::string first(use_object_label);
  if (gui::Selectable(first.c_str(), selected == 0)) chosen = 0;
  observe_item_here(first, "option", true, selected == 0);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // Only the rows after the first get an index, so a label equal to the first row's text has a
    // different id.
    ImGui::PushID(static_cast<int>(i));
    const bool on = selected == static_cast<int>(i) + 1;
    if (gui::Selectable(labels[i].c_str(), on)) chosen = static_cast<int>(i) + 1;
    observe_item_here(labels[i], "option", true, on);
    ImGui::PopID();
  }
}

}  // namespace

void plot_style_linetype_list(std::string_view use_object_label, const std::vector<std::string>& linetypes,
                              const PlotStyleFieldValue& value, const PlotStyleFieldEdit& field_edit,
                              std::optional<base::JsonValue>& pending) {
  using State = PlotStyleFieldValue::State;
  // ByLayer and ByBlock say where an object finds its linetype: no linetype a pen prints.
  std::vector<std::string> listed;
  // Filtered before any row is numbered, so rows index `listed` and not `linetypes`: from
  // {"ByLayer", "DASHED"}, DASHED is row 1 and listed[0].
  std::ranges::copy_if(linetypes, std::back_inserter(listed), is_listable_linetype_name);
  // Stays -1 for varying values, and for a set name that is not offered. No row is marked then,
  // and any click counts as a change.
  int selected = value.state == State::NotSet ? 0 : -1;
  if (value.state == State::Set)
    for (std::size_t i = 0; i < listed.size(); ++i)
      if (base::ascii_iequal(listed[i], value.linetype)) {
        selected = static_cast<int>(i) + 1;
        break;
      }
  int chosen = -1;
  plot_style_rows(use_object_label, listed, selected, chosen);
  // The test for a negative row comes first: without a click `chosen` is -1 and would otherwise
  // index in front of the list.
  if (chosen < 0 || chosen == selected) return;
  pending = field_edit("linetype", chosen == 0 ? nlohmann::json(nullptr) : nlohmann::json(listed[chosen - 1]));
}

void plot_style_lineweight_list(std::string_view use_object_label, const PlotStyleFieldValue& value,
                                const PlotStyleFieldEdit& field_edit, std::optional<base::JsonValue>& pending) {
  using State = PlotStyleFieldValue::State;
  std::vector<std::string> labels;
  int selected = value.state == State::NotSet ? 0 : -1;
  for (std::size_t i = 0; i < engine::STANDARD_LINEWEIGHTS.size(); ++i) {
    labels.push_back(lineweight_mm_label(engine::STANDARD_LINEWEIGHTS[i]));
    // Compared as whole hundredths, which is exact; millimetres appear only in the label and in
    // the edit. A width outside the table leaves no row marked.
    if (value.state == State::Set && value.lineweight == engine::STANDARD_LINEWEIGHTS[i]) selected = static_cast<int>(i) + 1;
  }
  int chosen = -1;
  plot_style_rows(use_object_label, labels, selected, chosen);
  if (chosen < 0 || chosen == selected) return;
  // Row 8 reads table element 7, which is 25, and sends 0.25.
  pending = field_edit("lineweight", chosen == 0 ? nlohmann::json(nullptr)
                                                 : nlohmann::json(millimetres(engine::STANDARD_LINEWEIGHTS[chosen - 1])));
}

}  // namespace quodra::ui
