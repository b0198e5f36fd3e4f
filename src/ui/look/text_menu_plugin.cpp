#include "ui/look/text_menu_plugin.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "ui/look/context_objects.h"

namespace quodra::ui {

namespace {

void on_new_frame(ImGuiContext* context, ImGuiContextHook* hook) {
  text_menu_input_hook(*static_cast<TextMenuPlugin*>(hook->UserData), *context);
}

void on_end_frame(ImGuiContext* context, ImGuiContextHook* hook) {
  text_menu_frame_hook(*static_cast<TextMenuPlugin*>(hook->UserData), *context);
}

// The plugin of the current context, its hooks installed there: they go with the context,
// as the plugin does.
std::shared_ptr<void> make_plugin() {
  auto plugin = std::make_shared<TextMenuPlugin>();
  const ImGuiID owner = ImHashStr(TextMenuPlugin::kDebugName.data(), TextMenuPlugin::kDebugName.size());
  for (auto [type, callback] : {std::pair{ImGuiContextHookType_NewFramePre, &on_new_frame},
                                std::pair{ImGuiContextHookType_EndFramePre, &on_end_frame}}) {
    ImGuiContextHook hook;
    hook.Type = type;
    hook.Owner = owner;
    hook.Callback = callback;
    hook.UserData = plugin.get();
    ImGui::AddContextHook(ImGui::GetCurrentContext(), &hook);
  }
  return plugin;
}

// Tooltips are drawn above every other layer; popups and plain windows in their order.
int order_of(const ImGuiWindow& w) { return (w.Flags & ImGuiWindowFlags_Tooltip) ? 1 : 0; }

}  // namespace

TextMenuPlugin& text_menu_plugin() {
  static constexpr char key = 0;
  return *static_cast<TextMenuPlugin*>(context_object(&key, &make_plugin));
}

bool text_menu_hit_test(const TextMenuPlugin& p, std::uint32_t window, float x, float y) {
  const TextMenuEntry* top = nullptr;
  for (auto it = p.layers.rbegin(); it != p.layers.rend(); ++it)
    if (it->window == window && dock::contains_point(it->rect, {x, y})) {
      top = &*it;
      break;
    }
  return std::ranges::any_of(p.fields, [&](const TextMenuEntry& f) {
    const bool on_top = !top || (f.layer == top->layer && f.order == top->order);
    return f.window == window && dock::contains_point(f.rect, {x, y}) && on_top;
  });
}

// The toolkit reads the buttons as held or not once a frame, and the window shell changes
// each of them at most once a frame: a press is a button held now that was not before.
// A press kept from the widgets stays kept until its button is let go, so that they see
// neither it nor its release.
void text_menu_input_hook(TextMenuPlugin& p, ImGuiContext& g) {
  std::lock_guard lock(p.lock);
  ImGuiIO& io = g.IO;
  const std::uint32_t window = kTextMenuWindow;
  if (p.copy_request == window) {
    p.copy_request = 0;
    p.last_copy_window = window;
    p.copy_event = true;
  }
  const bool valid = ImGui::IsMousePosValid(&io.MousePos);
  const float x = io.MousePos.x, y = io.MousePos.y;
  const bool down[2] = {io.MouseDown[0], io.MouseDown[1]};

  // A primary press on a field that moved past a click may have dragged a selection.
  if (p.tracking && valid && std::hypot(x - p.press_x, y - p.press_y) > io.MouseDragThreshold) p.copy_allowed = true;

  if (down[1] && !p.down_before[1]) {
    p.secondary_hit_field = valid && text_menu_hit_test(p, window, x, y);
    p.hidden[1] = p.secondary_hit_field;  // the field never sees it
  } else if (!down[1] && p.down_before[1]) {
    if (p.secondary_hit_field) {
      p.menu_window = window;
      p.anchor_x = x, p.anchor_y = y;
    }
    p.secondary_hit_field = false;
  }

  if (down[0] && !p.down_before[0]) {
    if (p.copy_item.window == window && dock::contains_point(p.copy_item.rect, {x, y})) {
      // Copy chosen: the press becomes the copy, and no widget sees it or its release.
      p.copy_item = {};
      p.menu_window = 0;
      p.swallow = true;
      p.hidden[0] = true;
      p.last_copy_window = window;
      p.copy_event = true;
    } else {
      const bool hit = valid && text_menu_hit_test(p, window, x, y);
      p.press_window = window;
      ++p.press_count;
      p.press_hit_field = hit;
      p.tracking = hit;
      p.press_x = x, p.press_y = y;
      p.copy_allowed = hit && io.KeyShift;  // a selection extended by Shift and a click
    }
  } else if (!down[0] && p.down_before[0]) {
    if (p.swallow) p.swallow = false;
    else p.tracking = false;
  }

  if (!valid || io.AppFocusLost) {
    p.secondary_hit_field = false;
    p.swallow = false;
    p.tracking = false;
  }
  for (int b = 0; b < 2; ++b) {
    p.down_before[b] = down[b];
    if (p.hidden[b] && !down[b]) p.hidden[b] = false;
    if (p.hidden[b]) io.MouseDown[b] = false;
  }
}

void text_menu_frame_hook(TextMenuPlugin& p, ImGuiContext& g) {
  std::lock_guard lock(p.lock);
  const std::uint32_t window = kTextMenuWindow;
  p.layers.clear();
  for (const ImGuiWindow* w : g.Windows)
    if (w->Active && !w->Hidden && w->RootWindow == w)
      p.layers.push_back({{w->Pos.x, w->Pos.y, w->Pos.x + w->Size.x, w->Pos.y + w->Size.y}, window, w->ID, order_of(*w)});
  std::ranges::stable_partition(p.layers, [](const TextMenuEntry& l) { return l.order == 0; });
  p.fields.clear();
  for (const TextMenuEntry& f : p.registered)
    if (std::ranges::any_of(p.layers, [&](const TextMenuEntry& l) { return l.layer == f.layer && l.order == f.order; }))
      p.fields.push_back(f);
  p.registered.clear();
  if (p.press_window == window && p.press_hit_field && !p.selection.empty()) p.copy_allowed = true;
  if (p.last_copy_window == window) {
    p.last_copy_window = 0;
    if (p.copy_event) p.follow_up = window;
  }
  p.copy_event = false;
  // A menu whose window offered it no more this frame (the panel closed) closes.
  const bool seen = std::ranges::find(p.windows_seen, window) != p.windows_seen.end();
  if (p.menu_window == window && !seen) {
    p.menu_window = 0;
    p.copy_item = {};
  }
  std::erase(p.windows_seen, window);
}

}  // namespace quodra::ui
