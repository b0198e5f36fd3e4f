/*
 * Reads ImGui's state just after something was drawn and hands its label, role, rectangle and
 * state to the application's control record. observe_frame_start has to run before the frame's
 * controls: it opens the record and remembers the application in a per-thread pointer, which the
 * functions ending in _here use when their caller has no AppState. The functions that list
 * something differ in where id and rectangle come from and meet in record, which decides
 * visibility.
 */
#include "ui/control/observe_ui.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <string_view>

#include "ui/control/listings.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

// The application whose frame is being drawn on this thread.
thread_local AppState* g_observing = nullptr;

void record(AppState& app, std::uint64_t id, std::string label, std::string role, const ImRect& r, bool enabled,
            std::optional<bool> selected, const ImGuiWindow* window) {
  // Without a window there is nothing to clip against, so the element counts as visible;
  // observe_area relies on this.
  bool visible = !window || (!window->SkipItems && !window->Hidden);
  if (window && visible) {
    const ImRect& clip = window->ClipRect;
    // With a clip range of 0 to 100 in x, an item starting at 100 still counts and one starting at
    // 101 does not.
    visible = r.Min.x <= clip.Max.x && r.Max.x >= clip.Min.x && r.Min.y <= clip.Max.y && r.Max.y >= clip.Min.y;
  }
  ObservedElement e;
  e.label = std::move(label);
  e.id = id;
  e.role = std::move(role);
  e.left = r.Min.x, e.top = r.Min.y, e.width = r.GetWidth(), e.height = r.GetHeight();
  e.enabled = enabled;
  e.visible = visible;
  e.selected = selected;
  observe_control(app.control, std::move(e));
}

}  // namespace

void observe_frame_start(AppState& app) {
  std::optional<std::uint64_t> focused;
  // The context is tested first because GetIO needs one.
  if (ImGui::GetCurrentContext() && ImGui::GetIO().WantTextInput && ImGui::GetActiveID() != 0)
    focused = ImGui::GetActiveID();
  start_observed_frame(app.control, focused);
  g_observing = &app;
}

void stop_observing(const AppState& app) {
  // Another application's pointer is left alone, and only the calling thread's pointer can be
  // cleared.
  if (g_observing == &app) g_observing = nullptr;
}

void observe_item_here(std::string label, std::string role, bool enabled, std::optional<bool> selected) {
  if (g_observing) observe_last_item(*g_observing, std::move(label), std::move(role), enabled, selected);
}

void observe_last_item(AppState& app, std::string label, std::string role, bool enabled, std::optional<bool> selected) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  record(app, g.LastItemData.ID, std::move(label), std::move(role), g.LastItemData.Rect, enabled, selected,
         g.CurrentWindow);
}

void observe_last_item_as(AppState& app, std::uint64_t id, std::string label, std::string role) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  record(app, id, std::move(label), std::move(role), g.LastItemData.Rect, true, std::nullopt, g.CurrentWindow);
}

void observe_current_window(AppState& app, std::string label, std::string role) {
  const ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (!window) return;
  record(app, window->ID, std::move(label), std::move(role), window->Rect(), true, std::nullopt, window);
}

void observe_current_window_here(std::string label, std::string role) {
  if (g_observing) observe_current_window(*g_observing, std::move(label), std::move(role));
}

void observe_area(AppState& app, std::string_view key, std::string label, std::string role, float left, float top,
                  float right, float bottom) {
  // Hashed without the ImGui id stack, so two areas with one key share an id even in different
  // windows.
  const ImGuiID id = ImHashStr(key.data(), key.size());
  record(app, id, std::move(label), std::move(role), ImRect(left, top, right, bottom), true, std::nullopt, nullptr);
}

}  // namespace quodra::ui
