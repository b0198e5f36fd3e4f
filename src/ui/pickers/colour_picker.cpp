#include "ui/pickers/colour_picker.h"

#include <imgui.h>

#include <string>

#include <fmt/format.h>

namespace quodra::ui {

namespace {

std::string color_text(const doc::Color& c) {
  if (c.is_by_layer()) return "ByLayer";
  if (c.is_by_block()) return "ByBlock";
  if (const auto* i = std::get_if<doc::Color::Index>(&c.v)) return fmt::format("Color {}", i->value);
  const doc::Rgb& t = std::get<doc::Color::True>(c.v).value;
  return fmt::format("{},{},{}", t.r, t.g, t.b);
}

}  // namespace

std::optional<doc::Color> show_color_picker(std::string_view id, const doc::Color& current, bool by_layer_block) {
  std::optional<doc::Color> picked;
  ImGui::PushID(id.data(), id.data() + id.size());
  if (by_layer_block) {
    if (ImGui::Selectable("ByLayer", current.is_by_layer())) picked = doc::Color::by_layer();
    if (ImGui::Selectable("ByBlock", current.is_by_block())) picked = doc::Color::by_block();
  }
  for (int i = 1; i <= 9; ++i) {
    const doc::Color c = doc::Color::index(static_cast<std::uint8_t>(i));
    if (ImGui::Selectable(color_text(c).c_str(), current == c)) picked = c;
  }
  ImGui::PopID();
  return picked;
}

std::optional<doc::Color> color_swatch_label(std::string_view id, const doc::Color& current, bool by_layer_block,
                                             float width) {
  std::optional<doc::Color> picked;
  ImGui::PushID(id.data(), id.data() + id.size());
  ImGui::SetNextItemWidth(width);
  if (ImGui::BeginCombo("##colour", color_text(current).c_str())) {
    picked = show_color_picker("picker", current, by_layer_block);
    ImGui::EndCombo();
  }
  ImGui::PopID();
  return picked;
}

}  // namespace quodra::ui
