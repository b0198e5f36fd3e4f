#include "ui/look/framed_group.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/look/paint_helpers.h"
#include "ui/observe/observe_ui.h"

namespace quodra::ui {

void framed_group(float margin, Rgba border, const std::function<void()>& body) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float right = start.x + ImGui::GetContentRegionAvail().x;
  // The room's right edge moves in for the body, so that widths of "the rest of the row"
  // and rows that wrap at the edge keep clear of the frame.
  const float content_right = window->ContentRegionRect.Max.x, work_right = window->WorkRect.Max.x;
  window->ContentRegionRect.Max.x = right - margin;
  window->WorkRect.Max.x = right - margin;
  ImGui::SetCursorScreenPos({start.x + margin, start.y + margin});
  ImGui::BeginGroup();
  {
    const ObservedGroup group("framed_group", "");  // one group to a screen reader too
    body();
  }
  ImGui::EndGroup();
  window->ContentRegionRect.Max.x = content_right;
  window->WorkRect.Max.x = work_right;
  const ImVec2 end{right, ImGui::GetItemRectMax().y + margin};
  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy({end.x - start.x, end.y - start.y});
  window->DrawList->AddRect(start, end, packed(border), 0.0f, 0, 1.0f);
}

}  // namespace quodra::ui
