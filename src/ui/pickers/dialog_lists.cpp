/*
 * Draws the contents of several drop-down lists and reports a choice without carrying it out. The
 * field lists write a JSON value into the caller's optional result, the linetype loaders append
 * commands to a queue, and the text colour menu fills in its state struct. The caller opens the
 * drop-down around them, and a frame without a choice leaves the result, queue or state as it was.
 * The colour table is shared by the field list and the swatch row, which depends on its order.
 */
#include "ui/pickers/dialog_lists.h"

#include <fmt/format.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

#include "base/ascii.h"
#include "doc/color_names.h"
#include "ui/look/interface_helpers.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/translation.h"
#include "ui/shell/page_command.h"
#include "ui/observe/observe_ui.h"
#include "ui/pickers/choice_lists.h"

namespace quodra::ui {

namespace {

struct ColorEntry {
  const char* label;
  int number;
};
// The position matters as well as the number: aci_swatch_row finds the name of colour n at n + 1,
// so 1 reads "Red" at position 2. Moving an entry would mislabel the swatches.
constexpr std::array<ColorEntry, 9> kFieldColors = {{{"ByBlock", 0},
                                                     {"ByLayer", 256},
                                                     {"Red", 1},
                                                     {"Yellow", 2},
                                                     {"Green", 3},
                                                     {"Cyan", 4},
                                                     {"Blue", 5},
                                                     {"Magenta", 6},
                                                     {"White", 7}}};

// A menu-style entry: chosen on a click, which also closes the drop-down around it.
bool entry(const char* label) { return gui::Selectable(label); }

}  // namespace

void field_yes_no_list(FieldResult& result) {
  if (entry(tr("Yes"))) result = base::JsonValue(nlohmann::json(true));
  if (entry(tr("No"))) result = base::JsonValue(nlohmann::json(false));
}

void field_choice_list(const PickerField& field, bool translate_labels, FieldResult& result) {
  for (std::size_t i = 0; i < field.choices.size(); ++i) {
    const PickerField::Choice& c = field.choices[i];
    // The position serves as the id, so two choices with the same label stay separate entries.
    ImGui::PushID(static_cast<int>(i));
    if (entry(translate_labels ? tr(c.label.c_str()) : c.label.c_str())) result = c.value;
    ImGui::PopID();
  }
}

void field_color_list(const PickerField& field, FieldResult& result) {
  for (const ColorEntry& c : kFieldColors) {
    if (!entry(tr(c.label))) continue;
    // Choosing the name the field already shows changes nothing.
    if (!field.varies && field.value.get() == nlohmann::json(c.label)) continue;
    // The field is compared by name but written by number: with "Red" shown, Red writes nothing
    // and Blue writes 5; on a mixed selection Red writes 1.
    result = base::JsonValue(nlohmann::json(c.number));
  }
}

void field_linetype_list(std::span<const std::string> linetypes, FieldResult& result) {
  if (entry(tr("ByBlock"))) result = base::JsonValue(nlohmann::json("ByBlock"));
  for (const std::string& name : linetypes) {
    if (!is_listable_linetype_name(name)) continue;
    if (entry(name.c_str())) result = base::JsonValue(nlohmann::json(name));
  }
}

void library_linetype_list(std::span<const std::string> library, std::vector<PendingCommand>& queue,
                           std::string_view layer) {
  const std::string name_of_layer(layer);
  for (std::size_t i = 0; i < library.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    const bool chosen = gui::Button(library[i].c_str());
    ImGui::PopID();
    if (!chosen) continue;
    // Loading is queued ahead of layer.set, so that the linetype is there when the layer is given
    // it.
    queue.push_back({"linetype", nlohmann::json{{"load", library[i]}}, name_of_layer, "linetype"});
    queue.push_back({"layer.set", nlohmann::json{{"name", layer}, {"linetype", library[i]}}, name_of_layer, "linetype"});
    ImGui::CloseCurrentPopup();
  }
}

void layer_linetype_load_list(std::span<const std::string> library, std::string_view layer,
                              std::vector<PendingCommand>& queue) {
  const std::string name_of_layer(layer);
  auto load = [&](std::string_view name) {
    queue.push_back({"linetype", nlohmann::json{{"load", name}}, name_of_layer, "linetype"});
  };
  // The 8 points keep the height above zero for an empty library; zero would ask BeginChild for
  // all the room left.
  const float rows = ImGui::GetFrameHeightWithSpacing() * static_cast<float>(library.size()) + 8;
  // The submenu sizes itself to what it holds: the list is given the width of its longest
  // name, or it would take the menu's width before the names were measured and cut them.
  const ImGuiStyle& style = ImGui::GetStyle();
  float widest = ImGui::CalcTextSize(tr("Load all")).x;
  for (const std::string& name : library) widest = std::max(widest, ImGui::CalcTextSize(name.c_str()).x);
  const float width = widest + 2 * (style.FramePadding.x + style.WindowPadding.x) + style.ScrollbarSize;
  if (ImGui::BeginChild("layer_lt_load", {width, std::min(300.0f, rows)})) {
    library_linetype_list(library, queue, layer);
  }
  ImGui::EndChild();
  observe_item_here(tr_string("Load..."), "list");
  ImGui::Separator();
  if (entry(tr("Load all"))) {
    // Queues one load and no layer.set, so the layer's own linetype is not touched.
    load("*");
    ImGui::CloseCurrentPopup();
  }
}

doc::Rgb editor_color_rgb(const text::CharColor& colour) {
  if (const auto* index = std::get_if<text::CharIndexColor>(&colour)) return doc::ACI_PALETTE[index->value];
  if (const auto* rgb = std::get_if<text::CharRgbColor>(&colour))
    return {static_cast<std::uint8_t>((rgb->value >> 16) & 0xFF), static_cast<std::uint8_t>((rgb->value >> 8) & 0xFF),
            static_cast<std::uint8_t>(rgb->value & 0xFF)};
  // Reached for the ByLayer alternative, which carries no colour of its own.
  return {255, 255, 255};
}

void aci_swatch_row(EditorColorState& state) {
  // In each label the part after ## is not shown; it keeps the ids apart even if two translated
  // names agree.
  for (std::uint8_t n = 1; n <= 7; ++n) {
    if (n > 1) ImGui::SameLine();
    const doc::Rgb c = doc::ACI_PALETTE[n];
    // Listed under the colour's name, so that each swatch can be told from the others.
    const std::string label = fmt::format("{}##aci{}", tr(kFieldColors[n + 1].label), n);
    // A swatch has its own small rounding, whatever the frames around it have.
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 2);
    const bool clicked = gui::ColorButton(label.c_str(), {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1},
                                          ImGuiColorEditFlags_NoTooltip | ImGuiColorEditFlags_NoDragDrop, {18, 18});
    ImGui::PopStyleVar();
    if (clicked) {
      // Stored as an index, not as the RGB value drawn, so the text keeps a palette colour.
      state.chosen = text::CharIndexColor{n};
      state.changed = true;
      ImGui::CloseCurrentPopup();
    }
  }
}

void mtext_color_list(EditorColorState& state) {
  auto choose = [&](text::CharColor colour) {
    state.chosen = colour;
    state.changed = true;
    ImGui::CloseCurrentPopup();
  };
  if (entry(tr("ByLayer"))) choose(std::monostate{});
  aci_swatch_row(state);
  // The colour edit stays open while the user tries colours; each change applies at once.
  const doc::Rgb start = editor_color_rgb(state.current);
  // Nothing is kept here between frames: the edit shows state.current, so a tried colour stays
  // visible only if the caller passes it back.
  float rgb[3] = {start.r / 255.0f, start.g / 255.0f, start.b / 255.0f};
  if (ImGui::ColorEdit3("##mtext_color", rgb, ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoLabel)) {
    // Clamping keeps a channel within its 8 bits, or it would spill into its neighbour; adding 0.5
    // makes the cast round. (1, 0.5, 0) packs to 0xFF8000.
    auto byte = [](float f) { return static_cast<std::uint32_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
    // Unlike choose, this leaves changed alone, since the menu is still in use.
    state.chosen = text::CharRgbColor{(byte(rgb[0]) << 16) | (byte(rgb[1]) << 8) | byte(rgb[2])};
  }
}

}  // namespace quodra::ui
