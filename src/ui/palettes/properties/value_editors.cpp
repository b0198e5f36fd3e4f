/*
 * Draws property values as painted boxes and turns clicks and typed text into results for the
 * calling row. The Yes/No choice and the read-only value both build on the same box. Results are
 * returned rather than stored, except that text which fails the distance check is written to the
 * caller's pending input.
 */
#include "ui/palettes/properties/value_editors.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/units/unit_parse.h"
#include "ui/look/command_icons.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/palettes/properties/picker_lists.h"
#include "ui/palettes/properties/row_refusal.h"

namespace quodra::ui {

namespace {

constexpr std::uint16_t kDropArrowIcon = 108;


}  // namespace

bool drawing_inside_menu() {
  const ImGuiWindow* w = ImGui::GetCurrentWindow();
  return w && (w->Flags & (ImGuiWindowFlags_Popup | ImGuiWindowFlags_ChildMenu)) != 0;
}

bool value_box(std::string_view text, bool show_arrow, bool active) {
  const Palette pal = theme_palette();
  // InvisibleButton does not accept a zero size, hence the minimum: 105 points available give a
  // box 95 wide, 5 points give 1 instead of -5.
  const float width = std::max(ImGui::GetContentRegionAvail().x - kValueBoxInset, 1.0f);
  // Read before the button is submitted, since that moves the layout cursor.
  const ImVec2 min = ImGui::GetCursorScreenPos();
  // The id is fixed, so boxes in the same window need different id scopes around them.
  const bool clicked = ImGui::InvisibleButton("##value_box", v2(width, kValueBoxHeight));
  const ImVec2 max(min.x + width, min.y + kValueBoxHeight);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(min, max, packed(pal[active ? 12 : 10]), 2);
  if (!active) dl->AddRect(min, max, packed(pal[12]), 2, 0, 1);
  const float text_y = min.y + (kValueBoxHeight - ImGui::GetTextLineHeight()) / 2;
  // The text stops 20 points before the right edge, clear of the arrow, which spans 15.5 to 4.5
  // points from it.
  dl->PushClipRect(min, v2(max.x - (show_arrow ? 20 : 2), max.y), true);
  dl->AddText(v2(min.x + 6, text_y), packed(pal[active ? 20 : 22]), text.data(), text.data() + text.size());
  dl->PopClipRect();
  if (show_arrow) {
    const float cx = max.x - 10, cy = (min.y + max.y) / 2;
    // An inactive box is a look of the box, not a disabled control: the arrow keeps its colours.
    paint_command_icon(dl, cx - 5.5f, cy - 5.5f, cx + 5.5f, cy + 5.5f, kDropArrowIcon, false);
  }
  observe_row_widget(text, "value");
  return clicked;
}

void read_only_value(std::string_view text) {
  value_box(tr(text), false, false);
  // Tests the last item, so no other item may come between the box and this line.
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr("Read-only"));
}

YesNoChoice yes_no_menu(std::string_view id, bool current) {
  YesNoChoice chosen = YesNoChoice::None;
  const auto entries = [&] {
    if (std::optional<bool> yes = yes_no_list()) chosen = *yes ? YesNoChoice::Yes : YesNoChoice::No;
  };
  // Gives each row's "##value_box" and "##yes_no" their own ids. OpenPopup and BeginPopup must
  // both run inside this scope to mean the same popup.
  ImGui::PushID(id.data(), id.data() + id.size());
  const char* label = tr(current ? "Yes" : "No");
  // Asked before the popup below begins, so that popup does not count as the surrounding menu.
  if (drawing_inside_menu()) {
    if (gui::BeginMenu(label)) {
      entries();
      ImGui::EndMenu();
    }
  } else {
    if (value_box(label, true, true)) ImGui::OpenPopup("##yes_no");
    if (ImGui::BeginPopup("##yes_no")) {
      entries();
      ImGui::EndPopup();
    }
  }
  ImGui::PopID();
  return chosen;
}

std::optional<double> keep_invalid_distance_text(const std::optional<std::string>& edited,
                                                 std::optional<std::string>& pending_invalid, bool positive_only) {
  if (!edited) return std::nullopt;
  // Infinity would pass the `> 0` test, hence the finite check; without `positive_only` any parsed
  // value is returned. With it, a parsed 0 falls through and its text is kept.
  if (std::optional<double> v = engine::parse_distance(*edited); v && (!positive_only || (std::isfinite(*v) && *v > 0)))
    return v;
  pending_invalid = *edited;
  return std::nullopt;
}

}  // namespace quodra::ui
