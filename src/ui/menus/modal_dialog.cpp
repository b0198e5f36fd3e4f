#include "ui/menus/modal_dialog.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace quodra::ui {

bool begin_modal_dialog(const char* name) {
  if (!ImGui::IsPopupOpen(name)) ImGui::OpenPopup(name);
  ImGui::GetStyle().Colors[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, kModalBackdropAlpha / 255.0f);
  // The toolkit fades the dimming in; the dialog stands fully at once.
  ImGui::GetCurrentContext()->DimBgRatio = 1.0f;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x + vp->WorkSize.x / 2, vp->WorkPos.y + vp->WorkSize.y / 3),
                          ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  return ImGui::BeginPopupModal(name, nullptr,
                                ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                                    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
}

void end_modal_dialog(bool answered) {
  if (answered) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

void drop_modal_dialog(const char* name) {
  const ImGuiID id = ImGui::GetID(name);
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  for (int i = 0; i < g.OpenPopupStack.Size; ++i)
    if (g.OpenPopupStack[i].PopupId == id) return ImGui::ClosePopupToLevel(i, true);
}

}  // namespace quodra::ui
