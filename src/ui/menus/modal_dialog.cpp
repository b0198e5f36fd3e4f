#include "ui/menus/modal_dialog.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/look/context_memory.h"

namespace quodra::ui {

namespace {

// The request is kept in the toolkit context of the window whose frame it concerns, as
// the number of the frame that asked: a request of an earlier frame, or of another
// window's context, never counts.
ImGuiID frame_again_key() { return ImHashStr("quodra-frame-again"); }

}  // namespace

void request_frame_again() {
  if (ImGuiStorage* m = context_memory()) m->SetInt(frame_again_key(), ImGui::GetFrameCount());
}

bool frame_again_requested() {
  const ImGuiStorage* m = context_memory();
  return m && m->GetInt(frame_again_key(), -1) == ImGui::GetFrameCount();
}

bool new_modal(const char* name) {
  if (!ImGui::IsPopupOpen(name)) ImGui::OpenPopup(name);
  ImGui::GetStyle().Colors[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, kModalBackdropAlpha / 255.0f);
  // The toolkit fades the dimming in; the dialog stands fully at once.
  ImGui::GetCurrentContext()->DimBgRatio = 1.0f;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x + vp->WorkSize.x / 2, vp->WorkPos.y + vp->WorkSize.y / 3),
                          ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  const bool open = ImGui::BeginPopupModal(name, nullptr,
                                           ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                                               ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
  // The toolkit only measures a dialog in the frame it opens, unseen; that frame is built
  // once more so that the dialog is seen, sized and placed, in the very frame it opens.
  if (open && ImGui::GetCurrentWindow()->Hidden) request_frame_again();
  return open;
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
