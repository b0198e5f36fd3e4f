/*
 * Paints the view caption, the axis icon and the padlock, and runs the icon's pointer and keyboard
 * handling. axis_icon_geometry is the one source of the icon's position: painting, hit boxes and
 * hover highlight all derive from it, so they turn together with the view. ucs_icon_interaction
 * belongs inside the canvas window's frame and runs on each frame the icon is shown, because its
 * items and its popup exist only while they are submitted.
 */
#include "ui/canvas/canvas_marks.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

#include "ui/canvas/canvas_popups.h"
#include "ui/gpu/canvas_view.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/command_line_state.h"
#include "ui/shell/raw_input.h"

namespace quodra::ui {

namespace {

// Shared by draw_view_label and view_label_box, so the reported box stays on the painted text.
constexpr float kCaptionSize = 11.5f, kCaptionLeft = 10.0f, kCaptionTop = 8.0f;
constexpr float kAxisLabelSize = 13.0f, kAxisLabelAt = 70.0f;
constexpr const char* kUcsMenu = "ucs_icon_menu";
// Both the items and the focus test hash these names, so they must stay the same for the two.
constexpr const char* kUcsArmIds[2] = {"ucs_x", "ucs_y"};

ScreenPoint along(ScreenPoint o, ScreenPoint d, float k) { return {o.x + d.x * k, o.y + d.y * k}; }

// The strip of one arm, 8 points either side of it from 8 points behind the origin to
// `reach` along it, as an upright box.
MarkRect arm_box(ScreenPoint o, ScreenPoint d, float reach) {
  // The arm direction turned by a quarter; as d has unit length, t and w are in points.
  const ScreenPoint n{-d.y, d.x};
  // Starts inside out, so the first corner sets all four sides. On a slanted arm the upright box
  // is wider than the strip and also takes in points beside the arm.
  MarkRect r{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (float t : {-8.0f, reach})
    for (float w : {-8.0f, 8.0f}) {
      const ScreenPoint p{o.x + d.x * t + n.x * w, o.y + d.y * t + n.y * w};
      r.min_x = std::min(r.min_x, p.x), r.max_x = std::max(r.max_x, p.x);
      r.min_y = std::min(r.min_y, p.y), r.max_y = std::max(r.max_y, p.y);
    }
  return r;
}

// A label anchored at a point by the direction it lies in from the origin.
void draw_axis_label(ImDrawList& draw, ScreenPoint at, ScreenPoint d, const char* text, ImU32 colour) {
  const ImVec2 size = ImGui::GetFont()->CalcTextSizeA(kAxisLabelSize, FLT_MAX, 0.0f, text);
  // The text grows away from the icon. Without twist, "X" starts at its anchor and is centred
  // vertically, while "Y" is centred horizontally and ends at its anchor.
  const float x = d.x > 0.5f ? at.x : d.x < -0.5f ? at.x - size.x : at.x - size.x / 2;
  const float y = d.y > 0.5f ? at.y : d.y < -0.5f ? at.y - size.y : at.y - size.y / 2;
  draw.AddText(ImGui::GetFont(), kAxisLabelSize, {x, y}, colour, text);
}

}  // namespace

MarkRect view_label_box(const MarkRect& rect) {
  const ImVec2 size = ImGui::GetFont()->CalcTextSizeA(kCaptionSize, FLT_MAX, 0.0f, tr(kViewCaption));
  const float x = rect.min_x + kCaptionLeft, y = rect.min_y + kCaptionTop;
  return {x, y, x + size.x, y + size.y};
}

void draw_view_label(ImDrawList& draw, const MarkRect& rect) {
  draw.AddText(ImGui::GetFont(), kCaptionSize, {rect.min_x + kCaptionLeft, rect.min_y + kCaptionTop},
               packed(theme_palette()[palette_index::kModelNeutral]), tr(kViewCaption));
}

AxisIcon axis_icon_geometry(const MarkRect& rect, double twist) {
  const bool finite = std::isfinite(twist);
  const float c = finite ? float(std::cos(twist)) : 1.0f, s = finite ? float(std::sin(twist)) : 0.0f;
  const float a = kAxisArm;
  AxisIcon icon;
  // Screen y runs downwards, hence the negated terms: a quarter turn gives an X arm of (0, -1) and
  // a Y arm of (-1, 0).
  icon.x_dir = {c, -s};
  icon.y_dir = {-s, -c};
  // Shifts the origin so that the leftmost and lowest of the origin and both arm tips keep their
  // margins. At 180° both arms point the other way, and the origin lands 96 points from the left
  // and 94 from the bottom. Labels are not counted.
  icon.origin.x = rect.min_x + 36 - std::min({0.0f, a * c, -a * s});
  icon.origin.y = rect.max_y - 34 - std::max({0.0f, -a * s, -a * c});
  return icon;
}

void draw_axis_icon(ImDrawList& draw, const MarkRect& rect, double twist) {
  const AxisIcon icon = axis_icon_geometry(rect, twist);
  const ImU32 colour = packed(theme_palette()[palette_index::kModelNeutral]);
  const ScreenPoint o = icon.origin;
  for (const ScreenPoint d : {icon.x_dir, icon.y_dir}) {
    const ScreenPoint end = along(o, d, kAxisArm);
    gpu::add_window_line(draw, {o.x, o.y}, {end.x, end.y}, colour, 1.0f);
  }
  // A 9 × 9 square on its edge's centre line; the painter strokes half a point inside the
  // rectangle it is given.
  draw.AddRect({o.x - 5.0f, o.y - 5.0f}, {o.x + 5.0f, o.y + 5.0f}, colour, 0.0f, 0, 1.0f);
  // The anchor at 70 leaves 10 points between the arm's end and its label.
  draw_axis_label(draw, along(o, icon.x_dir, kAxisLabelAt), icon.x_dir, tr("X"), colour);
  draw_axis_label(draw, along(o, icon.y_dir, kAxisLabelAt), icon.y_dir, tr("Y"), colour);
}

std::array<MarkRect, 2> ucs_icon_hit_boxes(const MarkRect& rect, double twist) {
  const AxisIcon icon = axis_icon_geometry(rect, twist);
  return {arm_box(icon.origin, icon.x_dir, 80), arm_box(icon.origin, icon.y_dir, 82)};
}

bool over_ucs_icon(const MarkRect& rect, double twist, ScreenPoint at) {
  const std::array<MarkRect, 2> boxes = ucs_icon_hit_boxes(rect, twist);
  // A box counts only where it lies on the canvas.
  return rect.contains(at) && (boxes[0].contains(at) || boxes[1].contains(at));
}

bool ucs_icon_focused(unsigned region_id) {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  if (!g || g->NavId == 0) return false;
  for (const char* arm : kUcsArmIds)
    if (g->NavId == ImHashStr(arm, 0, region_id)) return true;
  return false;
}

void ucs_icon_interaction(AppState& app, const MarkRect& rect, double twist) {
  ImGuiWindow& window = *ImGui::GetCurrentWindow();
  const std::array<MarkRect, 2> boxes = ucs_icon_hit_boxes(rect, twist);
  // One item per arm box, so that the toolkit's hovering, clicks of either button and a
  // Space press on the focused box all reach the icon as they reach any other control.
  // A long touch moved the pointer to its point: it counts on a box the pointer is over.
  std::vector<ImVec2> long_touches;
  for (const RawEvent& e : command_line_state(app).frame_events)
    if (const auto* t = std::get_if<LongTouchEvent>(&e)) long_touches.emplace_back(float(t->x), float(t->y));
  bool over = false, clicked = false;
  for (std::size_t arm = 0; arm < 2; ++arm) {
    ImRect box(boxes[arm].min_x, boxes[arm].min_y, boxes[arm].max_x, boxes[arm].max_y);
    // Clips to the window and then to the canvas, so a part of a box that is out of sight takes no
    // input. A box left empty is skipped below.
    box.ClipWithFull(window.ClipRect);
    box.ClipWithFull(ImRect(rect.min_x, rect.min_y, rect.max_x, rect.max_y));
    const ImGuiID id = ImHashStr(kUcsArmIds[arm], 0, window.IDStack.back());
    // ItemAdd must come before ButtonBehavior, since it registers the box for hovering and
    // keyboard navigation.
    if (box.GetWidth() <= 0 || box.GetHeight() <= 0 || !ImGui::ItemAdd(box, id)) continue;
    bool hovered = false, held = false;
    // Accumulates with |=, so a click on the X arm is not lost when the Y arm reports none.
    clicked |= ImGui::ButtonBehavior(box, id, &hovered, &held,
                                     ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    // Requires hovered as well as the position, so a long touch on a popup covering the box does
    // not count.
    clicked |= hovered && std::ranges::any_of(long_touches, [&](ImVec2 at) { return box.Contains(at); });
    ImGui::RenderNavHighlight(box, id);
    over |= hovered;
  }
  if (over) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    ImGui::SetTooltip("UCS icon: World Coordinate System");
    const AxisIcon icon = axis_icon_geometry(rect, twist);
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    draw.PushClipRect({rect.min_x, rect.min_y}, {rect.max_x, rect.max_y}, true);
    const ImU32 colour = packed(theme_palette()[palette_index::kHoverHighlight]);
    // Either box highlights both arms, at 2 points wide over the 1-point lines of the icon.
    for (const ScreenPoint d : {icon.x_dir, icon.y_dir}) {
      const ScreenPoint end = along(icon.origin, d, kAxisArm);
      gpu::add_window_line(draw, {icon.origin.x, icon.origin.y}, {end.x, end.y}, colour, 2.0f);
    }
    draw.PopClipRect();
  }
  // Opening happens only on the frame of the click, but BeginPopup has to run on every frame to
  // keep the menu up. Both calls need the same id stack level, because the popup's id depends on
  // it.
  if (clicked) ImGui::OpenPopup(kUcsMenu);
  bool hide = false;
  if (ImGui::BeginPopup(kUcsMenu)) {
    ucs_icon_menu(app, hide);
    ImGui::EndPopup();
  }
  // Runs after the popup has ended and also while the menu is closed, when hide is still false.
  carry_out_ucs_icon_menu(app, hide);
}

void draw_lock_glyph(ImDrawList& draw, float x, float y, Rgba colour) {
  const ImU32 k = packed(colour);
  draw.AddRectFilled({x - 3.5f, y - 1}, {x + 3.5f, y + 4}, k, 1.0f);
  if (colour == Rgba{0, 0, 0, 0}) return;
  // An open path from the body's top edge up, across and down again; with no closing flag the
  // bottom stays open. Together with the body the glyph runs from y - 4 to y + 4.
  const ImVec2 shackle[4] = {{x - 2, y - 1}, {x - 2, y - 4}, {x + 2, y - 4}, {x + 2, y - 1}};
  draw.AddPolyline(shackle, 4, k, ImDrawFlags_None, 1.2f);
}

}  // namespace quodra::ui
