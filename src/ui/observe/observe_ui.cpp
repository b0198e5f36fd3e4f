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

constexpr const char* kRegionRole = "region";
constexpr const char* kGroupRole = "group";
// Windows nest no deeper than this in the program; deeper ones hang at the top.
constexpr int kMaxRegionDepth = 32;

bool meets(const ImRect& r, const ImRect& clip) {
  return r.Min.x <= clip.Max.x && r.Max.x >= clip.Min.x && r.Min.y <= clip.Max.y && r.Max.y >= clip.Min.y;
}

std::uint64_t region_of(ObservedControls& controls, const ImGuiWindow* window, int depth = 0);

// The group open in `window` that holds what the window draws now, if any.
ObservedElement* open_group_in(ObservedControls& controls, const ImGuiWindow* window) {
  for (auto it = controls.open_groups.rbegin(); it != controls.open_groups.rend(); ++it)
    if (it->second == window) return &controls.regions[it->first];
  return nullptr;
}

// A group spans where it began and what is placed in it.
void widen(ObservedElement& group, const ImRect& r, bool visible) {
  const float right = std::max(group.left + group.width, r.Max.x);
  const float bottom = std::max(group.top + group.height, r.Max.y);
  group.left = std::min(group.left, r.Min.x), group.top = std::min(group.top, r.Min.y);
  group.width = right - group.left, group.height = bottom - group.top;
  group.visible = group.visible || visible;
}

// What holds a control drawn in `window` over `r`: the innermost group open in that
// window, which widens to hold it, else the window's region.
std::uint64_t holder_of(ObservedControls& controls, const ImGuiWindow* window, const ImRect& r, bool visible,
                        int depth = 0) {
  if (!window || window->IsFallbackWindow) return 0;
  if (ObservedElement* group = open_group_in(controls, window)) {
    widen(*group, r, visible);
    return group->id;
  }
  return region_of(controls, window, depth);
}

// The region of a toolkit window, made the first time the frame meets the window: a
// child window or a pop-up stands in the one that opened it.
std::uint64_t region_of(ObservedControls& controls, const ImGuiWindow* window, int depth) {
  if (controls.region_index.contains(window->ID)) return window->ID;
  if (controls.regions.size() >= kMaxObserved || depth >= kMaxRegionDepth) return 0;
  ObservedElement e;
  e.id = window->ID;
  e.role = kRegionRole;
  // Only a window of its own has a name a person could read; a child's is made up.
  if (!window->ParentWindow || !(window->Flags & ImGuiWindowFlags_ChildWindow))
    e.label = std::string(static_cast<const char*>(window->Name), ImGui::FindRenderedTextEnd(window->Name));
  const ImRect r = window->Rect();
  e.left = r.Min.x, e.top = r.Min.y, e.width = r.GetWidth(), e.height = r.GetHeight();
  e.visible = !window->SkipItems && !window->Hidden;
  e.parent = holder_of(controls, window->ParentWindow, r, e.visible, depth + 1);
  e.sequence = controls.next_sequence++;
  controls.region_index[e.id] = controls.regions.size();
  controls.regions.push_back(std::move(e));
  return window->ID;
}

// The live text of the toolkit's field being edited, with its caret and selection.
std::optional<ObservedText> edited_text(std::uint64_t id) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImGuiInputTextState& state = g.InputTextState;
  if (id == 0 || state.ID != id || g.ActiveId != id) return std::nullopt;
  ObservedText t;
  // The wide buffer is the one the toolkit keeps up to date while typing.
  const int length = std::max(state.CurLenW, 0);
  if (length > 0 && state.TextW.Size > 0) {
    t.text.resize(static_cast<std::size_t>(length) * 4 + 1);
    const int n = ImTextStrToUtf8(t.text.data(), static_cast<int>(t.text.size()), state.TextW.Data,
                                  state.TextW.Data + std::min(length, state.TextW.Size));
    t.text.resize(static_cast<std::size_t>(n));
  }
  const auto inside = [&](int at) { return std::clamp(at, 0, length); };
  t.caret = inside(state.Stb.cursor);
  // The caret stands at one end of the selection; the anchor is the other.
  const int from = inside(state.Stb.select_start), to = inside(state.Stb.select_end);
  t.anchor = from == to ? t.caret : t.caret == from ? to : from;
  return t;
}

// `window` is where the control is drawn, for its visibility; `in` the window that holds
// it, for the tree (a window's own record is held by the one that opened it).
void record(ObservedControls& controls, std::uint64_t id, std::string label, std::string role, const ImRect& r,
            bool enabled, std::optional<bool> selected, const ImGuiWindow* window, const ImGuiWindow* in) {
  bool visible = !window || (!window->SkipItems && !window->Hidden);
  if (window && visible) visible = meets(r, window->ClipRect);
  ObservedElement e;
  e.label = std::move(label);
  e.id = id;
  e.role = std::move(role);
  e.left = r.Min.x, e.top = r.Min.y, e.width = r.GetWidth(), e.height = r.GetHeight();
  // A control inside a disabled region takes no input, whatever its owner says of it.
  e.enabled = enabled && !(ImGui::GetCurrentContext()->CurrentItemFlags & ImGuiItemFlags_Disabled);
  e.visible = visible;
  e.selected = selected;
  e.text = edited_text(id);
  if (in && in->ID == id) in = in->ParentWindow;
  e.parent = holder_of(controls, in, r, visible);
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
  controls.regions.clear();
  controls.region_index.clear();
  controls.open_groups.clear();
  controls.next_sequence = 0;
}

void observe_control(ObservedControls& controls, ObservedElement e) {
  for (float v : {e.left, e.top, e.width, e.height})
    if (!std::isfinite(v)) return;
  if (!(e.width > 0) || !(e.height > 0)) return;
  if (e.label.size() > kMaxObservedLabel) e.label = first_code_points(e.label, kMaxObservedLabel);
  auto same = std::find_if(controls.observed.begin(), controls.observed.end(),
                           [&](const ObservedElement& o) { return o.id == e.id; });
  if (same != controls.observed.end()) {
    // A later record of a control keeps its place, and the text a widget gave it.
    e.sequence = same->sequence;
    if (!e.text) e.text = std::move(same->text);
    *same = std::move(e);
  } else if (controls.observed.size() < kMaxObserved) {
    e.sequence = controls.next_sequence++;
    controls.observed.push_back(std::move(e));
  }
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
  record(controls, item.data->ID, std::move(label), std::move(role), item.data->Rect, enabled, selected, item.window,
         item.window);
}

void observe_last_item_as(ObservedControls& controls, std::uint64_t id, std::string label, std::string role) {
  const LastItem item = last_item(*ImGui::GetCurrentContext());
  record(controls, id, std::move(label), std::move(role), item.data->Rect, true, std::nullopt, item.window,
         item.window);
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
  record(controls, window->ID, std::move(label), std::move(role), window->Rect(), true, std::nullopt, window, window);
}

void observe_current_window_here(std::string label, std::string role) {
  if (g_observing) observe_current_window(*g_observing, std::move(label), std::move(role));
}

std::uint64_t observe_area(ObservedControls& controls, std::string_view key, std::string label, std::string role,
                           float left, float top, float right, float bottom) {
  const ImGuiID id = ImHashStr(key.data(), key.size());
  // Drawn by hand, it is seen wherever it lies; it belongs to the window drawing it.
  record(controls, id, std::move(label), std::move(role), ImRect(left, top, right, bottom), true, std::nullopt,
         nullptr, ImGui::GetCurrentWindowRead());
  return id;
}

ObservedGroup::ObservedGroup(std::string_view key, std::string label) : controls_(g_observing) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (!controls_ || !window || controls_->regions.size() >= kMaxObserved) {
    controls_ = nullptr;
    return;
  }
  ObservedControls& c = *controls_;
  ObservedElement g;
  g.id = ImHashStr("observed-group", 0, ImGui::GetID(key.data(), key.data() + key.size()));
  if (c.region_index.contains(g.id)) {  // the same group drawn twice: its second drawing holds nothing apart
    controls_ = nullptr;
    return;
  }
  g.label = std::move(label);
  g.role = kGroupRole;
  g.left = window->DC.CursorPos.x, g.top = window->DC.CursorPos.y;
  g.visible = false;  // until something seen is placed in it
  const ObservedElement* outer = open_group_in(c, window);
  g.parent = outer ? outer->id : region_of(c, window);
  g.sequence = c.next_sequence++;
  depth_ = c.open_groups.size();
  c.region_index[g.id] = c.regions.size();
  c.open_groups.emplace_back(c.regions.size(), window);
  c.regions.push_back(std::move(g));
}

ObservedGroup::~ObservedGroup() {
  // The frame's record may have started over meanwhile (a frame built twice).
  if (!controls_ || g_observing != controls_ || controls_->open_groups.size() <= depth_) return;
  ObservedControls& c = *controls_;
  const auto [index, window] = c.open_groups[depth_];
  c.open_groups.resize(depth_);
  // A group in another widens it, now that its own extent is known.
  const ObservedElement& group = c.regions[index];
  ObservedElement* outer = open_group_in(c, static_cast<const ImGuiWindow*>(window));
  if (outer && outer->id == group.parent)
    widen(*outer, ImRect(group.left, group.top, group.left + group.width, group.top + group.height), group.visible);
}

void observe_field_text_here(std::string_view text) {
  if (!g_observing) return;
  if (ObservedElement* e = find_observed(*g_observing, last_item(*ImGui::GetCurrentContext()).data->ID); e && !e->text)
    e->text = ObservedText{std::string(text), -1, -1};
}

void observe_field_text(ObservedControls& controls, std::uint64_t id, ObservedText text) {
  if (ObservedElement* e = find_observed(controls, id)) e->text = std::move(text);
}

bool presses_like_button(std::string_view role) {
  return role == "button" || role == "colorbutton" || role == "swatch" || role == "tile";
}

}  // namespace quodra::ui
