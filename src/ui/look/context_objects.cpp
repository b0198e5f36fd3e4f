/*
 * Keeps a list, one per thread, of objects found by toolkit context and key, and makes an object
 * when it is first asked for. The first request in a context also adds a shutdown hook, which
 * erases that context's entries and so releases the list's hold on them.
 */
#include "ui/look/context_objects.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <vector>

namespace quodra::ui {

namespace {

struct ContextObject {
  ImGuiContext* context = nullptr;
  const void* key = nullptr;
  std::shared_ptr<void> object;
};

// The toolkit's contexts live on the interface thread.
thread_local std::vector<ContextObject> t_objects;

void forget_context(ImGuiContext* context, ImGuiContextHook*) {
  std::erase_if(t_objects, [&](const ContextObject& o) { return o.context == context; });
}

}  // namespace

void* context_object(const void* key, std::shared_ptr<void> (*make)()) {
  ImGuiContext* context = ImGui::GetCurrentContext();
  bool known = false;
  for (const ContextObject& o : t_objects) {
    if (o.context != context) continue;
    if (o.key == key) return o.object.get();
    known = true;
  }
  if (!known) {
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_Shutdown;
    hook.Callback = forget_context;
    ImGui::AddContextHook(context, &hook);
  }
  t_objects.push_back({context, key, make()});
  // The list may move its entries as it grows, but this address is the object's own and doesn't
  // change.
  return t_objects.back().object.get();
}

}  // namespace quodra::ui
