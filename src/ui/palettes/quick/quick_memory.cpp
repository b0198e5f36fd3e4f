#include "ui/palettes/quick/quick_memory.h"

#include <imgui_internal.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>


namespace quodra::ui {

namespace {

struct ContextMemory {
  ImGuiContext* context = nullptr;
  std::unique_ptr<QuickMemory> memory;
};

thread_local std::vector<ContextMemory> t_memories;

void forget_context(ImGuiContext* context, ImGuiContextHook*) {
  std::erase_if(t_memories, [&](const ContextMemory& m) { return m.context == context; });
}

}  // namespace

QuickMemory& quick_memory() {
  ImGuiContext* context = ImGui::GetCurrentContext();
  for (ContextMemory& m : t_memories)
    if (m.context == context) return *m.memory;
  // Dropped when the context shuts down, before its address can be used again.
  ImGuiContextHook hook;
  hook.Type = ImGuiContextHookType_Shutdown;
  hook.Callback = forget_context;
  ImGui::AddContextHook(context, &hook);
  t_memories.push_back({context, std::make_unique<QuickMemory>()});
  return *t_memories.back().memory;
}

}  // namespace quodra::ui
