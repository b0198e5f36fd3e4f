/*
 * Draws the columns on one side of the dock and turns input on them into queued changes; the dock
 * tree itself is only read. Each column gets a bar, then either its stacked groups or its icons,
 * and drop regions for the icons are collected along the way. Drags, scroll offsets and the open
 * flyout live in the frame state and last between frames. An icon column only leaves a request for
 * its flyout in the pass, so `show_flyout` has to run after the columns: without a request it
 * closes the flyout.
 */
#include "ui/docking/dock_columns.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "dock/column_geometry.h"
#include "dock/dock_helpers.h"
#include "dock/drop_zones.h"
#include "ui/docking/dock_widgets.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"

namespace quodra::ui {

namespace {

// The last item holds the focus and the keyboard moved it there (after a click the
// toolkit hides focus marks).
bool keyboard_focused() { return ImGui::IsItemFocused() && !GImGui->NavDisableHighlight; }

using dock::Panel;

constexpr float kHandleReach = 3.0f;  // how far either side of a divider takes the pointer
constexpr const char* kFlyoutWindow = "##qz_float_flyout";
// The height that a panel dragged out of an icon column floats at, before its size limits.
constexpr float kIconPanelFloatHeight = 320.0f;

// Builds a widget id from a purpose and a panel's number, so "icon" with panel 7 gives "icon7".
// Ids follow the panel and not its position, so a widget keeps its identity when columns or groups
// are reordered.
std::string id_of(const char* what, Panel p) { return std::string(what) + std::to_string(static_cast<int>(p)); }

// Helpers around the caller's pass. It holds only a reference, so whatever has to outlast the call
// goes into the pass or its state.
struct Pass {
  ColumnPass& p;

  std::string text(Panel panel) const {
    return p.panels.tab_text ? p.panels.tab_text(panel) : std::string(dock::panel_word(panel));
  }
  // Reads through `host` unchecked; `show_dock_columns` returns before making a Pass when there is
  // no host.
  bool movable(Panel panel) const { return !p.locked && p.panels.host->panel_flags(panel)[1]; }
  void queue(dock::DockChange c) { p.out.changes.push_back(std::move(c)); }

  // An invisible button over the rectangle; false while input is blocked.
  bool button(const std::string& id, const dock::ScreenRect& r, bool* held = nullptr) {
    // Cleared first, so a caller that goes on to test for a drag reads false when no button was
    // made.
    if (held) *held = false;
    // On this path no item is submitted, and the toolkit's "last item" is still an earlier widget.
    // Callers therefore check `interactive` before asking about hover or focus.
    if (!p.interactive || !dock::usable_rect(r)) return false;
    ImGui::SetCursorScreenPos(v2(r.min_x, r.min_y));
    const bool clicked = ImGui::InvisibleButton(id.c_str(), v2(r.width(), r.height()));
    if (held) *held = ImGui::IsItemActive();
    return clicked;
  }
  // A resize handle over the band `reach`: it lights a thin line along its middle and
  // gives the change of this frame along its axis.
  float column_handle(const std::string& id, const dock::ScreenRect& reach, bool vertical, const dock::HandleRange& range) {
    if (!dock::usable_rect(reach)) return 0;
    ResizeHandleSpec h;
    h.label = p.style.labels.resize_panels;
    h.range = range;
    const float mx = (reach.min_x + reach.max_x) / 2, my = (reach.min_y + reach.max_y) / 2;
    // The line is 2 points thick, 1 either side of the middle. The grab margin of 3 - 1 = 2 makes
    // up the rest of the reach of 3.
    h.rect = vertical ? dock::ScreenRect{reach.min_x, my - 1, reach.max_x, my + 1}
                      : dock::ScreenRect{mx - 1, reach.min_y, mx + 1, reach.max_y};
    h.id = id;
    h.hover = h.active = h.focus = p.style.further[0];
    h.grab_margin = kHandleReach - 1;
    h.vertical = vertical;
    return resize_handle(p.draw, h, p.interactive).change;
  }
  // One drag runs at a time: once the state holds one, no other widget can start another. The
  // pointer must also have moved past the threshold, so a plain click stays a click.
  bool drag_starts(bool held) const {
    return held && !p.state.drag && ImGui::IsMouseDragging(ImGuiMouseButton_Left, kDockDragThreshold);
  }
  // Where the button went down, not where the pointer is now: by the time a drag is recognised the
  // pointer has already moved by the threshold.
  static dock::ScreenPoint press() {
    const ImVec2 v = ImGui::GetIO().MouseClickedPos[0];
    return {v.x, v.y};
  }

  void fill(const dock::ScreenRect& r, dock::DockColor c) {
    if (dock::usable_rect(r)) p.draw->AddRectFilled(v2(r.min_x, r.min_y), v2(r.max_x, r.max_y), dock_color(c));
  }

  void column_bar(const dock::DockColumn& c, Panel key, const dock::ScreenRect& rect, bool flip);
  void expanded_body(const dock::DockColumn& c, const dock::ScreenRect& body, const dock::ScreenRect& layout,
                     const std::vector<float>& heights);
  void icon_body(const dock::DockColumn& c, const dock::ScreenRect& body, const dock::ScreenRect& content, const dock::ScreenRect& column,
                 bool flip);
  dock::ScreenRect scrolled(Panel key, const dock::ScreenRect& body, float content_height);
};

// Content taller than the column's body scrolls under the wheel; the rectangle it is laid
// out in, moved by the offset kept for the column.
dock::ScreenRect Pass::scrolled(Panel key, const dock::ScreenRect& body, float content_height) {
  // Half a point of slack keeps rounding in the heights from making a column scroll. The negated
  // test also sends a NaN height down this path. The stored offset is dropped, so a column that
  // overflows again later starts at its top.
  if (!(content_height > body.height() + 0.5f)) {
    p.state.column_scroll.erase(key);
    return body;
  }
  const float most = content_height - body.height();
  float& offset = p.state.column_scroll[key];
  const ImVec2 m = ImGui::GetIO().MousePos;
  // Turning the wheel up gives a positive value and so lowers the offset; one notch moves three
  // icon slots. The wheel is ignored during a drag.
  if (p.interactive && !p.state.drag && dock::contains_point(body, {m.x, m.y}) && ImGui::IsWindowHovered())
    offset -= ImGui::GetIO().MouseWheel * 3 * dock::icon_slot_height(p.style);
  // A NaN would pass through the clamp unchanged, hence the finite test before it. The clamp also
  // pulls the view back when the content has shrunk or the body has grown.
  offset = std::clamp(std::isfinite(offset) ? offset : 0.0f, 0.0f, most);
  // A thin thumb along the body's side shows where the view is.
  const float thumb = body.height() * body.height() / content_height;
  // For a body of 200 and content of 500 the thumb is 80 long and `most` is 300. At offset 150 it
  // stands (200 - 80) * 150 / 300 = 60 below the body's top.
  const float top = body.min_y + (body.height() - thumb) * offset / most;
  fill({body.max_x - 3, top, body.max_x - 1, top + thumb}, p.style.further[4]);
  // Keeps the full content height, so groups and icons are laid out as if nothing were hidden; the
  // caller's clip rectangle cuts off what lies outside the body.
  return {body.min_x, body.min_y - offset, body.max_x, body.min_y - offset + content_height};
}

// Draws the bar with its collapse button and drag area. The button, a double-click and the menu
// entry all queue the same change, the opposite of the column's present iconic state. `key` is the
// panel that stands for the column in ids and changes.
void Pass::column_bar(const dock::DockColumn& c, Panel key, const dock::ScreenRect& rect, bool flip) {
  const dock::DockStyle& s = p.style;
  const dock::ColumnBar b = dock::column_bar(s, rect, flip);
  fill(b.bar, s.further[2]);
  if (dock::usable_rect(b.collapse)) {
    const bool clicked = button(id_of("column-collapse", key), b.collapse);
    // Asks about the item just submitted, so nothing may be placed between the button and this
    // line.
    const bool hot = p.interactive && (ImGui::IsItemHovered() || keyboard_focused());
    const char* glyph = dock::collapse_glyph(flip, c.iconic);
    const ImVec2 size = ImGui::CalcTextSize(glyph);
    p.draw->PushClipRect(v2(b.collapse.min_x, b.collapse.min_y), v2(b.collapse.max_x, b.collapse.max_y), true);
    p.draw->AddText(v2((b.collapse.min_x + b.collapse.max_x - size.x) / 2, (b.collapse.min_y + b.collapse.max_y - size.y) / 2),
                    dock_color(hot ? s.further[3] : s.further[4]), glyph);
    p.draw->PopClipRect();
    if (clicked) queue(dock::change::SetIconic{key, !c.iconic});
  }
  if (!dock::usable_rect(b.drag)) return;
  // A column is dragged as a whole, so one panel that may not move holds all of it. Collapsing and
  // the menu do not depend on this.
  bool all_movable = true;
  std::vector<Panel> column_panels;
  for (const dock::DockGroup& g : c.groups)
    for (Panel q : g.panels) {
      column_panels.push_back(q);
      all_movable = all_movable && movable(q);
    }
  bool held = false;
  button(id_of("column-bar", key), b.drag, &held);
  // A blocked pass submitted no button above, so the item queries below would answer for some
  // earlier widget.
  if (!p.interactive) return;
  const bool hovered = ImGui::IsItemHovered();
  const bool focused = keyboard_focused();
  if (hovered && all_movable) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  if (hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) queue(dock::change::SetIconic{key, !c.iconic});
  // The floating size has a floor of 200 by 150: an icon column 40 wide and 600 high is dragged as
  // 200 by 600.
  if (all_movable && drag_starts(held))
    p.state.drag = TabDrag{key, press(), {std::max(rect.width(), 200.0f), std::max(rect.height(), 150.0f)}, false, true,
                           rect, column_panels};
  if (hovered || focused)
    p.draw->AddRect(v2(b.drag.min_x + 1, b.drag.min_y + 1), v2(b.drag.max_x - 1, b.drag.max_y - 1),
                    dock_color(dock::scale_color(s.further[0], 0.5f)));
  const std::string menu = id_of("column-menu", key);
  // The keyboard opens the menu too, for a bar that holds the focus.
  const bool menu_key = ImGui::IsItemFocused() && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                                    ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Space), false));
  if ((hovered && ImGui::IsMouseReleased(ImGuiMouseButton_Right)) || menu_key) ImGui::OpenPopup(menu.c_str());
  if (ImGui::BeginPopup(menu.c_str())) {
    const std::string& first = c.iconic ? s.labels.expand_panels : s.labels.collapse_to_icons;
    if (gui::MenuItem(first.c_str())) queue(dock::change::SetIconic{key, !c.iconic});
    // The entry has already flipped the setting in the frame state; the event only reports it to
    // the caller.
    if (auto_collapse_entry(s, p.state)) p.out.events.push_back(dock::dock_event(dock::DockEventKind::AutoCollapse, {}));
    ImGui::EndPopup();
  }
}

// Stacks the groups from the top of `layout`, then puts a resize handle between neighbouring open
// groups. `heights` runs parallel to the column's groups, and the shorter of the two lists sets
// how many are drawn.
void Pass::expanded_body(const dock::DockColumn& c, const dock::ScreenRect& body, const dock::ScreenRect& layout,
                         const std::vector<float>& heights) {
  const std::size_t n = std::min(heights.size(), c.groups.size());
  std::vector<dock::ScreenRect> rects;
  float y = layout.min_y;
  for (std::size_t i = 0; i < n; ++i) {
    const dock::DockGroup& g = c.groups[i];
    const dock::ScreenRect r{layout.min_x, y, layout.max_x, std::min(y + heights[i], layout.max_y)};
    rects.push_back(r);
    y += heights[i];
    if (!g.panels.empty() && dock::usable_rect(r)) p.show_group(id_of("group", g.panels.front()), g.panels, g.active, g.minimized, r);
  }
  // The dividers between groups that are not minimised share the height between them.
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < n; ++i)
    if (!c.groups[i].minimized) open.push_back(i);
  // `k` counts open groups and not all groups. With the middle one of three minimised, `open` is
  // {0, 2}, and the single divider has k = 0 and sits at the bottom edge of group 0.
  for (std::size_t k = 0; k + 1 < open.size(); ++k) {
    const dock::DockGroup& g = c.groups[open[k]];
    if (g.panels.empty()) continue;
    const float edge = rects[open[k]].max_y;
    const dock::ScreenRect handle{body.min_x, edge - kHandleReach, body.max_x, edge + kHandleReach};
    if (!dock::usable_rect(handle)) continue;
    const float delta = column_handle(id_of("group-resize", g.panels.front()), handle, true,
                                      dock::group_divider_range(p.style, *p.panels.host, c, heights, k));
    // While a panel is being dragged the dividers stay put, so the layout does not shift under the
    // drag.
    if (delta == 0 || p.state.drag) continue;
    for (auto& change : dock::group_divider_changes(p.style, *p.panels.host, c, heights, k, delta))
      queue(std::move(change));
  }
}

// Lays out the groups as icons and handles clicks, drags, the flyout request and the drop regions
// for each. `body` is the visible part, `content` the scrolled area the icons are laid out in, and
// `column` the whole slot the flyout is placed against.
void Pass::icon_body(const dock::DockColumn& c, const dock::ScreenRect& body, const dock::ScreenRect& content,
                     const dock::ScreenRect& column, bool flip) {
  const dock::DockStyle& s = p.style;
  const auto groups = dock::layout_icon_column(s, c, content);
  // A copy taken before the loops, so a click in this frame does not change which icon is drawn as
  // selected until the next one.
  const std::optional<Panel> open = p.state.flyout;
  const bool titles = column.width() >= dock::icon_title_width(s);
  for (std::size_t gi = 0; gi < groups.size(); ++gi) {
    const dock::IconGroup& ig = groups[gi];
    // `ig.group` is the index in the column and `gi` the index in the layout's result; the two
    // must not be swapped. The `front()` calls below need a group with at least one panel.
    const dock::DockGroup& g = c.groups[ig.group];
    if (ig.separator_y)
      p.draw->AddLine(v2(body.min_x + 4, *ig.separator_y), v2(body.max_x - 4, *ig.separator_y), dock_color(s.base));
    const dock::ScreenPoint size = dock::icon_group_size(s, c, g);
    // The grip above the icons drags the whole group. It lies over the top of the first
    // icon and comes first, so that the icon does not take the press from it.
    bool group_movable = true;
    for (Panel q : g.panels) group_movable = group_movable && movable(q);
    bool held = false;
    button(id_of("icon-grip", g.panels.front()), ig.grip, &held);
    if (p.interactive && dock::usable_rect(ig.grip) && ImGui::IsItemHovered() && group_movable)
      ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (group_movable && drag_starts(held)) {
      // The group's ghost stands where its icons start, at the size its flyout has.
      p.state.drag = TabDrag{g.panels.front(), press(), size, true, false,
                             {ig.grip.min_x, ig.icons_top, ig.grip.min_x + size.x, ig.icons_top + size.y}, g.panels};
      // The dragged group takes its icons along, so no flyout stays open beside them.
      p.state.flyout.reset();
    }
    for (const dock::IconSlot& icon : ig.icons) {
      if (!dock::usable_rect(icon.slot)) continue;
      const Panel q = icon.panel;
      const bool selected = open == q;
      bool held = false;
      const bool clicked = button(id_of("icon", q), icon.slot, &held);
      const bool hovered = p.interactive && ImGui::IsItemHovered();
      const std::string title = text(q);
      p.draw->PushClipRect(v2(icon.slot.min_x, icon.slot.min_y), v2(icon.slot.max_x, icon.slot.max_y), true);
      if (selected || hovered)
        p.draw->AddRectFilled(v2(icon.slot.min_x + 2, icon.slot.min_y + 2), v2(icon.slot.max_x - 2, icon.slot.max_y - 2),
                              dock_color(dock::outline_fill(s.further[0])), 3);
      // The keyboard's place among the icons.
      if (p.interactive && keyboard_focused())
        p.draw->AddRect(v2(icon.slot.min_x + 1, icon.slot.min_y + 1), v2(icon.slot.max_x - 1, icon.slot.max_y - 1),
                        dock_color(s.further[0]), 3, 0, 1.0f);
      const ImU32 ink = dock_color(selected ? s.further[3] : s.further[4]);
      // A panel without a picture of its own has its initial in an outline instead.
      const bool pictured = p.panels.draw_icon && p.panels.draw_icon(q, icon.icon);
      if (!pictured) p.draw->AddRect(v2(icon.icon.min_x, icon.icon.min_y), v2(icon.icon.max_x, icon.icon.max_y), ink, 3);
      if (!pictured && !title.empty()) {
        const char letter[2] = {static_cast<char>(std::toupper(static_cast<unsigned char>(title[0]))), 0};
        const ImVec2 ls = ImGui::CalcTextSize(letter);
        p.draw->AddText(v2((icon.icon.min_x + icon.icon.max_x - ls.x) / 2, (icon.icon.min_y + icon.icon.max_y - ls.y) / 2),
                        ink, letter);
      }
      if (titles)
        p.draw->AddText(v2(icon.icon.max_x + 6, (icon.slot.min_y + icon.slot.max_y - ImGui::GetFontSize()) / 2), ink,
                        title.c_str());
      p.draw->PopClipRect();
      if (!titles && hovered && !held) ImGui::SetTooltip("%s", title.c_str());
      // Reported for each icon with a usable slot, also when input is blocked.
      p.out.tabs.push_back({q, icon.slot, selected});
      // A click on the selected icon closes its flyout. A click on another opens that one and
      // queues its activation, so the group's active panel follows what the flyout shows.
      if (clicked) {
        if (selected) {
          p.state.flyout.reset();
        } else {
          p.state.flyout = q;
          queue(dock::change::Activate{q});
          p.out.changed_panel = q;
        }
      }
      if (movable(q) && drag_starts(held)) {
        // One panel leaves at its column's expanded width and the height a docked panel
        // floats at, held where the pointer took its icon.
        const dock::ScreenPoint at = press();
        TabDrag d{q, at,
                  dock::panel_float_size(*p.panels.host, q, {c.width, kIconPanelFloatHeight}, true, s.tab_bar_height,
                                         p.state.measured(q), s.metrics[0] + s.tab_bar_height)};
        // The grab point is measured from the icon's corner: a press 12 right of it and 5 below
        // gives {12, 5}. The clamp keeps it within the slot.
        d.grab = {std::clamp(at.x - icon.slot.min_x, 0.0f, icon.slot.width()),
                  std::clamp(at.y - icon.slot.min_y, 0.0f, icon.slot.height())};
        p.state.drag = d;
        p.state.flyout.reset();
      }
    }
    // Comes after the group's icons, so a flyout opened by a click is requested in the same frame.
    // When the click falls in a later group than the flyout that was open, the later request
    // overwrites the earlier one.
    if (p.state.flyout && std::find(g.panels.begin(), g.panels.end(), *p.state.flyout) != g.panels.end()) {
      // Cut to the visible body, because the group's icons may be partly scrolled out of it.
      const dock::ScreenRect anchor{column.min_x, std::max(ig.icons_top, body.min_y), column.max_x,
                              std::min(ig.icons_bottom, body.max_y)};
      const auto at = std::find(g.panels.begin(), g.panels.end(), *p.state.flyout) - g.panels.begin();
      // However small its group's stored height, a flyout is tall enough for its tab bar
      // and the least panel.
      // A panel with little to show opens no longer than its content needs.
      const float length = dock::flyout_length(size.y, p.state.measured(*p.state.flyout), s.tab_bar_height);
      // With a tab bar of 24 and a least panel extent of 60, a length of 50 is raised to 84.
      const dock::ScreenPoint shown{size.x, std::max(length, s.tab_bar_height + s.min_panel_extent)};
      p.flyout = FlyoutRequest{g.panels, static_cast<std::size_t>(at), g.minimized,
                               dock::flyout_rect(anchor, column, shown, flip, p.bounds), anchor};
    }
    // A drop on the group's part of the column joins it.
    dock::DropRegion region;
    // The regions cover the body without gaps: the first starts at its top, each ends where the
    // next group's grip begins, and the last reaches the bottom.
    region.rect = {body.min_x, gi == 0 ? body.min_y : ig.grip.min_y, body.max_x,
                   gi + 1 < groups.size() ? groups[gi + 1].grip.min_y : body.max_y};
    for (const dock::IconSlot& icon : ig.icons) region.tabs.emplace_back(icon.panel, icon.slot);
    region.panel = g.panels.front();
    region.allows_centre = p.panels.host->panel_flags(region.panel)[4];
    region.allows_split = false;
    if (dock::usable_rect(region.rect)) p.regions.push_back(std::move(region));
  }
}

}  // namespace

namespace {
float dock_alpha = 1.0f;  // the UI thread's, set by DockAlpha
}  // namespace

// Dock colours are premultiplied by their alpha and the toolkit wants them straight, so each
// channel is divided by it: 64 at alpha 128 becomes 64 * 255 / 128 = 127. The early return avoids
// dividing by zero, and the cap holds a channel larger than its alpha at 255. The fade then scales
// alpha alone: 128 at 0.5 gives 64.
ImU32 dock_color(dock::DockColor c) {
  if (c.a == 0) return 0;
  const auto straight = [&](std::uint8_t v) { return static_cast<unsigned>(std::min(255, v * 255 / c.a)); };
  const auto a = dock_alpha == 1.0f ? unsigned{c.a} : static_cast<unsigned>(std::lround(c.a * dock_alpha));
  return IM_COL32(straight(c.r), straight(c.g), straight(c.b), a);
}

// Fades the colours drawn through `dock_color` and the toolkit's own widgets together while the
// object lives. Nested fades multiply, so 0.5 inside 0.5 draws at 0.25. An alpha of exactly 1
// pushes nothing, and `pushed_` tells the destructor so.
DockAlpha::DockAlpha(float alpha) : outer_(dock_alpha), pushed_(alpha != 1.0f) {
  if (!pushed_) return;
  dock_alpha = outer_ * alpha;
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha * alpha);
}

// Pops the top of the toolkit's style stack, so these objects have to end in the reverse order of
// their creation, with no other style variable left pushed in between.
DockAlpha::~DockAlpha() {
  if (!pushed_) return;
  ImGui::PopStyleVar();
  dock_alpha = outer_;
}

// Flips the setting in place and returns true only in the frame it was chosen; the caller then
// sees the new value in `state`.
bool auto_collapse_entry(const dock::DockStyle& style, DockFrameState& state) {
  if (!gui::MenuItem(style.labels.auto_collapse_iconic.c_str(), nullptr, state.flyout_auto_close)) return false;
  state.flyout_auto_close = !state.flyout_auto_close;
  return true;
}

// Shows one side's columns in two rounds: first each column's bar and body, then the handles
// between neighbours. Does nothing without columns, a usable area or a host.
void show_dock_columns(ColumnPass& pass, const dock::node::Dock& d, const dock::ScreenRect& area) {
  if (d.columns.empty() || !dock::usable_rect(area) || !pass.panels.host) return;
  Pass f{pass};
  const bool flip = dock::columns_flipped(d.side, false);
  f.fill(area, pass.style.further[2]);
  const dock::ColumnPlacement placed = dock::place_columns(pass.style, *pass.panels.host, d.side, false, d.columns, area);
  for (std::size_t i = 0; i < placed.slots.size(); ++i) {
    const dock::ColumnSlot& slot = placed.slots[i];
    const dock::DockColumn& c = d.columns[slot.index];
    const auto key = dock::column_key_panel(c);
    // Ids and changes are addressed through the key panel, so a column without one is not drawn.
    if (!key || !dock::usable_rect(slot.rect)) continue;
    f.column_bar(c, *key, slot.rect, flip);
    // The same call with the same arguments as in the bar's own drawing, so the body starts
    // exactly where that bar ends.
    const dock::ScreenRect body = dock::column_bar(pass.style, slot.rect, flip).body;
    if (dock::usable_rect(body)) {
      // The pass's region list is shared by all columns. Remembering its length lets the cut below
      // touch only what this column adds.
      const std::size_t regions_from = pass.regions.size();
      std::vector<float> heights;
      float content = dock::icon_column_height(pass.style, c);
      if (!c.iconic) {
        heights = dock::column_group_heights(pass.style, *pass.panels.host, c, body.height());
        content = 0;
        for (float h : heights) content += h;
      }
      const dock::ScreenRect layout = f.scrolled(*key, body, content);
      // The toolkit tests the pointer against the clip rectangle too, so icons and tabs scrolled
      // out of the body cannot be hovered or pressed.
      ImGui::PushClipRect(v2(body.min_x, body.min_y), v2(body.max_x, body.max_y), true);
      if (c.iconic)
        f.icon_body(c, body, layout, slot.rect, flip);
      else
        f.expanded_body(c, body, layout, heights);
      ImGui::PopClipRect();
      // What was scrolled out of sight takes no drop.
      const auto cut = [&](dock::ScreenRect r) {
        // A rectangle wholly outside comes out with its minimum past its maximum: for a body from
        // 100 to 300, a tab at 320 to 340 becomes 320 to 300.
        return dock::ScreenRect{std::max(r.min_x, body.min_x), std::max(r.min_y, body.min_y), std::min(r.max_x, body.max_x),
                          std::min(r.max_y, body.max_y)};
      };
      for (std::size_t r = regions_from; r < pass.regions.size(); ++r) {
        dock::DropRegion& g = pass.regions[r];
        g.rect = cut(g.rect);
        if (g.tab_bar) g.tab_bar = cut(*g.tab_bar);
        for (auto& t : g.tabs) t.second = cut(t.second);
      }
    }
    // Drawn after the body and outside its clip, so the border lies on top of the contents.
    pass.draw->AddRect(v2(slot.rect.min_x, slot.rect.min_y), v2(slot.rect.max_x, slot.rect.max_y), dock_color(pass.style.base));
  }
  // Handles between columns; the divider beyond the last column is the split's.
  for (std::size_t i = 0; i + 1 < placed.slots.size(); ++i) {
    const dock::ColumnSlot& slot = placed.slots[i];
    const auto key = dock::column_key_panel(d.columns[slot.index]);
    if (!key || slot.width < 1.0f) continue;
    // The edge facing the next column, which is the left one where the order is flipped.
    const float trail = flip ? slot.rect.min_x : slot.rect.max_x;
    // Starts below the column bar, so the handle does not take presses meant for the collapse
    // button or the bar's drag area.
    const dock::ScreenRect handle{trail - kHandleReach, slot.rect.min_y + pass.style.column_bar_height, trail + kHandleReach,
                            slot.rect.max_y};
    if (!dock::usable_rect(handle)) continue;
    const float delta = f.column_handle(id_of("column-resize", *key), handle, false,
                                        dock::column_resize_range(placed, i, pass.bounds.width()));
    if (delta == 0 || pass.state.drag) continue;
    for (auto& change : dock::column_resize_changes(placed, d.columns, i, pass.bounds.width(), delta, flip))
      f.queue(std::move(change));
  }
}

// Shows the requested flyout in a window of its own and decides whether it stays open. The request
// was made in this frame, so the window follows its column when that moves or is resized.
void show_flyout(ColumnPass& pass) {
  if (!pass.flyout) {
    // Its panel is no longer in an iconic column.
    pass.state.flyout.reset();
    return;
  }
  const FlyoutRequest& r = *pass.flyout;
  if (!dock::usable_rect(r.rect) || r.panels.empty()) return;
  ImGui::SetNextWindowPos(v2(r.rect.min_x, r.rect.min_y));
  ImGui::SetNextWindowSize(v2(r.rect.width(), r.rect.height()));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, v2(0, 0));
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollWithMouse;
  const bool shown = gui::Begin(kFlyoutWindow, nullptr, flags);
  // The zero padding is wanted for the flyout's window alone and is popped before the contents are
  // drawn. The toolkit needs the matching End even when Begin returns false, which is why it
  // stands outside the `if`.
  ImGui::PopStyleVar();
  if (shown) {
    // Raised in each frame, since a click on another window would otherwise put that one over the
    // flyout.
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    // Only changes queued from here on come from the flyout; earlier activations belong to the
    // columns and must not switch it.
    const std::size_t queued = pass.out.changes.size();
    pass.show_group(id_of("flyout", r.panels.front()), r.panels, r.active, r.minimized, r.rect);
    // A tab chosen in the flyout is the one it shows from now on.
    for (std::size_t i = queued; i < pass.out.changes.size(); ++i)
      if (const auto* a = std::get_if<dock::change::Activate>(&pass.out.changes[i]);
          a && std::find(r.panels.begin(), r.panels.end(), a->panel) != r.panels.end())
        pass.state.flyout = a->panel;
    ImGui::GetWindowDrawList()->AddRect(v2(r.rect.min_x, r.rect.min_y), v2(r.rect.max_x, r.rect.max_y),
                                        dock_color(pass.style.base));
  }
  ImGui::End();
  // With automatic closing off, the flyout stays until its icon is clicked again or a drag from
  // the icons closes it.
  if (!pass.interactive || !pass.state.flyout_auto_close || pass.state.drag) return;
  const ImVec2 m = ImGui::GetIO().MousePos;
  const dock::ScreenPoint at{m.x, m.y};
  // A press on the anchor does not count as outside. Closing on the press would let the icon's
  // click, which comes on release, find the flyout closed and open it again. An open popup also
  // holds the flyout, so a menu can be used without losing it.
  const bool outside = ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !dock::contains_point(r.rect, at) && !dock::contains_point(r.anchor, at) &&
                       !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
  // Escape works wherever the pointer is, under the same conditions checked above; a held key does
  // not repeat.
  if (outside || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) pass.state.flyout.reset();
}

}  // namespace quodra::ui
