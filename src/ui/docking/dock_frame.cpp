#include "ui/docking/dock_frame.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "dock/column_geometry.h"
#include "dock/column_heights.h"
#include "dock/dock_check.h"
#include "dock/dock_helpers.h"
#include "dock/dock_layout.h"
#include "dock/dock_transaction.h"
#include "dock/handle_geometry.h"
#include "dock/group_menu.h"
#include "dock/native_placement.h"
#include "dock/split_intersections.h"
#include "dock/tab_fit.h"
#include "ui/docking/dock_columns.h"
#include "ui/docking/dock_edge_search.h"
#include "ui/docking/dock_widgets.h"
#include "ui/docking/floating_window.h"
#include "ui/docking/native_dock_window.h"
#include "ui/look/elide_text.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/menus/popup_lists.h"
#include "ui/shell/text_focus.h"

namespace quodra::ui {

namespace {

// Whether `p` is in a column shown as icons, where revealing it opens its flyout.
bool in_iconic_column(const dock::DockNode& n, Panel p) {
  if (const auto* s = n.split()) return in_iconic_column(*s->first, p) || in_iconic_column(*s->second, p);
  if (const auto* d = n.dock())
    for (const dock::DockColumn& c : d->columns)
      if (c.iconic)
        for (const dock::DockGroup& g : c.groups)
          if (std::find(g.panels.begin(), g.panels.end(), p) != g.panels.end()) return true;
  return false;
}

using dock::DockChange;
using dock::DockNode;
using dock::NodePath;
using dock::Panel;

constexpr const char* kWindowName = "##qz_dock";
constexpr float kTabPadding = 24.0f;  // a tab's caption stands half of it from either edge
constexpr float kDividerReach = 3.0f;  // how far beyond a divider it takes the pointer
constexpr float kStackButtonWidth = 18.0f;
constexpr std::uint8_t kBadInput = 5;
constexpr float kDragBorder = 4.0f;  // the strip along the top of a tab bar that drags its group

void cancel_interaction(DockFrameState& state);

constexpr const char* kFloatingPrefix = "##qz_float";

// Whether the item the pointer holds is one of the dock's (a tab, a divider, a bar).
bool dock_holds_pointer() {
  const ImGuiWindow* w = GImGui->ActiveId ? GImGui->ActiveIdWindow : nullptr;
  if (!w) return false;
  const std::string_view name = w->Name;
  return name == kWindowName || name.starts_with(kFloatingPrefix);
}

// The dock's colours are premultiplied; the toolkit blends straight colours.

std::string path_key(const char* what, std::uint64_t tree, const NodePath& path) {
  std::string k = std::string(what) + std::to_string(tree) + ":";
  for (std::uint8_t b : path) k += static_cast<char>('0' + b);
  return k;
}

// Where a tree being drawn lives: the main tree, or a floating window's.
struct TreeRef {
  const DockNode* root = nullptr;
  dock::ScreenRect rect;
  std::optional<std::size_t> window;  // index into the model's floating windows
};

struct Frame {
  DockFrameOutput& out;
  DockFrameState& state;
  const DockFrameOptions& options;
  const dock::DockModel& model;
  const dock::DockStyle& style;
  const PanelCallbacks& panels;
  dock::LayoutContext ctx;
  ImDrawList* draw = nullptr;
  std::vector<dock::DropRegion> regions;
  bool interactive = true;
  dock::ScreenPoint pointer{};
  bool held = false;    // the primary button, in whichever window holds the pointer
  bool escape = false;  // Escape pressed there
  bool focus_lost = false;  // the main window lost the keyboard focus this frame
  bool command = false;  // the command modifier held there: the drag offers no target
  dock::ScreenPoint offset{};  // from the toolkit context drawn into to the main window
  dock::ScreenRect bounds;  // floating groups are kept inside
  std::optional<FlyoutRequest> flyout;  // the open flyout's group, found by the column pass
  std::vector<dock::SplitHandle> split_handles;  // the dividers laid out so far, in drawing order
  std::vector<NativeCover> covers;  // the windows of floating groups, front first
  bool floating_tree = false;  // a floating window's tree is being shown
  bool lone_window_group = false;  // the tab group shown is the whole of its floating window
  std::optional<Panel> focused_tab;  // the tab holding the keyboard focus, under its toolkit id
  ImGuiID focused_tab_id = 0;
  // The window moved by its bar, where it is drawn this frame: its first panel and place.
  std::optional<std::pair<Panel, dock::DockRect>> moved_window;
  // Where each floating window's tree is laid out this frame, in main-window coordinates.
  std::map<std::uint64_t, dock::ScreenRect> window_bodies;
  dock::WindowBodies bodies() const {
    return [this](const dock::DockWindow& w) -> std::optional<dock::ScreenRect> {
      const auto it = window_bodies.find(w.id);
      if (it == window_bodies.end()) return std::nullopt;
      return it->second;
    };
  }

  dock::DockColor accent() const { return style.further[0]; }
  // What each panel's content measured when its body was last shown.
  std::function<std::optional<dock::MeasuredSize>(Panel)> measured() const {
    return [this](Panel p) { return state.measured(p); };
  }
  // The bars above a floated panel: the floating strip and a tab bar.
  float float_bar() const { return style.metrics[0] + style.tab_bar_height; }
  // A divider between two parts: lit in the accent while the pointer is over it or
  // holds it, or the keyboard has it; moves one step a press of an arrow key.
  ResizeHandleSpec divider_handle(const dock::ScreenRect& r, std::string_view id, bool vertical,
                                  const dock::HandleRange& range) const {
    ResizeHandleSpec h;
    h.rect = r;
    h.id = id;
    h.label = style.labels.resize_panels;
    h.range = range;
    h.hover = h.active = h.focus = accent();
    h.grab_margin = kDividerReach;
    h.vertical = vertical;
    return h;
  }
  std::string text(Panel p) const {
    return panels.tab_text ? panels.tab_text(p) : std::string(dock::panel_word(p));
  }
  dock::PanelFlags flags(Panel p) const { return panels.host->panel_flags(p); }

  // A rectangle taking the pointer under a toolkit id; none while input is blocked.
  bool button(const std::string& id, const dock::ScreenRect& r, bool* active = nullptr) {
    if (!interactive || !dock::usable_rect(r)) return false;
    ImGui::SetCursorScreenPos(v2(r.min_x, r.min_y));
    const bool clicked = ImGui::InvisibleButton(id.c_str(), v2(r.width(), r.height()));
    if (active) *active = ImGui::IsItemActive();
    return clicked;
  }

  void queue(DockChange c) { out.changes.push_back(std::move(c)); }
  dock::ScreenRect shifted(const dock::ScreenRect& r) const {
    return {r.min_x + offset.x, r.min_y + offset.y, r.max_x + offset.x, r.max_y + offset.y};
  }

  void show_node(const TreeRef& tree, const DockNode& node, const dock::ScreenRect& rect, NodePath& path);
  void show_split(const TreeRef& tree, const DockNode& node, const dock::ScreenRect& rect, NodePath& path);
  void show_intersections(const TreeRef& tree, dock::SplitAxis axis, const dock::ScreenRect& divider, const dock::ScreenRect& rect,
                          const NodePath& path, std::size_t from);
  void queue_split_resize(const TreeRef& tree, const NodePath& path, float delta);
  void show_tab_group(const std::string& key, const std::vector<Panel>& tabs, std::size_t active, bool minimized,
                      bool in_column, const dock::ScreenRect& rect);
  void dock_tab_context_menu(const std::string& id, Panel p, const std::vector<Panel>& group, bool minimized,
                             bool in_column, const dock::ScreenRect& tab, const dock::ScreenRect& rect);
  bool paint_tab_header(const std::string& id, Panel p, const dock::ScreenRect& r, bool lit, const std::string& caption,
                        dock::DockColor caption_colour, bool* held);
  void group_menu(Panel p, const std::vector<Panel>& group, bool minimized, bool in_column, const dock::ScreenRect& rect);
  void show_stack(const dock::node::Stack& stack, const dock::ScreenRect& rect);
  void show_columns(const dock::node::Dock& d, const dock::ScreenRect& rect);
  ColumnPass column_pass();
  void show_body(Panel p, const dock::ScreenRect& body);
  void show_floating(std::size_t index, const dock::DockWindow& w);
  void run_tab_drag();
  void run_window_drags(const std::optional<NativeWindowRelease>& release);
  std::vector<dock::DropRegion> regions_at(std::optional<std::uint64_t> skip = std::nullopt) const {
    return covers.empty() ? regions : regions_under(regions, covers, pointer, skip);
  }
  bool over_blocked() const {
    return std::any_of(options.blocked_rects.begin(), options.blocked_rects.end(),
                       [&](const dock::ScreenRect& r) { return dock::contains_point(r, pointer); });
  }
  std::optional<NewDockDrop> new_dock_here(const TabDrag& drag) const;
};

// How far down a window's content reaches on the screen, unscrolled, with a child window
// counted for what it holds (never more than its own height) rather than for the room it
// was given: a panel whose list region fills its body but holds three rows measures three
// rows. Items of the window itself that reach lower count as they are.
float content_bottom(const ImGuiWindow& w, int depth) {
  float bottom = w.DC.CursorMaxPos.y + w.Scroll.y;
  if (depth >= 8) return bottom;
  float children = -FLT_MAX;
  bool lowest_is_child = false;
  for (const ImGuiWindow* c : w.DC.ChildWindows) {
    const float frame_bottom = c->Pos.y + c->Size.y;
    if (frame_bottom < bottom - 1) continue;
    lowest_is_child = true;
    children = std::max(children, std::min(frame_bottom, content_bottom(*c, depth + 1)));
  }
  return lowest_is_child ? children : bottom;
}

void Frame::show_body(Panel p, const dock::ScreenRect& body) {
  if (!dock::usable_rect(body)) return;
  draw->AddRectFilled(v2(body.min_x, body.min_y), v2(body.max_x, body.max_y), dock_color(style.further[1]));
  out.bodies.push_back({p, body, true});
  if (!panels.show_content) return;
  if (panels.own_window && panels.own_window(p)) return panels.show_content(p, body);
  // The panel draws in a region of its own over its body, so that what its content takes
  // of the body is known: a panel with little to show floats, or opens as a flyout, no
  // taller than it needs.
  ImGui::SetCursorScreenPos(v2(body.min_x, body.min_y));
  constexpr ImGuiWindowFlags region_flags = ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar |
                                            ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NavFlattened;
  const std::string id = "body" + std::to_string(static_cast<int>(p));
  if (ImGui::BeginChild(id.c_str(), v2(body.width(), body.height()), false, region_flags)) {
    panels.show_content(p, body);
    const ImGuiWindow& region = *ImGui::GetCurrentWindow();
    state.float_space[p] =
        dock::measure_panel_body(state.measured(p), content_bottom(region, 0) - body.min_y, body.height());
  }
  ImGui::EndChild();
}



// The tab's context menu: the tab's own entries (float, move to another group, close),
// then a separator and its group's. An entry that the panels or the lock do not allow is
// left out rather than greyed.
void Frame::dock_tab_context_menu(const std::string& id, Panel p, const std::vector<Panel>& group, bool minimized,
                                  bool in_column, const dock::ScreenRect& tab, const dock::ScreenRect& rect) {
  if (!ImGui::BeginPopup(id.c_str())) return;
  const auto policy = dock::CapabilityPolicy::from_host(*panels.host, options.locked);
  const auto caps = [&](Panel q) { return dock::effective_capabilities(policy, q); };
  const dock::DockLabels& l = style.labels;
  if (caps(p).movable && caps(p).floatable && gui::MenuItem(l.float_panel.c_str())) {
    // The tab's own window opens just below and right of the tab, at the panel's floating
    // size for the group's present size, kept on screen.
    const dock::ScreenRect at{tab.min_x, tab.min_y, tab.min_x + rect.width(), tab.min_y + rect.height()};
    queue(dock::change::Float{p, dock::float_group_rect(*panels.host, {p}, at, !floating_tree, style.tab_bar_height,
                                                         bounds, measured(), float_bar())});
  }
  // Into the group of any panel outside this one's: the tab joins it at its end.
  const std::vector<Panel> targets =
      caps(p).movable ? dock::join_candidates(model, p, policy) : std::vector<Panel>{};
  if (!targets.empty() && gui::BeginMenu(l.move_panel_to_group.c_str())) {
    for (Panel c : targets)
      if (gui::MenuItem(text(c).c_str())) queue(dock::change::Move{p, c, dock::placement::Tab{}});
    ImGui::EndMenu();
  }
  if (caps(p).closable && gui::MenuItem(l.close_panel.c_str())) queue(dock::change::Close{p});

  // A stack entry's header is a tab of no group: its menu has the panel's entries only.
  if (!group.empty()) {
    ImGui::Separator();
    group_menu(p, group, minimized, in_column, rect);
  }
  ImGui::EndPopup();
}

// The group's own entries, on a tab's menu after its entries and on the group's drag
// handle with its active panel as `p`.
void Frame::group_menu(Panel p, const std::vector<Panel>& group, bool minimized, bool in_column,
                       const dock::ScreenRect& rect) {
  const bool lone = lone_window_group;
  const auto policy = dock::CapabilityPolicy::from_host(*panels.host, options.locked);
  const auto caps = [&](Panel q) { return dock::effective_capabilities(policy, q); };
  const dock::DockLabels& l = style.labels;
  const bool close_ok = !options.locked && std::all_of(group.begin(), group.end(), [&](Panel q) { return caps(q).closable; });
  const bool move_ok = !options.locked && std::all_of(group.begin(), group.end(), [&](Panel q) { return caps(q).movable; });
  const bool float_ok = move_ok && std::all_of(group.begin(), group.end(), [&](Panel q) { return caps(q).floatable; });
  if (close_ok && gui::MenuItem(l.close_tab_group.c_str())) queue(dock::change::CloseGroup{p});
  if ((in_column || lone) && gui::MenuItem(minimized ? l.expand.c_str() : l.minimize.c_str()))
    queue(dock::change::SetMinimized{p, !minimized});
  if (in_column && gui::MenuItem(l.collapse_to_icons.c_str())) queue(dock::change::SetIconic{p, true});
  // A window holding only this group floats already.
  if (float_ok && !lone && gui::MenuItem(l.float_tab_group.c_str())) {
    // The group floats at the size it has, no taller than 320 points when it leaves a
    // column, 24 points right of and below where it stood, kept inside the frame.
    const float height = in_column ? dock::column_group_float_height(rect.height(), measured()(p), float_bar())
                                   : rect.height();
    constexpr float kOffset = 24.0f;
    const dock::ScreenRect r = dock::fit_rect_in_bounds(
        {rect.min_x + kOffset, rect.min_y + kOffset, rect.min_x + kOffset + rect.width(), rect.min_y + kOffset + height},
        bounds);
    queue(dock::change::MoveGroup{p, dock::target::Float{dock::DockRect{r.min_x, r.min_y, r.width(), r.height()}}});
  }
  const std::vector<Panel> others = dock::move_group_targets(model, p, group, policy);
  if (!others.empty() && gui::BeginMenu(l.move_group_to.c_str())) {
    scroll_list_360([&] {
      for (Panel c : others)
        if (gui::MenuItem(text(c).c_str())) {
          queue(dock::move_group_change(p, c));
          // An entry inside the scroll area does not close the menus around it by itself.
          ImGui::CloseCurrentPopup();
        }
    });
    ImGui::EndMenu();
  }
}

// One tab's header: its background, lit while the tab is selected or hovered; its caption
// half the padding in and centred on the height; the button over it; and, while the
// keyboard moves the focus onto it, its ring. True when the button was clicked.
bool Frame::paint_tab_header(const std::string& id, Panel p, const dock::ScreenRect& r, bool lit,
                             const std::string& caption, dock::DockColor caption_colour, bool* held) {
  draw->AddRectFilled(v2(r.min_x, r.min_y), v2(r.max_x, r.max_y), dock_color(lit ? style.further[1] : style.further[2]));
  draw->PushClipRect(v2(r.min_x, r.min_y), v2(r.max_x, r.max_y), true);
  draw->AddText(v2(r.min_x + kTabPadding / 2, r.min_y + (r.height() - ImGui::GetFontSize()) / 2),
                dock_color(caption_colour), caption.c_str());
  draw->PopClipRect();
  const bool clicked = button(id, r, held);
  if (interactive && dock::usable_rect(r) && ImGui::IsItemFocused()) {
    focused_tab = p;
    focused_tab_id = ImGui::GetItemID();
    // The ring shows only while the keyboard moves the focus, not after a click.
    const std::optional<dock::DockStroke> own = panels.focus_outline ? panels.focus_outline(p) : std::nullopt;
    const std::optional<dock::TabFocusRing> ring = dock::tab_focus_ring(r, own, style.focus_outline);
    if (!GImGui->NavDisableHighlight && ring)
      draw->AddRect(v2(ring->rect.min_x, ring->rect.min_y), v2(ring->rect.max_x, ring->rect.max_y),
                    dock_color(ring->stroke.color), 0, 0, ring->stroke.width);
  }
  return clicked;
}

void Frame::show_tab_group(const std::string& key, const std::vector<Panel>& tabs, std::size_t active, bool minimized,
                           bool in_column, const dock::ScreenRect& rect) {
  if (tabs.empty() || !dock::usable_rect(rect)) return;
  active = std::min(active, tabs.size() - 1);
  if (!dock::tab_bar_shown(*panels.host, tabs)) {
    // The canvas alone: its body takes the whole place, and panels still dock beside it.
    dock::DropRegion region;
    region.rect = shifted(rect);
    region.panel = tabs[active];
    region.allows_centre = flags(tabs[active])[4];
    region.allows_split = flags(tabs[active])[5];
    regions.push_back(std::move(region));
    if (!minimized) show_body(tabs[active], rect);
    return;
  }
  const float bar_h = std::min(style.tab_bar_height, rect.height());
  const dock::ScreenRect bar{rect.min_x, rect.min_y, rect.max_x, rect.min_y + bar_h};
  draw->AddRectFilled(v2(bar.min_x, bar.min_y), v2(bar.max_x, bar.max_y), dock_color(style.further[2]));

  std::vector<float> widths;
  for (Panel p : tabs) widths.push_back(ImGui::CalcTextSize(text(p).c_str()).x + kTabPadding);
  // Part of the bar stays free of tabs so that the group can always be dragged and its
  // menu opened by the empty bar, however many tabs it holds.
  const float reserve = std::min(std::max(bar.width(), 0.0f), std::max(style.tab_header_reserve, 0.0f));
  const float tab_room = std::max(bar.width() - reserve, 0.0f);
  const dock::TabStripFit fit = dock::fit_tab_strip(widths, active, tab_room, 0, style.min_tab_width);
  // A group of a column, or the whole of its floating window, can be shown as its bar only.
  const bool minimisable = in_column || lone_window_group;
  // What cannot move (every panel while the layout is locked) starts no drag: no ghost
  // follows the pointer and no landing place is shown for a drop that would be refused.
  const auto policy = dock::CapabilityPolicy::from_host(*panels.host, options.locked);
  const auto can_move = [&](Panel q) { return dock::effective_capabilities(policy, q).movable; };
  const bool group_movable = std::all_of(tabs.begin(), tabs.end(), can_move);
  const ImGuiID expanded_id = ImGui::GetID((key + "-expanded-by-click").c_str());
  // A double click counts only on a control whose first click was a click, not the end of
  // a drag that came back: records the click and tells whether the press completes one.
  const auto double_clicked = [&](const std::string& id, bool clicked) {
    ImGuiStorage* memory = ImGui::GetStateStorage();
    const ImGuiID at = ImGui::GetID((id + "-clicked").c_str());
    const double now = ImGui::GetTime();
    const bool twice = interactive && ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) &&
                       now - memory->GetFloat(at, -1e9f) <= ImGui::GetIO().MouseDoubleClickTime;
    if (clicked) memory->SetFloat(at, static_cast<float>(now));
    return twice;
  };

  dock::DropRegion region;
  region.rect = rect;
  region.tab_bar = bar;
  region.panel = tabs[active];
  region.allows_centre = flags(tabs[active])[4];
  region.allows_split = flags(tabs[active])[5];
  std::vector<dock::ScreenRect> tab_rects(tabs.size());
  float x = bar.min_x;
  for (const dock::FittedTab& t : fit.visible) {
    tab_rects[t.index] = dock::ScreenRect{x, bar.min_y, x + t.width, bar.max_y};
    x += t.width;
  }
  const auto drag_group = [&] {
    if (!group_movable || state.drag || !ImGui::IsMouseDragging(ImGuiMouseButton_Left, kDockDragThreshold)) return;
    const ImVec2 press = ImGui::GetIO().MouseClickedPos[0];
    state.drag = TabDrag{tabs[active], {press.x + offset.x, press.y + offset.y},
                         {std::max(rect.width(), 200.0f), std::max(rect.height(), 150.0f)},
                         true, false, shifted(rect), tabs};
  };
  // The top strip of the tabs drags the whole group, even over a tab; a click there still
  // picks the tab beneath. Laid before the tabs, it takes the pointer from them.
  const dock::ScreenRect border{bar.min_x, bar.min_y, x, std::min(bar.min_y + kDragBorder, bar.max_y)};
  bool border_held = false;
  std::optional<std::size_t> border_pick;
  if (button(key + "-drag-border", border, &border_held)) {
    const float at = ImGui::GetIO().MousePos.x;
    for (std::size_t i = 0; i < tab_rects.size(); ++i)
      if (dock::usable_rect(tab_rects[i]) && at >= tab_rects[i].min_x && at < tab_rects[i].max_x) border_pick = i;
  }
  if (border_held) drag_group();
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    const Panel p = tabs[i];
    const dock::ScreenRect& r = tab_rects[i];
    region.tabs.emplace_back(p, r);
    if (!dock::usable_rect(r)) continue;
    const bool is_active = i == active;
    const bool dragged = state.drag && state.drag->panel == p;
    const bool hovered = interactive && ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
                         ImGui::IsMouseHoveringRect(v2(r.min_x, r.min_y), v2(r.max_x, r.max_y));
    const std::string label = text(p);
    // A title wider than its tab is cut with an ellipsis; the whole of it shows as a tooltip.
    const ElidedText shown = elide_single_line(label, ImGui::GetFontSize(), r.width() - kTabPadding);
    if (shown.cut && hovered && !state.drag) ImGui::SetTooltip("%s", label.c_str());
    out.tabs.push_back({p, shifted(r), is_active && !minimized});
    bool held = false;
    const std::string id = "tab" + std::to_string(static_cast<int>(p));
    // The active tab's title in the highlight colour, the others' in the normal one.
    const bool clicked = paint_tab_header(id, p, r, is_active || dragged || hovered, shown.text,
                                          is_active ? style.further[3] : style.further[4], &held) ||
                         border_pick == i;
    if (interactive && ImGui::IsItemClicked(ImGuiMouseButton_Right)) ImGui::OpenPopup((id + "-menu").c_str());
    dock_tab_context_menu(id + "-menu", p, tabs, minimized, in_column, r, rect);
    if (clicked && (!is_active || minimized)) {
      // A tab of a minimised group expands the group as it is shown.
      if (minimized) {
        queue(dock::change::SetMinimized{p, false});
        ImGui::GetStateStorage()->SetFloat(expanded_id, static_cast<float>(ImGui::GetTime()));
      }
      queue(dock::change::Activate{p});
    }
    // A double click on a tab minimises its group or expands it again, unless its first
    // click has just expanded it.
    if (double_clicked(id, clicked) && minimisable) {
      const float expanded_at = ImGui::GetStateStorage()->GetFloat(expanded_id, -1.0f);
      const bool just_expanded =
          expanded_at >= 0 && ImGui::GetTime() - expanded_at <= ImGui::GetIO().MouseDoubleClickTime;
      if (!just_expanded) queue(dock::change::SetMinimized{p, !minimized});
    }
    if (held && can_move(p) && !state.drag && ImGui::IsMouseDragging(ImGuiMouseButton_Left, kDockDragThreshold)) {
      const ImVec2 press = ImGui::GetIO().MouseClickedPos[0];
      const dock::ScreenRect body{rect.min_x, bar.max_y, rect.max_x, rect.max_y};
      const dock::ScreenPoint floats = dock::panel_float_size(*panels.host, p, {body.width(), body.height()},
                                                              !floating_tree, style.tab_bar_height, measured()(p),
                                                              float_bar());
      state.drag = TabDrag{p, {press.x + offset.x, press.y + offset.y}, floats};
      // The pointer keeps its place in the group, not in the tab: let go, the floated
      // panel stands where the group did under the pointer.
      state.drag->grab = {std::clamp(press.x - rect.min_x, 0.0f, std::max(rect.width(), 0.0f)),
                          std::clamp(press.y - rect.min_y, 0.0f, std::max(rect.height(), 0.0f))};
    }
  }
  // The empty part of the bar drags the whole group.
  // The overflow button follows the last tab shown, and the bar beyond it is the handle.
  const bool overflow = fit.overflow_width > 0 && !fit.hidden.empty();
  const float tabs_end = overflow ? x + fit.overflow_width : x;
  const dock::ScreenRect grip{std::min(tabs_end, bar.max_x), bar.min_y, bar.max_x, bar.max_y};
  bool grip_held = false;
  const bool grip_clicked = button(key + "-drag", grip, &grip_held);
  // The handle shows that it moves the group: the grab cursor over a group that can move,
  // and a faint outline while the pointer or the keyboard is on it.
  if (interactive && dock::usable_rect(grip) && grip.width() > 2 && grip.height() > 2 &&
      (ImGui::IsItemHovered() || (ImGui::IsItemFocused() && !GImGui->NavDisableHighlight))) {
    if (group_movable && ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    draw->AddRect(v2(grip.min_x + 1, grip.min_y + 1), v2(grip.max_x - 1, grip.max_y - 1),
                  dock_color(dock::scale_color(accent(), 0.5f)), 0, 0, 1.0f);
  }
  if (dock::usable_rect(grip) && double_clicked(key + "-drag", grip_clicked) && minimisable)
    queue(dock::change::SetMinimized{tabs[active], !minimized});
  const std::string group_menu_id = key + "-group-menu";
  if (interactive && dock::usable_rect(grip) && ImGui::IsItemClicked(ImGuiMouseButton_Right))
    ImGui::OpenPopup(group_menu_id.c_str());
  if (ImGui::BeginPopup(group_menu_id.c_str())) {
    group_menu(tabs[active], tabs, minimized, in_column, rect);
    ImGui::EndPopup();
  }
  if (grip_held) drag_group();
  if (overflow) {
    const dock::ScreenRect r{x, bar.min_y, tabs_end, bar.max_y};
    constexpr const char* kMore = "\xe2\x80\xa6";  // an ellipsis, centred on the button
    const ImVec2 more = ImGui::CalcTextSize(kMore);
    draw->AddText(v2(r.min_x + (r.width() - more.x) / 2, r.min_y + (r.height() - more.y) / 2),
                  dock_color(style.further[3]), kMore);
    const std::string menu = key + "-overflow";
    if (button(key + "-more", r)) ImGui::OpenPopup(menu.c_str());
    if (ImGui::BeginPopup(menu.c_str())) {
      scroll_list_360([&] {
        for (std::uint64_t i : fit.hidden)
          if (i < tabs.size() && gui::MenuItem(text(tabs[i]).c_str())) {
            queue(dock::change::Activate{tabs[i]});
            out.changed_panel = tabs[i];
            ImGui::CloseCurrentPopup();
          }
      });
      ImGui::EndPopup();
    }
  }
  region.rect = shifted(region.rect);
  if (region.tab_bar) region.tab_bar = shifted(*region.tab_bar);
  for (auto& [tab, tab_rect] : region.tabs) tab_rect = shifted(tab_rect);
  regions.push_back(std::move(region));
  if (!minimized) show_body(tabs[active], {rect.min_x, bar.max_y, rect.max_x, rect.max_y});
}

// The entries of a stack from the top, each under its header; the open ones share what
// the headers leave by their stored heights, which are weights, and the dividers between
// them move that share.
void Frame::show_stack(const dock::node::Stack& stack, const dock::ScreenRect& rect) {
  const std::size_t n = stack.entries.size();
  if (n == 0) return;
  const float head_h = std::min(style.tab_bar_height, rect.height() / static_cast<float>(n));
  const float room = std::max(rect.height() - std::min(static_cast<float>(n) * style.tab_bar_height, rect.height()), 0.0f);
  const auto weight = [&](const dock::StackEntry& e) { return std::max(e.height.value_or(style.min_panel_extent), 1.0f); };
  double total = 0;
  for (const dock::StackEntry& e : stack.entries)
    if (e.open) total += weight(e);
  const float scale = total > 0 ? static_cast<float>(room / total) : 0.0f;  // points per unit of weight
  std::vector<std::pair<std::size_t, dock::ScreenRect>> bands;  // below each open entry
  float y = rect.min_y;
  for (std::size_t i = 0; i < n; ++i) {
    const dock::StackEntry& e = stack.entries[i];
    const float body_h = e.open && total > 0 ? static_cast<float>(weight(e) * room / total) : 0.0f;
    const float bottom = std::min(y + head_h + body_h, rect.max_y);
    const dock::ScreenRect head{rect.min_x, y, rect.max_x, std::min(y + head_h, bottom)};
    const dock::ScreenRect entry{rect.min_x, y, rect.max_x, bottom};
    y = bottom;
    if (!dock::usable_rect(head)) continue;
    draw->AddRectFilled(v2(head.min_x, head.min_y), v2(head.max_x, head.max_y),
                        dock_color(e.open ? style.further[1] : style.further[2]));
    // The button at the header's end opens or closes the entry.
    const float bw = std::min(kStackButtonWidth, head.width());
    const dock::ScreenRect collapse{head.max_x - bw, head.min_y, head.max_x, head.max_y};
    draw->PushClipRect(v2(head.min_x, head.min_y), v2(collapse.min_x, head.max_y), true);
    draw->AddText(v2(head.min_x + 6, head.min_y + (head.height() - ImGui::GetFontSize()) / 2), dock_color(style.further[3]),
                  text(e.panel).c_str());
    draw->PopClipRect();
    const bool minus_sign = ImGui::GetFont()->FindGlyphNoFallback(0x2212) != nullptr;
    const char* glyph = !e.open ? "+" : minus_sign ? "\xe2\x88\x92" : "-";
    const ImVec2 gs = ImGui::CalcTextSize(glyph);
    draw->AddText(v2((collapse.min_x + collapse.max_x - gs.x) / 2, (collapse.min_y + collapse.max_y - gs.y) / 2),
                  dock_color(style.further[3]), glyph);
    out.tabs.push_back({e.panel, head, e.open});
    // The header is the entry's tab: a click activates the panel, which opens a closed
    // entry; only the button at its end closes an open one.
    if (button("stack-collapse" + std::to_string(static_cast<int>(e.panel)), collapse))
      queue(dock::change::SetStackOpen{e.panel, !e.open});
    bool held = false;
    const dock::ScreenRect title{head.min_x, head.min_y, collapse.min_x, head.max_y};
    const std::string id = "stack" + std::to_string(static_cast<int>(e.panel));
    if (button(id, title, &held)) {
      queue(dock::change::Activate{e.panel});
      out.changed_panel = e.panel;
    }
    if (interactive && dock::usable_rect(title) && ImGui::IsItemClicked(ImGuiMouseButton_Right))
      ImGui::OpenPopup((id + "-menu").c_str());
    dock_tab_context_menu(id + "-menu", e.panel, {}, false, false, head, entry);
    if (held && dock::effective_capabilities(dock::CapabilityPolicy::from_host(*panels.host, options.locked), e.panel).movable &&
        !state.drag && ImGui::IsMouseDragging(ImGuiMouseButton_Left, kDockDragThreshold)) {
      const ImVec2 press = ImGui::GetIO().MouseClickedPos[0];
      state.drag = TabDrag{e.panel, {press.x, press.y}, {std::max(rect.width(), 200.0f), 240.0f}};
    }
    dock::DropRegion region;
    region.rect = entry;
    region.panel = e.panel;
    region.allows_centre = flags(e.panel)[4];
    region.allows_split = flags(e.panel)[5];
    regions.push_back(std::move(region));
    if (e.open) {
      show_body(e.panel, {rect.min_x, head.max_y, rect.max_x, bottom});
      if (room > 0)
        bands.emplace_back(i, dock::ScreenRect{rect.min_x, std::max(bottom - 1, rect.min_y), rect.max_x,
                                               std::min(bottom + 1, rect.max_y)});
    }
  }
  if (!interactive || scale <= 0 || bands.size() < 2) return;
  std::vector<dock::DividerEntry> sizes;
  for (const auto& [i, band] : bands) {
    const dock::SizeLimits limits = panels.host->panel_size_limits(stack.entries[i].panel);
    const float least = std::max(style.min_panel_extent, limits.min_height);
    sizes.push_back({weight(stack.entries[i]) * scale, least, std::max(limits.max_height, least)});
  }
  for (std::size_t k = 0; k + 1 < bands.size(); ++k) {
    const dock::StackEntry& e = stack.entries[bands[k].first];
    const std::string id = "stack-resize" + std::to_string(static_cast<int>(e.panel));
    const ResizeHandleSpec handle = divider_handle(bands[k].second, id, true, dock::group_divider_range(sizes, k));
    const float delta = resize_handle(draw, handle, interactive).change;
    if (delta == 0 || state.drag) continue;
    const std::vector<float> next = dock::spread_divider_drag(sizes, k, delta);
    for (std::size_t m = 0; m < sizes.size(); ++m)
      if (next[m] != sizes[m].height)
        queue(dock::change::ResizeStack{stack.entries[bands[m].first].panel,
                                        std::clamp(next[m] / scale, 1.0f, dock::MAX_EXTENT)});
  }
}

ColumnPass Frame::column_pass() {
  ColumnPass pass{draw, style, panels, state, out, regions, options.locked, interactive, bounds};
  // Groups draw into the window they are shown in: the dock's, or the flyout's.
  pass.show_group = [this](const std::string& key, const std::vector<Panel>& tabs, std::size_t active, bool minimized,
                           const dock::ScreenRect& r) {
    ImDrawList* outer = draw;
    draw = ImGui::GetWindowDrawList();
    show_tab_group(key, tabs, active, minimized, true, r);
    draw = outer;
  };
  return pass;
}

void Frame::show_columns(const dock::node::Dock& d, const dock::ScreenRect& rect) {
  ColumnPass pass = column_pass();
  show_dock_columns(pass, d, rect);
  if (pass.flyout) flyout = std::move(pass.flyout);
}

void Frame::show_split(const TreeRef& tree, const DockNode& node, const dock::ScreenRect& rect, NodePath& path) {
  const auto children = dock::split_children_rects(ctx, node, rect);
  if (!children) return;
  const dock::node::Split& s = *node.split();
  const bool across = s.axis == dock::SplitAxis::Horizontal;
  const std::size_t handles_from = split_handles.size();
  path.push_back(0);
  show_node(tree, *children->first, children->first_rect, path);
  path.back() = 1;
  show_node(tree, *children->second, children->second_rect, path);
  path.pop_back();

  // The divider fills the gap between the children; dragging it resizes the split, or
  // the column beside it when one child is a column dock (that is as wide as its columns).
  const dock::ScreenRect& a = children->first_rect;
  const dock::ScreenRect& b = children->second_rect;
  dock::ScreenRect divider = across ? dock::ScreenRect{a.max_x, rect.min_y, b.min_x, rect.max_y}
                              : dock::ScreenRect{rect.min_x, a.max_y, rect.max_x, b.min_y};
  if (!dock::usable_rect(divider)) {  // no gap: a thin band across the boundary still takes the pointer
    const float half = std::max(style.separator_thickness, 2.0f) / 2;
    divider = across ? dock::ScreenRect{a.max_x - half, rect.min_y, a.max_x + half, rect.max_y}
                     : dock::ScreenRect{rect.min_x, a.max_y - half, rect.max_x, a.max_y + half};
  }
  draw->AddRectFilled(v2(divider.min_x, divider.min_y), v2(divider.max_x, divider.max_y), dock_color(style.base));
  const std::string id = path_key("split", tree.window ? *tree.window + 1 : 0, path);
  // The divider's place along the axis, and how far it may move either way.
  const float at = across ? a.max_x : a.max_y;
  const auto [lo, hi] = dock::split_drag_range(ctx, {tree.root, tree.rect}, path);
  const ResizeHandleResult handle =
      resize_handle(draw, divider_handle(divider, id, !across, {at, at + lo, at + hi}), interactive);
  if (interactive) ImGui::SetItemAllowOverlap();  // where dividers cross, the crossing takes the pointer
  show_intersections(tree, s.axis, divider, rect, path, handles_from);
  if (split_handles.size() < dock::MAX_SPLIT_HANDLES) split_handles.push_back({path, divider, s.axis});
  const float delta = handle.change;
  if (!interactive || state.drag || delta == 0) return;

  const auto column_resize = [&](const DockNode& side, bool grows_with_delta) {
    const dock::node::Dock* d = side.dock();
    if (!d || d->columns.empty()) return false;
    const dock::DockColumn& c = grows_with_delta ? d->columns.back() : d->columns.front();
    if (c.groups.empty() || c.groups.front().panels.empty() || c.iconic) return true;
    const float w = std::clamp(c.width + (grows_with_delta ? delta : -delta), style.min_panel_extent, dock::MAX_EXTENT);
    queue(dock::change::ResizeColumn{c.groups.front().panels.front(), w});
    return true;
  };
  if (across && (column_resize(*s.first, true) || column_resize(*s.second, false))) return;

  queue_split_resize(tree, path, delta);
}

// Both dividers move at once where a divider of the other axis meets this one.
void Frame::show_intersections(const TreeRef& tree, dock::SplitAxis axis, const dock::ScreenRect& divider,
                               const dock::ScreenRect& rect, const NodePath& path, std::size_t from) {
  if (!interactive || from > split_handles.size()) return;
  const std::span<const dock::SplitHandle> below(split_handles.data() + from, split_handles.size() - from);
  for (const dock::SplitIntersection& x : dock::split_intersections(divider, axis, rect, below, style.separator_thickness)) {
    const DockNode* other = dock::node_at(*tree.root, x.other);
    if (x.other.size() < path.size() || !other || !other->is_split()) continue;
    bool held = false;
    button(path_key("intersection", tree.window ? *tree.window + 1 : 0, path) + path_key("/", 0, x.other), x.square,
           &held);
    if (ImGui::IsItemHovered() || held) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
    if (!held || state.drag) continue;
    const ImVec2 d = ImGui::GetIO().MouseDelta;
    if ((d.x == 0 && d.y == 0) || !std::isfinite(d.x) || !std::isfinite(d.y)) continue;
    const bool across = axis == dock::SplitAxis::Horizontal;
    queue_split_resize(tree, path, across ? d.x : d.y);
    queue_split_resize(tree, x.other, across ? d.y : d.x);
  }
}

void Frame::queue_split_resize(const TreeRef& tree, const NodePath& path, float delta) {
  if (delta == 0) return;
  const dock::ChainEntry start{tree.root, tree.rect};
  for (dock::SplitSizeRecord& r : dock::resize_split(ctx, start, path, delta)) {
    if (!tree.window) {
      queue(dock::change::ResizeSplit{std::move(r.path), r.size});
    } else {
      const auto window_panels = dock::tree_panels(*tree.root);
      if (!window_panels.empty())
        queue(dock::change::ResizeWindowSplit{window_panels.front(), std::move(r.path), r.size});
    }
  }
}

void Frame::show_node(const TreeRef& tree, const DockNode& node, const dock::ScreenRect& rect, NodePath& path) {
  if (!dock::usable_rect(rect) || path.size() > dock::MAX_DEPTH) return;
  if (node.is_split()) return show_split(tree, node, rect, path);
  if (const auto* t = node.tabs()) {
    lone_window_group = tree.window && path.empty();
    // A window that holds one group is minimised as a whole: its group shows its header
    // only, and its menu offers Expand.
    const bool minimized = lone_window_group && *tree.window < model.floating.size() &&
                           model.floating[*tree.window].minimized;
    show_tab_group(path_key("tabs", tree.window ? *tree.window + 1 : 0, path), t->panels, t->active, minimized, false,
                   rect);
    lone_window_group = false;
    return;
  }
  if (const auto* s = node.stack()) return show_stack(*s, rect);
  if (const auto* d = node.dock()) return show_columns(*d, rect);
}

void Frame::show_floating(std::size_t index, const dock::DockWindow& w) {
  const auto window_panels = dock::tree_panels(w.root);
  if (window_panels.empty()) return;
  const Panel lead = window_panels.front();
  const auto policy = dock::CapabilityPolicy::from_host(*panels.host, options.locked);
  const bool closable = std::all_of(window_panels.begin(), window_panels.end(),
                                    [&](Panel p) { return dock::effective_capabilities(policy, p).closable; });
  const bool movable = !options.locked && std::all_of(window_panels.begin(), window_panels.end(),
                                                       [&](Panel p) { return flags(p)[1]; });
  // A window that can be moved can be resized, unless it is minimised to its header.
  const bool resizable = movable && !w.minimized;
  const float top = resizable ? kFloatingResizeStrip : 0.0f;
  const float bar_h = style.metrics[0];
  // A stored size outside what the window's panels allow is shown within those limits.
  constexpr float kMaxWindowExtent = 1'000'000.0f;
  const dock::SizeLimits limits = dock::node_size_limits(w.root, style, *panels.host);
  const float min_w = dock::nan_min(limits.min_width, kMaxWindowExtent);
  const float max_w = dock::nan_min(dock::nan_max(limits.max_width, min_w), kMaxWindowExtent);
  const float min_h = dock::nan_min(limits.min_height + top + bar_h, kMaxWindowExtent);
  const float max_h = dock::nan_min(dock::nan_max(limits.max_height + top + bar_h, min_h), kMaxWindowExtent);
  const float width = dock::nan_min(dock::nan_max(w.rect.width, min_w), max_w);
  // Minimised, a window keeps its bar, and the tab bar when it holds one group.
  const float height = w.minimized ? (w.root.tabs() ? style.tab_bar_height : 0.0f) + bar_h
                                   : dock::nan_min(dock::nan_max(w.rect.height, min_h), max_h);
  const bool moving = state.window_move && state.window_move->window == w.id;
  // Dragged by its bar, the window follows the pointer, except in a frame where Escape
  // is pressed or the window lost the focus; every frame it follows, the move is queued.
  const bool follows = moving && !escape && !focus_lost && std::isfinite(pointer.x) && std::isfinite(pointer.y);
  const dock::ScreenPoint at = follows ? dock::ScreenPoint{pointer.x - state.window_move->grab.x,
                                                           pointer.y - state.window_move->grab.y}
                                       : dock::ScreenPoint{w.rect.x, w.rect.y};

  FloatingWindowSpec record;
  record.rect = {at.x, at.y, at.x + width, at.y + height};
  record.id = kFloatingPrefix + std::to_string(static_cast<int>(lead));
  // Held over a place where it would dock, the window lets that place show through.
  record.opacity = moving && state.window_move->over_target ? 0.75f : 1.0f;
  record.bounds = bounds;
  record.resizable = resizable;
  // The edges resize it within the area and its panels' limits, but not while it moves.
  record.resize.smallest = {limits.min_width, limits.min_height + top + bar_h};
  record.resize.largest = {limits.max_width, limits.max_height + top + bar_h};
  record.resize.label = style.labels.resize_panel_window;
  record.resize.drag = &state.window_resize;
  record.resize.enabled = interactive && !state.drag && !moving;
  record.resize.cancel = escape;
  // A panel just opened here comes to the front, without taking the keyboard focus.
  record.raise = options.reveal_panel &&
               std::find(window_panels.begin(), window_panels.end(), *options.reveal_panel) != window_panels.end();

  // The bar moves the window (the move is queued when the button comes up), a double
  // click on it minimises or restores the window, and its button closes the window.
  const auto contents = [&](ImDrawList* window_draw, const dock::ScreenRect& c) {
    ImDrawList* outer = draw;
    draw = window_draw;
    const dock::ScreenRect bar{c.min_x, c.min_y, c.max_x, std::min(c.min_y + bar_h, c.max_y)};
    DockBarSpec window_bar;
    window_bar.id = "move-window";
    window_bar.close = closable && style.floating_close_button;
    window_bar.grab_cursor = movable;
    window_bar.label = style.labels.move_panel_window;
    window_bar.close_label = style.labels.close_panel_window;
    const DockBarResponses used =
        paint_dock_bar(draw, window_bar, bar, {style.base, style.further[3], style.further[4], accent(), false}, interactive);
    if (used.close && used.close->clicked) queue(dock::change::CloseWindow{lead});
    if (used.bar.double_clicked) queue(dock::change::SetMinimized{lead, !w.minimized});
    if (used.bar.dragged && movable && !state.window_move && !state.drag && !state.window_resize &&
        ImGui::IsMouseDragging(ImGuiMouseButton_Left, 1.0f)) {
      const ImVec2 press = ImGui::GetIO().MouseClickedPos[0];
      state.window_move = WindowMove{w.id, {press.x - w.rect.x, press.y - w.rect.y}};
    }
    const TreeRef tree{&w.root, {c.min_x, bar.max_y, c.max_x, c.max_y}, index};
    if (!moving) window_bodies[w.id] = tree.rect;
    NodePath path;
    floating_tree = true;
    if (!w.minimized) {
      show_node(tree, w.root, tree.rect, path);
    } else if (const auto* t = w.root.tabs()) {
      lone_window_group = true;
      show_tab_group(path_key("tabs", index + 1, path), t->panels, t->active, true, false, tree.rect);
      lone_window_group = false;
    }
    floating_tree = false;
    draw = outer;
  };
  // Minimised, only the window's header strip shows.
  const FloatingWindowResponse shown = w.minimized ? show_floating_tab_header_window(record, style, contents)
                                                   : show_floating_group_window(record, style, contents);
  if (!dock::usable_rect(shown.rect)) return;
  const dock::ScreenRect& r = shown.rect;
  if (shown.resized && shown.resized->changed) {
    const dock::ScreenRect& to = shown.resized->rect;
    queue(dock::change::MoveFloating{lead, dock::dock_rect_from_corners({to.min_x, to.min_y, to.max_x, to.max_y})});
  }
  if (follows) {
    dock::DockRect to = dock::dock_rect_from_corners({r.min_x, r.min_y, r.max_x, r.max_y});
    if (w.minimized) to.height = w.rect.height;
    queue(dock::change::MoveFloating{lead, to});
  }
  if (moving) moved_window = std::pair{lead, dock::DockRect{r.min_x, r.min_y, w.rect.width, w.rect.height}};
}

// A floating window dragged whole: by its bar inside the main window, or by its only tab
// or its whole group in a window of its own. While it moves, where it would dock shows;
// let go there it docks, else it stays where it was moved.
void Frame::run_window_drags(const std::optional<NativeWindowRelease>& release) {
  const dock::WindowBodies window_bodies_of = bodies();
  const auto paint = [&](const DropPreview& p) {
    paint_drop_preview(ImGui::GetForegroundDrawList(), p, accent());
    if (state.native) state.native->preview = p;
  };
  const auto lead_of = [&](std::uint64_t id) -> std::optional<Panel> {
    for (const dock::DockWindow& w : model.floating)
      if (w.id == id)
        if (const auto ps = dock::tree_panels(w.root); !ps.empty()) return ps.front();
    return std::nullopt;
  };
  if (state.window_move) {
    const std::uint64_t id = state.window_move->window;
    const bool down = ImGui::IsMouseDown(ImGuiMouseButton_Left);
    std::optional<WindowDockDrop> drop;
    if (moved_window && !command && !over_blocked())
      drop = window_dock_drop(model, id, pointer, regions_at(), style, *panels.host, options.locked, &bounds, true,
                              &window_bodies_of);
    if (down) {
      state.window_move->over_target = drop.has_value();
      if (drop) {
        paint(drop->preview);
        out.previewed_panel = moved_window->first;
      }
      return;
    }
    state.window_move.reset();
    if (!moved_window) return;
    // Let go elsewhere, the window stays where its last frame moved it.
    if (drop) {
      queue(std::move(drop->change));
      out.changed_panel = moved_window->first;
    }
    return;
  }
  if (release) {
    if (!command)
      if (auto drop = window_dock_drop(model, release->window, release->pointer,
                                       regions_under(regions, covers, release->pointer, release->window), style,
                                       *panels.host, options.locked, &bounds)) {
        queue(std::move(drop->change));
        out.changed_panel = lead_of(release->window);
      }
    return;
  }
  // A whole window of its own dragged by its tab or group: held over a place that takes
  // it, that place shows, in whichever window it lies.
  const auto* d = state.native && state.native->window_drag ? &*state.native->window_drag : nullptr;
  if (!d || d->source != 1 || !held || command || over_blocked()) return;
  if (auto drop = window_dock_drop(model, d->window, pointer, regions_at(d->window), style, *panels.host,
                                   options.locked, &bounds, false, &window_bodies_of)) {
    paint(drop->preview);
    out.previewed_panel = lead_of(d->window);
  }
}

// A new dock on an edge strip; the open flyout covers the strip beneath it.
std::optional<NewDockDrop> Frame::new_dock_here(const TabDrag& drag) const {
  if (flyout && dock::contains_point(flyout->rect, pointer)) return std::nullopt;
  return new_dock_drop(model, bounds, drag, pointer, *panels.host, options.locked);
}

bool floats_out(const DockChange& c) {
  if (std::holds_alternative<dock::change::Float>(c)) return true;
  if (const auto* g = std::get_if<dock::change::MoveGroup>(&c)) return std::holds_alternative<dock::target::Float>(g->to);
  if (const auto* k = std::get_if<dock::change::MoveColumn>(&c)) return std::holds_alternative<dock::target::Float>(k->to);
  return false;
}

// Whether a group or column is dragged over a place that holds one of its own panels: it
// would land where it already is, whatever zone the pointer is in.
bool over_itself(const dock::DockModel& model, const TabDrag& drag, dock::ScreenPoint p,
                 const std::vector<dock::DropRegion>& regions) {
  if (!drag.group && !drag.column) return false;
  const std::vector<Panel> dragged = dragged_panels(model, drag);
  const auto own = [&](Panel q) { return std::find(dragged.begin(), dragged.end(), q) != dragged.end(); };
  for (auto it = regions.rbegin(); it != regions.rend(); ++it) {
    if (!dock::usable_rect(it->rect) || !dock::contains_point(it->rect, p)) continue;
    if (it->tabs.empty()) return own(it->panel);
    return std::any_of(it->tabs.begin(), it->tabs.end(), [&](const auto& t) { return own(t.first); });
  }
  return false;
}

void Frame::run_tab_drag() {
  if (!state.drag) return;
  if (!dock::dock_contains_panel(model, state.drag->panel) || escape) {
    cancel_interaction(state);
    // A tab held in a panel window lets go there too, or it would start the drag again.
    if (state.native) state.native->release_held = true;
    return;
  }
  // Over a window of its own only that window's groups take the drop.
  const std::vector<dock::DropRegion> near = regions_at();
  const bool blocked = over_blocked();
  if (!held) {
    const TabDrag drag = *state.drag;
    end_dock_interactions(state);
    if (blocked || std::hypot(pointer.x - drag.start.x, pointer.y - drag.start.y) < kDockDragThreshold) return;
    // With the command modifier held nothing takes the drop: it floats.
    if (command) {
      if (auto c = tab_drop_change(model, drag, pointer, {}, style, *panels.host, options.locked, &bounds, options.native_windows)) {
        out.floated_panel = std::pair{drag.panel, pointer};
        queue(std::move(*c));
        out.changed_panel = drag.panel;
      }
      return;
    }
    if (const auto fresh = new_dock_here(drag)) {
      if (!fresh->no_op) {
        queue(fresh->change);
        out.changed_panel = drag.panel;
      }
      return;
    }
    const dock::EdgeTarget edge =
        frame_edge_target(model, style, *panels.host, options.locked, bounds, near, drag, pointer);
    if (edge.answer != dock::EdgeAnswer::None) {
      if (auto c = edge_drop_change(model, edge, drag, *panels.host, options.locked)) {
        queue(std::move(*c));
        out.changed_panel = drag.panel;
      }
      return;
    }
    if (auto c = tab_drop_change(model, drag, pointer, near, style, *panels.host, options.locked, &bounds, options.native_windows)) {
      if (floats_out(*c)) out.floated_panel = std::pair{drag.panel, pointer};
      queue(std::move(*c));
      out.changed_panel = drag.panel;
    }
    return;
  }
  // The ghost follows the pointer; the landing place shows beneath it.
  ImDrawList* fg = ImGui::GetForegroundDrawList();
  const Panel dragged = state.drag->panel;
  const bool searched = !blocked && !command;
  const std::optional<NewDockDrop> fresh = searched ? new_dock_here(*state.drag) : std::nullopt;
  const dock::EdgeTarget edge = !searched || fresh ? dock::EdgeTarget{}
                                                   : frame_edge_target(model, style, *panels.host, options.locked,
                                                                       bounds, near, *state.drag, pointer);
  // Shown here and, in the next frame, in the window of its own that it lies in.
  const auto show = [&](const DropPreview& p) {
    out.previewed_panel = dragged;
    if (state.native) state.native->preview = p;
    paint_drop_preview(fg, p, accent());
  };
  if (fresh) {
    if (!fresh->no_op) show({.strip = fresh->preview});
  } else if (edge.answer == dock::EdgeAnswer::Edge) {
    show({.strip = edge.preview});
  } else if (searched && edge.answer == dock::EdgeAnswer::None && !over_itself(model, *state.drag, pointer, near)) {
    const auto [target_style, sides] = dock::target_style_for(style);
    const dock::DropTarget t = dock::resolve_drop_target(dragged, pointer, near, target_style, sides);
    // A drop beside a group too small to be halved joins it or takes a size of its own:
    // the preview shows the group it joins, or nothing when the drop would be refused.
    std::optional<dock::ScreenRect> shown = t.preview;
    std::optional<DropPreview> landing;  // where a split beside the group puts the panels
    if (const auto* side = std::get_if<dock::placement::Split>(&t.placement);
        t.kind == dock::DropKind::Preview && side && side->zone != dock::DockZone::Center) {
      const auto c = tab_drop_change(model, *state.drag, pointer, near, style, *panels.host, options.locked, &bounds,
                                     options.native_windows);
      const auto* move = c ? std::get_if<dock::change::Move>(&*c) : nullptr;
      const auto* centre = move ? std::get_if<dock::placement::Split>(&move->placement) : nullptr;
      if (!c) {
        shown.reset();
      } else if (centre && centre->zone == dock::DockZone::Center) {
        for (const dock::DropRegion& r : near)
          if (r.panel == t.anchor) shown = r.rect;
      } else {
        landing = side_drop_preview(model, *c, dragged_panels(model, *state.drag), bounds, bodies(), style,
                                    *panels.host, options.locked, t.preview);
      }
    }
    if (t.kind != dock::DropKind::None && !t.no_op && shown) {
      // A tab moved along its own bar stays in its group: only where it goes is shown.
      const bool own_bar = t.kind == dock::DropKind::Insert &&
                           std::any_of(near.begin(), near.end(), [&](const dock::DropRegion& r) {
                             return r.rect == *shown && std::any_of(r.tabs.begin(), r.tabs.end(),
                                                                    [&](const auto& tab) { return tab.first == dragged; });
                           });
      DropPreview p;
      if (!own_bar) p.place = *shown;
      if (t.kind == dock::DropKind::Insert) p.line = t.marker;
      show(landing.value_or(p));
    }
  }
  const std::string label = text(dragged);
  if (state.native) state.native->ghost = std::pair{pointer, label};
  // A group or a column shows as its outline with its titles, held where it was grabbed.
  const TabDrag& d = *state.drag;
  if ((d.group || d.column) && dock::usable_rect(d.from)) {
    std::vector<std::string> titles;
    for (Panel p : d.panels) titles.push_back(text(p));
    const dock::ScreenRect ghost = dock::drag_ghost_rect({d.from.width(), d.from.height()}, {d.from.min_x, d.from.min_y},
                                                         d.start, pointer, bounds);
    paint_drag_ghost(fg, ghost, titles, accent(), style.further[3], style.tab_bar_height);
    return;
  }
  const ImVec2 size = ImGui::CalcTextSize(label.c_str());
  const ImVec2 a = v2(pointer.x + 12, pointer.y + 12);
  fg->AddRectFilled(a, v2(a.x + size.x + kTabPadding, a.y + style.tab_bar_height), dock_color(dock::outline_fill(accent())));
  fg->AddText(v2(a.x + kTabPadding / 2, a.y + (style.tab_bar_height - size.y) / 2), dock_color(style.further[3]), label.c_str());
}

// Ends the running interaction and lets go of the pressed tab or divider, so that the
// held button does not start it again before it is released.
void cancel_interaction(DockFrameState& state) {
  if (dock_holds_pointer()) ImGui::ClearActiveID();
  end_dock_interactions(state);
}

// The toolkit lets go of the keyboard focus a widget holds.
void surrender_focus(ImGuiID id) {
  ImGuiContext& g = *GImGui;
  if (g.ActiveId == id) ImGui::ClearActiveID();
  if (g.NavId == id) release_control_focus();
}

bool bad_area(const dock::ScreenRect& r) { return !dock::usable_rect(r) || r.width() > dock::MAX_EXTENT || r.height() > dock::MAX_EXTENT; }

}  // namespace

bool panel_size_limits_bad(const std::vector<Panel>& panels, const dock::PanelHost& host) {
  for (Panel p : panels) {
    const dock::SizeLimits l = host.panel_size_limits(p);
    const float v[4] = {l.min_width, l.min_height, l.max_width, l.max_height};
    if (!std::all_of(std::begin(v), std::end(v), [](float x) { return std::isfinite(x); })) return true;
    if (l.min_width > l.max_width || l.min_height > l.max_height) return true;
    if (l.max_width > dock::MAX_EXTENT || l.max_height > dock::MAX_EXTENT) return true;
  }
  return false;
}

void end_dock_interactions(DockFrameState& state) {
  state.drag.reset();
  state.window_move.reset();
  state.window_resize.reset();
  state.expected.reset();
  state.expected_unchanged.reset();
}

void dock_window_to_back() {
  if (ImGuiWindow* w = ImGui::FindWindowByName(kWindowName)) ImGui::BringWindowToDisplayBack(w);
}

std::optional<DockChange> tab_drop_change(const dock::DockModel& model, const TabDrag& drag, dock::ScreenPoint pointer,
                                          const std::vector<dock::DropRegion>& regions, const dock::DockStyle& style,
                                          const dock::PanelHost& host, bool locked, const dock::ScreenRect* area,
                                          bool own_windows) {
  if (!std::isfinite(pointer.x) || !std::isfinite(pointer.y)) return std::nullopt;
  if (std::hypot(pointer.x - drag.start.x, pointer.y - drag.start.y) < kDockDragThreshold) return std::nullopt;
  const auto [target_style, sides] = dock::target_style_for(style);
  const dock::DropTarget t = dock::resolve_drop_target(drag.panel, pointer, regions, target_style, sides);
  const auto policy = dock::CapabilityPolicy::from_host(host, locked);
  const auto tried = [&](DockChange c) -> std::optional<DockChange> {
    dock::DockModel copy = model;
    if (!dock::apply_checked_dock_change(copy, c, policy)) return std::nullopt;
    return c;
  };
  // A group or column floats where its ghost was last seen; a panel under the pointer.
  const auto floats = [&]() -> std::optional<DockChange> {
    if ((drag.group || drag.column) && dock::usable_rect(drag.from)) {
      const dock::ScreenRect g =
          dock::drag_ghost_rect({drag.from.width(), drag.from.height()}, {drag.from.min_x, drag.from.min_y}, drag.start,
                                pointer, area ? *area : dock::ScreenRect{});
      const dock::DockRect rect{g.min_x, g.min_y, g.width(), g.height()};
      return tried(dock::scoped_move_change(drag_scope(drag), model, drag.panel, dock::target::Float{rect}));
    }
    const dock::ScreenRect at =
        dock::panel_float_rect(drag.float_size, drag.grab, pointer, style.tab_bar_height,
                               area && !own_windows ? *area : dock::ScreenRect{});
    const dock::DockRect rect{at.min_x, at.min_y, at.width(), at.height()};
    if (drag.group || drag.column)
      return tried(dock::scoped_move_change(drag_scope(drag), model, drag.panel, dock::target::Float{rect}));
    return tried(dock::change::Float{drag.panel, rect});
  };
  // Over itself a group stays where it is, except that a floating window's group moves
  // with the drag, as its window does.
  if (over_itself(model, drag, pointer, regions)) {
    const auto loc = dock::locate_panel(model, drag.panel);
    if (loc && std::holds_alternative<dock::location::Floating>(*loc)) return floats();
    return std::nullopt;
  }
  if (t.kind != dock::DropKind::None) {
    if (t.no_op) return std::nullopt;
    dock::DockPlacement placement = t.placement;
    // A side of a group in a column means a new group or column there, not a split.
    if (const auto* s = std::get_if<dock::placement::Split>(&t.placement); s && s->zone != dock::DockZone::Center) {
      auto p = dock::placement_for_zone(model, t.anchor, s->zone, false);
      if (!p) return std::nullopt;
      placement = *p;
    }
    const auto change_for = [&](const dock::DockPlacement& pl) -> DockChange {
      return dock::scoped_move_change(drag_scope(drag), model, drag.panel, dock::target::At{t.anchor, pl});
    };
    // Halving a group too small for it: the dropped panel gets a size of its own and the
    // enclosing divider makes the room, else it joins the group.
    if (const auto* s = std::get_if<dock::placement::Split>(&placement); area && s && s->zone != dock::DockZone::Center)
      placement = dock::edge_drop_placement(dock::LayoutContext{style, host}, model, *area, drag.panel, t.anchor,
                                            s->zone, change_for, policy, style.metrics[0]);
    return tried(change_for(placement));
  }
  // Dropped where nothing takes it: it floats.
  return floats();
}

void run_dock_frame(DockFrameOutput& out, DockFrameState& state, const DockFrameOptions& options,
                    const dock::ScreenRect& area, const dock::DockModel& model, const dock::DockStyle& style,
                    const PanelCallbacks& panels) {
  out = DockFrameOutput{};
  const auto fail = [&](std::uint8_t status) {
    end_dock_interactions(state);
    out.status = status;
    // Nothing is shown: the panels' own windows close with the rest.
    if (NativeDockHost* host = options.native_windows ? NativeDockHost::running() : nullptr) host->end_frame();
  };
  if (!panels.host) return fail(kBadInput);
  if (auto e = dock::validate_dock_model(model); e != dock::DockError::None) return fail(dock::code_of(e));
  if (!dock::dock_style_valid(style) || bad_area(area) || panel_size_limits_bad(dock::dock_panels(model), *panels.host))
    return fail(kBadInput);

  // A new block ends what was running; the model may change under a dialog.
  const bool new_block = options.input_blocked && !state.was_blocked;
  if (new_block) cancel_interaction(state);
  state.was_blocked = options.input_blocked;
  NativeDockHost* host = options.native_windows ? NativeDockHost::running() : nullptr;
  // A window of a floating group keeps the system's focus under a dialog of the main
  // window unless given back; a short delay lets a block that ends at once pass.
  const dock::BlockedFocusStep blocked_focus =
      dock::step_blocked_focus(state.blocked_since, options.input_blocked, new_block, ImGui::GetTime());
  out.repaint_after = blocked_focus.repaint_after;
  if (blocked_focus.focus_main && host && host->any_focused()) host->focus_main();
  // Someone else changed the layout during the interaction: it no longer applies.
  if (state.expected && !(*state.expected == model) && !(state.expected_unchanged && *state.expected_unchanged == model))
    cancel_interaction(state);
  state.expected.reset();
  state.expected_unchanged.reset();
  // A focused tab whose panel was moved by someone else lets go of the keyboard focus;
  // one the user's own drop moved keeps it.
  if (state.tab_focus && GImGui->NavId == state.tab_focus_id && !dock::tab_focus_stays(*state.tab_focus, model))
    surrender_focus(state.tab_focus_id);

  if (options.reveal_panel && model.root && in_iconic_column(*model.root, *options.reveal_panel))
    state.flyout = *options.reveal_panel;

  const DragInputSnapshot input = drag_input_snapshot();
  // Losing the keyboard focus to another program's window ends a drag where it is:
  // nothing is dropped, and the held button starts nothing again. The focus handed to
  // one of the program's own panel windows is no such loss: a drag goes on over them.
  if (!input.window_focused && !(host && host->any_focused())) cancel_interaction(state);
  Frame f{out, state, options, model, style, panels, dock::LayoutContext{style, *panels.host}};
  f.interactive = !options.input_blocked;
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  f.pointer = {mouse.x, mouse.y};
  f.held = ImGui::IsMouseDown(ImGuiMouseButton_Left);
  f.escape = input.escape_pressed;
  f.focus_lost = !input.window_focused;
  f.command = input.modifier_held;
  f.bounds = area;

  ImGui::SetNextWindowPos(v2(area.min_x, area.min_y));
  ImGui::SetNextWindowSize(v2(area.width(), area.height()));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, v2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  constexpr ImGuiWindowFlags window_flags =
      ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
      ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing |
      ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground;
  const bool shown = gui::Begin(kWindowName, nullptr, window_flags);
  ImGui::PopStyleVar(2);
  if (shown) {
    f.draw = ImGui::GetWindowDrawList();
    if (model.root) {
      NodePath path;
      f.show_node(TreeRef{&*model.root, area, std::nullopt}, *model.root, area, path);
    }
  }
  ImGui::End();
  std::vector<std::size_t> inside;
  std::optional<NativeWindowRelease> release;
  if (host) {
    if (!state.native) state.native = std::make_shared<NativeDockState>();
    // The windows show the preview the drag left in the last frame; it is cleared after them.
    NativePassOutput native;
    const auto draw_tree = [&](std::size_t index, const dock::ScreenRect& body, dock::ScreenPoint offset) {
      ImDrawList* outer = f.draw;
      f.draw = ImGui::GetWindowDrawList();
      f.offset = offset;
      NativeCover cover;
      const ImVec2 size = ImGui::GetIO().DisplaySize;
      cover.rect = {offset.x, offset.y, offset.x + size.x, offset.y + size.y};
      cover.first_region = f.regions.size();
      const dock::DockWindow& w = model.floating[index];
      NodePath path;
      f.floating_tree = true;
      if (!w.minimized) f.window_bodies[w.id] = f.shifted(body);
      f.show_node(TreeRef{&w.root, body, index}, w.root, body, path);
      f.floating_tree = false;
      cover.end_region = f.regions.size();
      f.offset = {};
      f.draw = outer;
      return cover;
    };
    // Escape in the main window cancels a window drag as well.
    if (f.escape && state.native->window_drag) state.native->escape = true;
    if (!state.native->window_drag) state.native->escape = false;
    show_native_windows(*host, *state.native, state, options, model, style, panels, draw_tree, native);
    state.native->preview.reset();
    state.native->ghost.reset();
    inside = std::move(native.inside);
    f.covers = std::move(native.covers);
    out.dropped_files = std::move(native.dropped_files);
    out.changes.insert(out.changes.end(), native.changes.begin(), native.changes.end());
    // A drag that began in a window of its own is followed there.
    if (native.pointer) {
      f.pointer = native.pointer->pointer;
      f.held = native.pointer->held;
      f.escape = f.escape || native.pointer->escape;
    }
    f.escape = f.escape || native.main_escape;
    f.command = f.command || (native.pointer && native.pointer->command);
    release = native.release;
    if (native.repaint_after)
      out.repaint_after = out.repaint_after ? std::min(*out.repaint_after, *native.repaint_after) : native.repaint_after;
  } else {
    for (std::size_t i = 0; i < model.floating.size(); ++i) inside.push_back(i);
  }
  // Drawn, and so offered to a drop, bottom first: where two overlap, the one raised
  // last takes the drop, as it is the one seen.
  const auto place = [&](std::size_t i) -> std::optional<std::size_t> {
    const auto window_panels = dock::tree_panels(model.floating[i].root);
    if (window_panels.empty()) return std::nullopt;
    const std::string name = kFloatingPrefix + std::to_string(static_cast<int>(window_panels.front()));
    const ImVector<ImGuiWindow*>& order = GImGui->Windows;
    for (int k = 0; k < order.Size; ++k)
      if (name == order[k]->Name) return static_cast<std::size_t>(k);
    return std::nullopt;
  };
  std::stable_sort(inside.begin(), inside.end(),
                   [&](std::size_t a, std::size_t b) { return dock::floating_paint_order_less(place(a), place(b)); });
  for (std::size_t i : inside) f.show_floating(i, model.floating[i]);
  {
    ColumnPass pass = f.column_pass();
    pass.flyout = std::move(f.flyout);
    show_flyout(pass);
  }
  // Drops look through the whole frame: every window has registered where it takes one.
  f.run_window_drags(release);
  if (f.interactive) f.run_tab_drag();

  if (auto e = dock::flyout_event(state.flyout_reported, state.flyout)) out.events.push_back(*e);
  if (f.focused_tab) {
    state.tab_focus = dock::tab_focus_record(model, *f.focused_tab, !out.changes.empty());
    state.tab_focus_id = state.tab_focus ? f.focused_tab_id : 0;
  } else if (!(options.input_blocked && state.tab_focus && GImGui->NavId == state.tab_focus_id)) {
    // While input is blocked no tab takes part in the frame; the focus it held stays known.
    state.tab_focus.reset();
    state.tab_focus_id = 0;
  }
  if (state.drag || state.window_move || dock_holds_pointer()) {
    dock::DockModel next = model;
    // Placed as the workspace will place them (what is pinned, where an Open goes); what
    // the lock refuses is the workspace's to say.
    const auto policy = dock::CapabilityPolicy::from_host(*panels.host, options.locked);
    for (const DockChange& c : out.changes) (void)dock::apply_dock_change(next, c, policy);
    state.expected = std::move(next);
    if (!out.changes.empty()) state.expected_unchanged = model;
  }
}

}  // namespace quodra::ui
