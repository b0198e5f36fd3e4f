#include "ui/palettes/quick/quick_memory.h"

#include <imgui_internal.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "ui/look/small_rows.h"
#include "ui/observe/observe_ui.h"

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

std::optional<std::string> committed_text_field(const char* id, std::string_view current, float width,
                                                std::string_view label) {
  FocusedFieldBuffer& buffer = quick_memory().field;
  const ImGuiID field = ImGui::GetID(id);
  const bool editing = buffer.id == field;
  std::string text = editing ? buffer.text : std::string(current);
  ImGui::SetNextItemWidth(width);
  edit_text_field(id, text);
  observe_item_here(std::string(label), "textbox");
  if (ImGui::IsItemActive()) {
    buffer.id = field;
    buffer.text = std::move(text);
    return std::nullopt;
  }
  if (editing) buffer = {};
  if (!ImGui::IsItemDeactivated()) return std::nullopt;
  const std::string_view trimmed = base::trim_unicode(text);
  if (trimmed.empty() || trimmed == current) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace quodra::ui
