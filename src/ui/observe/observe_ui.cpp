#include "ui/observe/observe_ui.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/utf8.h"

namespace quodra::ui {

namespace {

// The record of the application whose frame is being drawn on this thread.
thread_local ObservedControls* g_observing = nullptr;

// The first `count` code points of a text (all of it when it is shorter).
std::string first_code_points(const std::string& text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < count && at < text.size(); ++n) base::next_code_point(text, at);
  return text.substr(0, at);
}

void record(ObservedControls& controls, std::uint64_t id, std::string label, std::string role, const ImRect& r,
            bool enabled, std::optional<bool> selected, const ImGuiWindow* window) {
  bool visible = !window || (!window->SkipItems && !window->Hidden);
  if (window && visible) {
    const ImRect& clip = window->ClipRect;
    visible = r.Min.x <= clip.Max.x && r.Max.x >= clip.Min.x && r.Min.y <= clip.Max.y && r.Max.y >= clip.Min.y;
  }
  ObservedElement e;
  e.label = std::move(label);
  e.id = id;
  e.role = std::move(role);
  e.left = r.Min.x, e.top = r.Min.y, e.width = r.GetWidth(), e.height = r.GetHeight();
  // A control inside a disabled region takes no input, whatever its owner says of it.
  e.enabled = enabled && !(ImGui::GetCurrentContext()->CurrentItemFlags & ImGuiItemFlags_Disabled);
  e.visible = visible;
  e.selected = selected;
  observe_control(controls, std::move(e));
}

// The item a control is recorded from, and the window it stands in. A menu or combo box
// that has just opened its pop-up has begun the pop-up's window, which made the pop-up's
// title bar the last item: the control itself is the item its parent window last drew.
struct LastItem {
  const ImGuiLastItemData* data;
  const ImGuiWindow* window;
};

LastItem last_item(const ImGuiContext& g) {
  const ImGuiWindow* window = g.CurrentWindow;
  const int depth = g.CurrentWindowStack.Size;
  if (window && depth >= 2 && (window->Flags & ImGuiWindowFlags_Popup) && g.LastItemData.ID == window->MoveId &&
      g.CurrentWindowStack[depth - 1].Window == window)
    return {&g.CurrentWindowStack[depth - 1].ParentLastItemDataBackup, g.CurrentWindowStack[depth - 2].Window};
  return {&g.LastItemData, window};
}

ObservedElement* find_observed(ObservedControls& controls, std::uint64_t id) {
  auto it = std::find_if(controls.observed.begin(), controls.observed.end(),
                         [&](const ObservedElement& o) { return o.id == id; });
  return it == controls.observed.end() ? nullptr : &*it;
}

}  // namespace

void start_observed_frame(ObservedControls& controls, std::optional<std::uint64_t> focused) {
  controls.observed.clear();
  controls.focused_id = focused;
}

void observe_control(ObservedControls& controls, ObservedElement e) {
  for (float v : {e.left, e.top, e.width, e.height})
    if (!std::isfinite(v)) return;
  if (!(e.width > 0) || !(e.height > 0)) return;
  if (e.label.size() > kMaxObservedLabel) e.label = first_code_points(e.label, kMaxObservedLabel);
  auto same = std::find_if(controls.observed.begin(), controls.observed.end(),
                           [&](const ObservedElement& o) { return o.id == e.id; });
  if (same != controls.observed.end())
    *same = std::move(e);
  else if (controls.observed.size() < kMaxObserved)
    controls.observed.push_back(std::move(e));
}

void observe_frame_start(ObservedControls& controls) {
  std::optional<std::uint64_t> focused;
  if (ImGui::GetCurrentContext() && ImGui::GetIO().WantTextInput && ImGui::GetActiveID() != 0)
    focused = ImGui::GetActiveID();
  start_observed_frame(controls, focused);
  g_observing = &controls;
}

void stop_observing(const ObservedControls& controls) {
  if (g_observing == &controls) g_observing = nullptr;
}

void observe_item_here(std::string label, std::string role, bool enabled, std::optional<bool> selected) {
  if (g_observing) observe_last_item(*g_observing, std::move(label), std::move(role), enabled, selected);
}

std::vector<dock::HandleRequest> take_requests_here(std::uint64_t target) {
  std::vector<dock::HandleRequest> taken;
  if (!g_observing) return taken;
  std::erase_if(g_observing->requests, [&](const AccessRequest& r) {
    if (r.target != target) return false;
    taken.push_back(r.request);
    return true;
  });
  return taken;
}

void observe_last_item(ObservedControls& controls, std::string label, std::string role, bool enabled,
                       std::optional<bool> selected) {
  const LastItem item = last_item(*ImGui::GetCurrentContext());
  record(controls, item.data->ID, std::move(label), std::move(role), item.data->Rect, enabled, selected, item.window);
}

void observe_last_item_as(ObservedControls& controls, std::uint64_t id, std::string label, std::string role) {
  const LastItem item = last_item(*ImGui::GetCurrentContext());
  record(controls, id, std::move(label), std::move(role), item.data->Rect, true, std::nullopt, item.window);
}

void observe_last_item_as_here(std::uint64_t id, std::string label, std::string role) {
  if (g_observing) observe_last_item_as(*g_observing, id, std::move(label), std::move(role));
}

void observe_text_here(std::string text) {
  if (!g_observing) return;
  const std::uint64_t id = text_id_here(text);
  observe_last_item_as(*g_observing, id, std::move(text), "text");
}

std::uint64_t text_id_here(std::string_view text) {
  return text.empty() ? ImGui::GetID("") : ImGui::GetID(text.data(), text.data() + text.size());
}

void observe_splitter_here(std::string label, bool horizontal, const std::optional<ObservedValue>& value) {
  if (!g_observing) return;
  const ImGuiID id = last_item(*ImGui::GetCurrentContext()).data->ID;
  observe_last_item(*g_observing, std::move(label), "splitter");
  if (ObservedElement* e = find_observed(*g_observing, id)) {
    e->horizontal = horizontal;
    e->value = value;
    e->adjustable = true;
  }
}

void observe_labelled_by(ObservedControls& controls, std::uint64_t label) {
  if (ObservedElement* e = find_observed(controls, last_item(*ImGui::GetCurrentContext()).data->ID))
    e->labelled_by = label;
}

void observe_labelled_by_here(std::uint64_t label) {
  if (g_observing) observe_labelled_by(*g_observing, label);
}

void observe_spoken_name(ObservedControls& controls, std::string name) {
  if (ObservedElement* e = find_observed(controls, last_item(*ImGui::GetCurrentContext()).data->ID))
    e->spoken_name = std::move(name);
}

void observe_current_window(ObservedControls& controls, std::string label, std::string role) {
  const ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (!window) return;
  record(controls, window->ID, std::move(label), std::move(role), window->Rect(), true, std::nullopt, window);
}

void observe_current_window_here(std::string label, std::string role) {
  if (g_observing) observe_current_window(*g_observing, std::move(label), std::move(role));
}

std::uint64_t observe_area(ObservedControls& controls, std::string_view key, std::string label, std::string role,
                           float left, float top, float right, float bottom) {
  const ImGuiID id = ImHashStr(key.data(), key.size());
  record(controls, id, std::move(label), std::move(role), ImRect(left, top, right, bottom), true, std::nullopt,
         nullptr);
  return id;
}

}  // namespace quodra::ui
