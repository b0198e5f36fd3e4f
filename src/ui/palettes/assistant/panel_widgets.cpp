/*
 * Draws the panel's texts and buttons by pushing a style, submitting one toolkit item and popping
 * the style again within the same call. Every text function ends in panel_text, every button
 * function in panel_button. The observing calls and the key check read the toolkit's last item, so
 * they must follow directly after the item they concern.
 */
#include "ui/palettes/assistant/panel_widgets.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/text_size.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

std::uint32_t assistant_warning_colour() { return packed(theme_palette()[palette_index::kWarning]); }

void panel_text(const std::string& text, std::uint32_t colour) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  // Zero wraps at the right edge of the window or column; a negative position would turn wrapping
  // off.
  ImGui::PushTextWrapPos(0);
  ImGui::TextUnformatted(text.c_str());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}

void panel_text_at(const std::string& text, std::uint32_t colour, float size) {
  const TextSizeScope sized(size);
  panel_text(text, colour);
}

void panel_small_text(const std::string& text, std::uint32_t colour) { panel_text_at(text, colour, kTextSmallSize); }

float panel_small_text_height(const std::string& text, float width) {
  const TextSizeScope sized(kTextSmallSize);
  // The toolkit wraps at no less than a point, however little room is left.
  return ImGui::CalcTextSize(text.c_str(), nullptr, false, std::max(width, 1.0f)).y;
}

bool panel_button(AppState& app, const std::string& label, bool enabled) {
  const std::string caption = tr_string(label);
  if (!enabled) ImGui::BeginDisabled();
  const bool clicked = gui::Button(caption.c_str());
  if (!enabled) ImGui::EndDisabled();
  // EndDisabled submits no item, so the last item is still the button.
  observe_last_item(app.control, caption, "button", enabled);
  return clicked && enabled;
}

bool panel_small_button(AppState& app, const std::string& label, bool enabled) {
  const TextSizeScope sized(kTextSmallSize);
  return panel_button(app, label, enabled);
}

bool panel_accent_button(AppState& app, const std::string& label, std::uint32_t fill, std::uint32_t text) {
  ImGui::PushStyleColor(ImGuiCol_Button, fill);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, fill);
  ImGui::PushStyleColor(ImGuiCol_Text, text);
  const bool clicked = panel_button(app, label);
  ImGui::PopStyleColor(3);
  return clicked;
}

void observe_panel_text(AppState& app, const std::string& text) {
  // The id is hashed with the current id stack, so equal texts under different pushed ids stay
  // apart.
  observe_last_item_as(app.control, ImGui::GetID(("text:" + text).c_str()), text, "text");
}

bool field_left_with_key(int key) {
  // No key repeat: only the press itself counts, not a key held since an earlier frame.
  return ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false);
}

}  // namespace quodra::ui
