#include "ui/look/scroll_area.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

namespace quodra::ui {

void scroll_area(const char* id, float max_height, const std::function<void()>& body) {
  ImGuiStorage* memory = ImGui::GetStateStorage();
  const ImGuiID key = ImGui::GetID(id);
  ImGui::PushID(id);
  const ImGuiID width_key = ImGui::GetID("width");
  ImGui::PopID();
  const float height = std::min(memory->GetFloat(key, max_height), max_height);
  // A pop-up that takes its contents' size is only as wide as the area already is: the
  // area asks for the width its rows took, so that they are not cut away, and for the
  // room of its scroll bar when it scrolls.
  const float width = std::max(memory->GetFloat(width_key, 0.0f), ImGui::GetContentRegionAvail().x);
  float content = height, rows_width = 0;
  if (ImGui::BeginChild(id, {width, height})) {
    body();
    const ImGuiWindow* area = ImGui::GetCurrentWindow();
    content = ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y;
    rows_width = area->DC.CursorMaxPos.x - area->DC.CursorStartPos.x;
    if (content > height) rows_width += ImGui::GetStyle().ScrollbarSize;
  }
  ImGui::EndChild();
  memory->SetFloat(key, std::max(content, 1.0f));
  memory->SetFloat(width_key, rows_width);
}

}  // namespace quodra::ui
