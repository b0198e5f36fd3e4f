#include "ui/bars/bar_popups.h"

#include <imgui_internal.h>


namespace quodra::ui {

Rgba bar_hover_fill(const Palette& palette) { return scaled_colour(palette[13], 0.6f); }

void item_hover_text(std::string_view text) {
  // A dimmed control still says what it is and its shortcut.
  if (!ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled) || text.empty()) return;
  ImGui::BeginTooltip();
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::EndTooltip();
}

bool begin_anchored_popup(const char* id, bool clicked) {
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID popup = ImGui::GetID(id);
  // The frame in which the popup was last drawn, and whether it was open at the press.
  const ImGuiID seen_key = ImHashStr("seen", 0, popup), at_press_key = ImHashStr("at_press", 0, popup);
  const int frame = ImGui::GetFrameCount();
  const ImRect anchor = GImGui->LastItemData.Rect;
  if (ImGui::IsItemActivated()) storage->SetBool(at_press_key, storage->GetInt(seen_key, -10) >= frame - 1);
  if (clicked) {
    const bool open = ImGui::IsPopupOpen(popup, 0);
    if (!open && !storage->GetBool(at_press_key, false)) ImGui::OpenPopupEx(popup);
    else if (open) ImGui::ClosePopupToLevel(GImGui->BeginPopupStack.Size, true);
    storage->SetBool(at_press_key, false);
  }
  ImGui::SetNextWindowPos(ImVec2(anchor.Min.x, anchor.Max.y), ImGuiCond_Appearing);
  if (!ImGui::BeginPopupEx(popup, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                      ImGuiWindowFlags_NoSavedSettings))
    return false;
  storage->SetInt(seen_key, frame);
  return true;
}

}  // namespace quodra::ui
