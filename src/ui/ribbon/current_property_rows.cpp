/*
 * Supplies building blocks for the property pop-ups: a colour turned into a command argument, a
 * hand-painted colour row, and the layer list. The row takes its click through an invisible
 * button, paints over that area with the window's draw list, and reports the click for the caller
 * to act on. The layer list instead hands its calls straight to the caller's action list.
 */
#include "ui/ribbon/current_property_rows.h"

#include <imgui.h>

#include <algorithm>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "ui/bars/bar_popups.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/tool_buttons.h"
#include "ui/look/translation.h"
#include "ui/palettes/layers/layer_rows.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

nlohmann::json colour_argument_value(const doc::Color& c) {
  if (c.is_by_layer()) return "ByLayer";
  if (c.is_by_block()) return "ByBlock";
  // An index or a true colour is what remains after the two words; std::get would throw on
  // anything else. An index stays a JSON number, not a string.
  if (const auto* i = std::get_if<doc::Color::Index>(&c.v)) return i->value;
  const doc::Rgb& t = std::get<doc::Color::True>(c.v).value;
  return fmt::format("{},{},{}", t.r, t.g, t.b);
}

RowResponse colour_choice_row(AppState& app, Rgba colour, std::string_view label, bool selected, float popup_width) {
  const std::string_view shown = tr(label);
  const ImVec2 a = ImGui::GetCursorScreenPos();
  const float w = std::max(popup_width - 12, 1.0f);
  RowResponse r;
  // The id comes from the untranslated label, so it doesn't change with the language.
  ImGui::PushID(label.data(), label.data() + label.size());
  r.clicked = ImGui::InvisibleButton("row", ImVec2(w, 20));
  ImGui::PopID();
  r.hovered = ImGui::IsItemHovered();
  const ImVec2 b(a.x + w, a.y + 20);
  const Palette palette = theme_palette();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // Selection wins over hover, so a selected row keeps its fill under the pointer.
  if (selected)
    dl->AddRectFilled(a, b, packed(straight_alpha(scaled_colour(palette[43], 0.5f))), 2);
  else if (r.hovered)
    dl->AddRectFilled(a, b, packed(straight_alpha(scaled_colour(palette[13], 0.6f))), 2);
  const float cy = (a.y + b.y) / 2;
  const ImVec2 s0(a.x + 10 - 5.5f, cy - 5.5f), s1(a.x + 10 + 5.5f, cy + 5.5f);
  dl->AddRectFilled(s0, s1, packed(colour), 1);
  // The toolkit strokes a rectangle half a point inside its corners: the border covers the
  // square's outer ring and no fill shows beyond it.
  dl->AddRect(s0, s1, packed(Rgba{30, 30, 30, 255}), 1);
  dl->AddText(nullptr, 12.5f, v2(a.x + 22, cy - 6.25f), packed(palette[palette_index::kText]), shown.data(),
              shown.data() + shown.size());
  // Last, so that the keyboard-focus frame lies over the fills.
  icon_tab_button(app.control, r.clicked, label, selected, false);
  return r;
}

void layer_choice_list(AppState& app, const doc::Drawing& drawing, std::string_view current_name,
                       MenuActions& actions) {
  // The rows function fills a vector of its own, whose calls are then moved over in the same
  // order.
  std::vector<RunWithArguments> pending;
  show_layer_drop_down_rows(app, layer_list(drawing), current_name, pending);
  for (RunWithArguments& call : pending) actions.push_back(std::move(call));
}

}  // namespace quodra::ui
