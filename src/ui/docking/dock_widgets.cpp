/*
 * Builds the dock's interactive pieces on ImGui: splitters, window-edge grips and title bars,
 * along with the painting of previews and drag ghosts. Pointer input goes through invisible
 * buttons whose state is collected in a HandleResponse, while sizes, limits and changes are worked
 * out by helpers in the dock namespace. State that must outlive a frame sits in ImGui storage (the
 * focus marker of a drag, the window focus record) or in the drag object that the caller passes to
 * resize_handles. The helpers that ask about the current item depend on call order: they must run
 * after the handle's button and before another item is submitted.
 */
#include "ui/docking/dock_widgets.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "dock/ui_ids.h"
#include "ui/docking/dock_columns.h"
#include "ui/look/context_memory.h"
#include "ui/look/elide_text.h"
#include "ui/look/paint_helpers.h"
#include "ui/observe/observe_ui.h"

namespace quodra::ui {

namespace {

constexpr float kWindowKeyStep = 8.0f;  // an arrow key press moves a window edge this far
constexpr float kLargestHandle = 1'000'000.0f;

// Rejects NaN, infinite, empty, inverted and huge rectangles before they reach ImGui, whose
// InvisibleButton asserts on a zero size. The finite test comes first, so the width and height are
// computed from real numbers.
bool widget_usable(const dock::ScreenRect& r) {
  return std::isfinite(r.min_x) && std::isfinite(r.min_y) && std::isfinite(r.max_x) && std::isfinite(r.max_y) &&
         r.width() > 0 && r.height() > 0 && r.width() <= kLargestHandle && r.height() <= kLargestHandle;
}

void fill_rect(ImDrawList* draw, const dock::ScreenRect& r, dock::DockColor c) {
  draw->AddRectFilled(v2(r.min_x, r.min_y), v2(r.max_x, r.max_y), dock_color(c));
}

// Registers an invisible button over `r` and reads how it was used.
HandleResponse sense(const char* id, const dock::ScreenRect& r) {
  // This moves the layout cursor to the rectangle and does not put it back, so callers place
  // whatever follows by absolute position.
  ImGui::SetCursorScreenPos(v2(r.min_x, r.min_y));
  ImGui::InvisibleButton(id, v2(r.width(), r.height()));
  HandleResponse h;
  h.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenOverlapped);
  // True from the press onward, even before the pointer has moved.
  h.dragged = ImGui::IsItemActive();
  h.focused = ImGui::IsItemFocused();
  // A click needs the release over the item and a pointer that stayed less than 4 pixels from the
  // press; the limit is squared. A stray of (3, 2) gives 13 and counts, while (4, 0) gives 16 and
  // does not.
  h.clicked = ImGui::IsItemDeactivated() && ImGui::IsItemHovered() &&
              ImGui::GetIO().MouseDragMaxDistanceSqr[0] < 16.0f;
  h.double_clicked = h.hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
  return h;
}

// The focus shows only while the keyboard moves it, not after a click.
bool focus_shown(const HandleResponse& h) { return h.focused && !GImGui->NavDisableHighlight; }


// Key repeat is off, so a key held down gives one step per press.
bool key_pressed(ImGuiKey_ key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

// A focused handle keeps the arrow keys it moves with: the keyboard navigation's move
// in those directions this frame is dropped, so that the focus stays on the handle. With
// Ctrl or Command held the keys are not the handle's, and the focus moves.
void keep_arrow_keys(bool across, bool along) {
  ImGuiContext& g = *GImGui;
  // Tab moves are left alone, so the keyboard can still leave the handle.
  if (!g.NavMoveSubmitted || (g.NavMoveFlags & ImGuiNavMoveFlags_Tabbing) || command_held()) return;
  const bool horizontal = g.NavMoveDir == ImGuiDir_Left || g.NavMoveDir == ImGuiDir_Right;
  const bool vertical = g.NavMoveDir == ImGuiDir_Up || g.NavMoveDir == ImGuiDir_Down;
  if ((horizontal && across) || (vertical && along)) ImGui::NavMoveRequestCancel();
}

// A handle focused by its own drag lets go of the focus when the drag ends; one focused
// before (from the keyboard, or by a click without a drag) keeps it.
void hold_focus_while_dragged(ImGuiID item, bool had_focus) {
  // The marker lives in the window's state storage under a key seeded with the item's id, so each
  // handle remembers for itself whether its focus came from the pointer.
  ImGuiStorage* memory = ImGui::GetStateStorage();
  const ImGuiID marker = ImHashStr("pointer-focus", 0, item);
  const bool stopped = ImGui::IsItemDeactivated();
  // A press let go where it was made is a click: the focus it gave is the user's.
  const bool moved = ImGui::GetIO().MouseDragMaxDistanceSqr[0] >= 16.0f;
  // On the release frame the marker counts only if the pointer travelled at least 4 pixels; on
  // earlier frames it is passed as stored.
  const dock::DragFocusAction a = dock::hold_focus_while_dragging(ImGui::IsItemActivated(), stopped, had_focus,
                                                                 memory->GetBool(marker) && (!stopped || moved));
  if (a.set_marker) memory->SetBool(marker, true);
  if (a.clear_marker) memory->SetBool(marker, false);
  // Focus that has meanwhile gone to another item is left where it is.
  if (a.release_focus && GImGui->NavId == item) GImGui->NavId = 0;
}

}  // namespace

// One frame of a splitter. A disabled handle, or one without a sense area, yields an empty result
// and submits no button. `draw` may be null: the handle then still senses and reports its change
// but paints no bar.
ResizeHandleResult resize_handle(ImDrawList* draw, const ResizeHandleSpec& s, bool enabled) {
  ResizeHandleResult out;
  const auto area = dock::handle_sense_area(s.rect, s.grab_margin, s.step, s.vertical, s.range);
  if (!enabled || !area) return out;
  const std::string id(s.id);
  const ImGuiID item = ImGui::GetID(id.c_str());
  // Read before the button is submitted, because a press on it can move the focus there in the
  // same frame and hide where the focus was before.
  const bool had_focus = GImGui->NavId == item;
  HandleResponse& h = out.response = sense(id.c_str(), *area);
  // The bar lies across its movement: a handle moving up and down is a horizontal bar.
  std::optional<ObservedValue> value;
  if (s.range) value = ObservedValue{s.range->value, s.range->minimum, s.range->maximum, s.step};
  observe_splitter_here(std::string(s.label), s.vertical, value);
  hold_focus_while_dragged(item, had_focus);

  float pointer = 0;
  if (h.dragged) {
    // The change is this frame's movement, not the distance since the press, so the caller has to
    // apply it every frame.
    const ImVec2 d = ImGui::GetIO().MouseDelta;
    pointer = s.vertical ? d.y : d.x;
  }
  dock::HandleKeys keys;
  if (h.focused) {
    // A handle keeps only the arrow pair along its own movement; the other pair still moves the
    // focus.
    keep_arrow_keys(!s.vertical, s.vertical);
    // During a drag the keys are ignored, so pointer and keyboard never move the handle in the
    // same frame.
    if (!h.dragged && !command_held()) {
      keys.toward_start = key_pressed(s.vertical ? ImGuiKey_UpArrow : ImGuiKey_LeftArrow);
      keys.toward_end = key_pressed(s.vertical ? ImGuiKey_DownArrow : ImGuiKey_RightArrow);
    }
  }
  // Pointer, keys and the requests taken for this item are merged into a single change, so all
  // three go through the same step, range and inversion.
  const std::vector<dock::HandleRequest> requests = take_requests_here(item);
  out.change = dock::handle_change(pointer, 1.0f, keys, requests, s.step, s.range, s.invert);

  // One colour is painted at most: the drag wins over the focus, and the focus over the hover.
  if (draw) {
    if (h.dragged)
      fill_rect(draw, s.rect, s.active);
    else if (focus_shown(h))
      fill_rect(draw, s.rect, s.focus);
    else if (h.hovered)
      fill_rect(draw, s.rect, s.hover);
  }
  if (h.hovered || h.dragged) ImGui::SetMouseCursor(s.vertical ? ImGuiMouseCursor_ResizeNS : ImGuiMouseCursor_ResizeEW);
  return out;
}

namespace {

// Folds the upper half of the id into the lower, since ImGui's storage keys have 32 bits:
// 0x0000000500000003 becomes 0x00000006.
ImGuiID storage_key(dock::UiId id) { return static_cast<ImGuiID>(id ^ (id >> 32)); }

// Where the shell's word on the window's focus is kept.
ImGuiID reported_focus_key() { return storage_key(dock::ui_id_from_text_c("velder-ui-window-has-focus")); }

}  // namespace

void report_window_focus(bool focused) {
  // Without context memory the report is dropped, and window_focus_lost then answers false.
  if (ImGuiStorage* m = context_memory()) m->SetInt(reported_focus_key(), focused ? 1 : 0);
}

// Answers with the change in focus, not the plain state. The last record is kept in context memory
// with its frame number, because drag_input_snapshot and each resize_handles call may ask within
// one frame.
bool window_focus_lost() {
  ImGuiStorage* m = context_memory();
  if (!m) return false;
  // Until a first report arrives, the window counts as focused.
  const bool focused = m->GetInt(reported_focus_key(), 1) != 0;
  // Each context is one window of the operating system: its root viewport.
  const dock::UiId record = dock::window_focus_id(dock::kRootViewportId);
  const ImGuiID frame_key = storage_key(record), values_key = storage_key(dock::child_id_from_text(record, "values"));
  std::optional<dock::FrameEdgeRecord> stored;
  // The default of -1 marks that nothing was stored yet; `stored` then stays empty.
  if (const int frame = m->GetInt(frame_key, -1); frame >= 0) {
    // Bit 1 holds the previous focus and bit 2 the current one, so a focus just lost is stored as
    // 1. The packing at the end of the function must match.
    const int bits = m->GetInt(values_key, 0);
    stored = dock::FrameEdgeRecord{static_cast<std::uint64_t>(frame), (bits & 1) != 0, (bits & 2) != 0};
  }
  const auto frame = static_cast<std::uint64_t>(std::max(ImGui::GetFrameCount(), 0));
  const dock::FrameEdgeUpdate u = dock::update_frame_edge(stored, frame, focused);
  m->SetInt(frame_key, static_cast<int>(u.record.frame));
  m->SetInt(values_key, (u.record.previous ? 1 : 0) | (u.record.current ? 2 : 0));
  return u.turned_off;
}

DragInputSnapshot drag_input_snapshot() {
  DragInputSnapshot s;
  const ImGuiIO& io = ImGui::GetIO();
  s.modifier_held = command_held();
  s.window_focused = !window_focus_lost();
  // ImGui marks a missing mouse with an invalid position, so the pointer is left empty rather than
  // passed on as a huge negative point.
  if (ImGui::IsMousePosValid(&io.MousePos)) s.pointer = dock::ScreenPoint{io.MousePos.x, io.MousePos.y};
  s.pointer_gone = !ImGui::IsMousePosValid(&io.MousePos);
  // Any mouse button counts as held, but only the left one as released.
  s.button_held = ImGui::IsAnyMouseDown();
  s.primary_released = ImGui::IsMouseReleased(ImGuiMouseButton_Left);
  s.escape_pressed = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  return s;
}

// One frame of the grips around a window. `drag` belongs to the caller and carries the anchor from
// the press to the release; with `enabled` false it is not touched. The focus check stands left of
// the `||` so that it runs, and updates its record, even when the caller already cancels.
ResizeOutcome resize_handles(std::string_view id, std::string_view label, dock::ScreenPoint smallest,
                             dock::ScreenPoint largest, const dock::ScreenRect& current, const dock::ScreenRect& bounds,
                             std::optional<WindowResizeDrag>& drag, bool enabled, bool cancel) {
  ResizeOutcome out;
  if (!enabled) return out;
  // A drag ends where the window is when its window loses the focus, as on Escape.
  cancel = window_focus_lost() || cancel;
  const auto [lo, hi] = dock::effective_size_limits(smallest, largest);
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  const bool pointer_known = ImGui::IsMousePosValid(&mouse);
  ImGui::PushID(std::string(id).c_str());
  for (const dock::EdgeHandle& e : dock::edge_handles(current)) {
    if (!widget_usable(e.rect)) continue;
    const std::string text(e.id_text);
    const ImGuiID item = ImGui::GetID(text.c_str());
    const bool had_focus = GImGui->NavId == item;
    const HandleResponse h = sense(text.c_str(), e.rect);
    observe_item_here(std::string(label), "grip");
    hold_focus_while_dragged(item, had_focus);
    if (h.hovered || h.dragged)
      ImGui::SetMouseCursor(e.dx == 0   ? ImGuiMouseCursor_ResizeNS
                            : e.dy == 0 ? ImGuiMouseCursor_ResizeEW
                            : e.dx == e.dy ? ImGuiMouseCursor_ResizeNWSE
                                           : ImGuiMouseCursor_ResizeNESW);
    // The anchor is taken at the point of the press, not at the present pointer, so movement
    // within the first frame is not lost. The item id stored with it ties the drag to this one
    // grip.
    if (ImGui::IsItemActivated()) {
      const ImVec2 press = ImGui::GetIO().MouseClickedPos[0];
      if (auto a = dock::start_resize(current, {press.x, press.y}, e.dx, e.dy)) {
        drag = WindowResizeDrag{item, *a};
        out.started = item;
      }
    }
    float kx = 0, ky = 0;
    if (h.focused) keep_arrow_keys(true, true);
    if (h.focused && !h.dragged && !command_held()) {
      // Opposite arrows pressed in the same frame cancel out to zero.
      kx = (key_pressed(ImGuiKey_RightArrow) ? kWindowKeyStep : 0) - (key_pressed(ImGuiKey_LeftArrow) ? kWindowKeyStep : 0);
      ky = (key_pressed(ImGuiKey_DownArrow) ? kWindowKeyStep : 0) - (key_pressed(ImGuiKey_UpArrow) ? kWindowKeyStep : 0);
    }
    std::optional<dock::ScreenRect> next;
    // The release frame is included, so the last bit of movement still counts.
    if (h.dragged || ImGui::IsItemDeactivated()) {
      if (drag && drag->handle == item && pointer_known)
        next = dock::resize_rect(drag->anchor, {mouse.x, mouse.y}, bounds, lo, hi);
    } else if (kx != 0 || ky != 0) {
      // A key press is played as a small drag from the lower right corner, so it obeys the same
      // limits and bounds as the pointer. With that corner at (400, 300), the right arrow drags
      // from there to (408, 300).
      if (auto a = dock::start_resize(current, {current.max_x, current.max_y}, e.dx, e.dy))
        next = dock::resize_rect(*a, {current.max_x + kx, current.max_y + ky}, bounds, lo, hi);
    }
    // A cancelled frame reports no change, and neither does a rectangle equal to the current one.
    if (!cancel && next && *next != current) {
      out.changed = true;
      out.rect = *next;
    }
    // Cleared only after the new rectangle is computed, since the release frame still needs the
    // anchor.
    if (drag && drag->handle == item && (cancel || !ImGui::IsMouseDown(ImGuiMouseButton_Left))) drag.reset();
    if (e.id_text == "resize" && (h.hovered || h.dragged || h.focused)) out.grip = e.rect;
    out.handles.push_back(h);
  }
  ImGui::PopID();
  return out;
}

// Returns an empty string when even the shortened text does not fit, with half a pixel of
// tolerance: for a width of 80, text of 80.4 is kept and 80.6 is dropped. The negated test also
// turns away NaN.
std::string elided_title(std::string_view text, float max_width) {
  if (!(max_width > 0)) return {};
  ElidedText shown = elide_single_line(text, ImGui::GetFontSize(), max_width);
  return shown.width <= max_width + 0.5f ? std::move(shown.text) : std::string();
}

// Paints the bar and senses its title, menu and close areas. With `enabled` false everything is
// still painted, but the responses stay at their defaults.
DockBarResponses paint_dock_bar(ImDrawList* draw, const DockBarSpec& content, const dock::ScreenRect& bar,
                                const DockBarStyle& style, bool enabled) {
  DockBarResponses out;
  if (!widget_usable(bar)) return out;
  draw->PushClipRect(v2(bar.min_x, bar.min_y), v2(bar.max_x, bar.max_y), true);
  fill_rect(draw, bar, style.background);
  const dock::DockBarGeometry g = dock::dock_bar_geometry(bar, content.menu, content.close, style.mirrored);
  const std::string id(content.id);
  if (enabled && widget_usable(g.title)) {
    out.bar = sense(id.c_str(), g.title);
    if (!content.label.empty()) observe_item_here(std::string(content.label), "button", true, std::nullopt);
    if (content.grab_cursor && out.bar.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  }
  if (!content.title.empty()) {
    // Six pixels stay free on each side, so a title area 100 wide leaves 88 for the text.
    const std::string shown = elided_title(content.title, std::max(g.title.width() - 12, 0.0f));
    if (!shown.empty()) {
      const ImVec2 size = ImGui::CalcTextSize(shown.c_str());
      const float x = style.mirrored ? g.title.max_x - 6 - size.x : g.title.min_x + 6;
      draw->AddText(v2(x, (bar.min_y + bar.max_y) / 2 - size.y / 2), dock_color(style.title), shown.c_str());
    }
  }
  if (focus_shown(out.bar) && g.title.width() > 2 && g.title.height() > 2)
    draw->AddRect(v2(g.title.min_x + 1, g.title.min_y + 1), v2(g.title.max_x - 1, g.title.max_y - 1),
                  dock_color(style.focus), 0, 0, 1.0f);
  // The menu and close buttons are nested under the bar's id, so their fixed names do not collide
  // between bars with different ids.
  ImGui::PushID(id.c_str());
  const auto button = [&](const char* name, const dock::ScreenRect& r) {
    HandleResponse h;
    if (enabled && widget_usable(r)) h = sense(name, r);
    return h;
  };
  const auto icon_colour = [&](const HandleResponse& h) {
    return dock_color(h.hovered || focus_shown(h) ? style.title : style.icon);
  };
  if (g.menu) {
    out.menu = button("menu", *g.menu);
    if (enabled && widget_usable(*g.menu) && !content.menu_label.empty())
      observe_item_here(std::string(content.menu_label), "button", true, std::nullopt);
    const float cx = (g.menu->min_x + g.menu->max_x) / 2, cy = (g.menu->min_y + g.menu->max_y) / 2;
    draw->AddTriangleFilled(v2(cx - 3.5f, cy - 1.5f), v2(cx + 3.5f, cy - 1.5f), v2(cx, cy + 2.5f), icon_colour(*out.menu));
  }
  if (g.close) {
    out.close = button("close", *g.close);
    if (enabled && widget_usable(*g.close) && !content.close_label.empty())
      observe_item_here(std::string(content.close_label), "button", true, std::nullopt);
    if (g.close_icon) {
      const dock::ScreenRect& i = *g.close_icon;
      const ImU32 c = icon_colour(*out.close);
      draw->AddLine(v2(i.min_x, i.min_y), v2(i.max_x, i.max_y), c, 1.2f);
      draw->AddLine(v2(i.max_x, i.min_y), v2(i.min_x, i.max_y), c, 1.2f);
    }
  }
  ImGui::PopID();
  draw->PopClipRect();
  return out;
}

void paint_resize_grip(ImDrawList* draw, const dock::ScreenRect& g, dock::DockColor c) {
  draw->AddLine(v2(g.min_x, g.max_y), v2(g.max_x, g.min_y), dock_color(c), 2.0f);
}

void paint_outlined_rect(ImDrawList* draw, const dock::ScreenRect& r, dock::DockColor c, bool filled) {
  if (!widget_usable(r)) return;
  if (filled) fill_rect(draw, r, dock::outline_fill(c));
  // The toolkit strokes centred on the path: inset by half the width to stay inside.
  draw->AddRect(v2(r.min_x + 1, r.min_y + 1), v2(r.max_x - 1, r.max_y - 1), dock_color(c), 0, 0, 2.0f);
}

void paint_tinted_rect(ImDrawList* draw, const dock::ScreenRect& r, dock::DockColor c) {
  if (!widget_usable(r)) return;
  fill_rect(draw, r, dock::tint_fill(c));
  draw->AddRect(v2(r.min_x + 1, r.min_y + 1), v2(r.max_x - 1, r.max_y - 1), dock_color(c), 0, 0, 2.0f);
}

// Either key counts on every platform; the handles give up their arrow keys while one is held.
bool command_held() {
  const ImGuiIO& io = ImGui::GetIO();
  return io.KeyCtrl || io.KeySuper;
}

// Returns a shifted copy; parts that are empty stay empty.
DropPreview DropPreview::moved(float dx, float dy) const {
  const auto by = [&](const std::optional<dock::ScreenRect>& r) -> std::optional<dock::ScreenRect> {
    if (!r) return std::nullopt;
    return dock::ScreenRect{r->min_x + dx, r->min_y + dy, r->max_x + dx, r->max_y + dy};
  };
  return {by(place), by(line), by(strip)};
}

void paint_drop_preview(ImDrawList* draw, const DropPreview& p, dock::DockColor accent) {
  if (p.place) paint_tinted_rect(draw, *p.place, accent);
  // The line and the strip in the full colour, above the highlight.
  for (const auto& r : {p.line, p.strip})
    if (r && widget_usable(*r)) fill_rect(draw, *r, accent);
}

// Paints the outline of what is dragged, with its titles in a strip along the top, clipped to the
// inside of the border.
void paint_drag_ghost(ImDrawList* draw, const dock::ScreenRect& r, const std::vector<std::string>& titles,
                      dock::DockColor accent, dock::DockColor text, float strip_height) {
  if (!widget_usable(r)) return;
  paint_outlined_rect(draw, r, accent, true);
  const float h = std::min(strip_height, r.height());
  // The clip takes 2 pixels from each side, so at 4 or less nothing is left for text.
  if (r.width() <= 4 || h <= 4) return;
  draw->PushClipRect(v2(r.min_x + 2, r.min_y + 2), v2(r.max_x - 2, r.min_y + h - 2), true);
  float x = r.min_x + 12;
  for (const std::string& t : titles) {
    // Each title gets the room that remains, and the row ends at the first one that does not fit.
    // In a ghost from 0 to 200 the first title starts at 12 with 176 of room; if it is 50 wide,
    // the next starts at 86 with 102.
    const float room = (r.max_x - 12) - x;
    if (!(room > 0)) break;
    const std::string shown = elided_title(t, room);
    if (shown.empty()) break;
    const ImVec2 size = ImGui::CalcTextSize(shown.c_str());
    draw->AddText(v2(x, r.min_y + h / 2 - size.y / 2), dock_color(text), shown.c_str());
    x += size.x + 24;
  }
  draw->PopClipRect();
}

}  // namespace quodra::ui
