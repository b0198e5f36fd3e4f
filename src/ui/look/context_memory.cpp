#include "ui/look/context_memory.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace quodra::ui {

// The storage of the toolkit's implicit window, which every frame of a context has and
// which lives as long as the context.
ImGuiStorage* context_memory() {
  ImGuiWindow* w = ImGui::GetCurrentContext() ? ImGui::FindWindowByName("Debug##Default") : nullptr;
  return w ? &w->StateStorage : nullptr;
}

}  // namespace quodra::ui
