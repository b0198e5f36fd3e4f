#include "ui/pickers/dialog_lists.h"

#include <fmt/format.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

#include "base/ascii.h"
#include "doc/color_names.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/pickers/choice_lists.h"

namespace quodra::ui {

namespace {

struct ColorEntry {
  const char* label;
  int number;
};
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

void layer_linetype_load_list(std::span<const std::string> library, std::string_view layer,
                              std::vector<PageCommand>& queue) {
  if (ImGui::BeginChild("layer_lt_load", {0, std::min(300.0f, ImGui::GetFrameHeightWithSpacing() * library.size() + 8)})) {
    for (const std::string& name : library) {
      if (!entry(name.c_str())) continue;
      queue.push_back({"linetype", nlohmann::json{{"load", name}}});
      queue.push_back({"layer.set", nlohmann::json{{"name", layer}, {"linetype", name}}});
      ImGui::CloseCurrentPopup();
    }
  }
  ImGui::EndChild();
  ImGui::Separator();
  if (entry(tr("Load all"))) queue.push_back({"linetype", nlohmann::json{{"load", "*"}}});
}

void set_editor_text_color(EditorColorState& state, const EditorTextColor& colour) {
  if (state.anchor == state.cursor) {
    state.typing = colour;
    return;
  }
  const std::size_t n = state.characters.size();
  const std::size_t from = std::min({state.anchor, state.cursor, n}), to = std::min(std::max(state.anchor, state.cursor), n);
  std::fill(state.characters.begin() + static_cast<std::ptrdiff_t>(from),
            state.characters.begin() + static_cast<std::ptrdiff_t>(to), colour);
}

EditorTextColor::Rgb editor_color_rgb(const EditorTextColor& colour) {
  if (const auto* rgb = std::get_if<EditorTextColor::Rgb>(&colour.v)) return *rgb;
  if (const auto* number = std::get_if<std::uint16_t>(&colour.v)) {
    const doc::Rgb c = doc::aci_palette()[*number > 255 ? 7 : *number];
    return {c.r, c.g, c.b};
  }
  return {255, 255, 255};
}

void mtext_color_list(EditorColorState& state) {
  if (entry(tr("ByLayer"))) {
    set_editor_text_color(state, {EditorTextColor::ByLayer{}});
    state.changed = true;
  }
  for (std::uint16_t n = 1; n <= 7; ++n) {
    if (n > 1) ImGui::SameLine();
    const EditorTextColor::Rgb c = editor_color_rgb({n});
    ImGui::PushID(n);
    const bool chosen = gui::ColorButton("##aci", {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1},
                                         ImGuiColorEditFlags_NoTooltip | ImGuiColorEditFlags_NoDragDrop, {18, 18});
    ImGui::PopID();
    if (!chosen) continue;
    set_editor_text_color(state, {n});
    state.changed = true;
    ImGui::CloseCurrentPopup();
  }
  // The colour edit stays open while the user tries colours; each change applies at once.
  const EditorTextColor current = state.anchor != state.cursor && std::min(state.anchor, state.cursor) < state.characters.size()
                                      ? state.characters[std::min(state.anchor, state.cursor)]
                                      : state.typing;
  const EditorTextColor::Rgb start = editor_color_rgb(current);
  float rgb[3] = {start.r / 255.0f, start.g / 255.0f, start.b / 255.0f};
  if (ImGui::ColorEdit3("##mtext_color", rgb, ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoLabel)) {
    auto byte = [](float f) { return static_cast<std::uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
    set_editor_text_color(state, {EditorTextColor::Rgb{byte(rgb[0]), byte(rgb[1]), byte(rgb[2])}});
  }
}

}  // namespace quodra::ui
