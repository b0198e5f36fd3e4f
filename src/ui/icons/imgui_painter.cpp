// Icon shapes added to a toolkit draw list.
#include "ui/icons/imgui_painter.h"

#include <imgui.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace quodra::ui {
namespace {

// The icons' colours are premultiplied; the toolkit blends straight alpha.
ImU32 icon_packed(Rgba premultiplied) {
  // Packed unconverted, a colour would be multiplied by its alpha twice and come out too dark. A
  // premultiplied red of 100 at alpha 128 stands for a straight red of about 199.
  const Rgba c = straight_alpha(premultiplied);
  return IM_COL32(c.r, c.g, c.b, c.a);
}

// Anti-aliased edges one device pixel wide, however many pixels a point has: a zoomed
// icon keeps edges as sharp as one painted at that size unzoomed.
class DevicePixelFringe {
 public:
  // Holds the list's fringe for the length of one draw call. At a framebuffer scale of 2, a fringe
  // of 1 point becomes 0.5, which is one device pixel.
  explicit DevicePixelFringe(ImDrawList* list) : list_(list), kept_(list->_FringeScale) {
    const float pixels = ImGui::GetCurrentContext() ? ImGui::GetIO().DisplayFramebufferScale.x : 1.0f;
    // A zero, negative or non-finite scale leaves the fringe as it was instead of dividing by it.
    if (pixels > 0 && std::isfinite(pixels)) list->_FringeScale = kept_ / pixels;
  }
  // The list is shared with the rest of the interface, so the width must be put back before
  // anything else draws.
  ~DevicePixelFringe() { list_->_FringeScale = kept_; }
  // A copy would write the kept value back a second time, at the end of its own life.
  DevicePixelFringe(const DevicePixelFringe&) = delete;
  DevicePixelFringe& operator=(const DevicePixelFringe&) = delete;

 private:
  ImDrawList* list_;
  float kept_;
};

std::vector<ImVec2> icon_im_points(std::span<const IconPoint> points) {
  std::vector<ImVec2> out;
  out.reserve(points.size());
  for (const IconPoint& p : points) out.emplace_back(p.x, p.y);
  return out;
}

}  // namespace

// No closed flag is passed, so a closed outline has to arrive with its first point repeated at the
// end.
void ImGuiIconPainter::stroke_path(std::span<const IconPoint> points, Rgba colour, float width) {
  if (list_ == nullptr || points.size() < 2 || width <= 0 || colour.a == 0) return;
  const std::vector<ImVec2> pts = icon_im_points(points);
  const DevicePixelFringe fringe(list_);
  list_->AddPolyline(pts.data(), static_cast<int>(pts.size()), icon_packed(colour), ImDrawFlags_None, width);
}

// ImGui's fill here takes convex outlines only; a concave shape has to be split by the caller.
void ImGuiIconPainter::fill_path(std::span<const IconPoint> points, Rgba colour) {
  if (list_ == nullptr || points.size() < 3 || colour.a == 0) return;
  const std::vector<ImVec2> pts = icon_im_points(points);
  const DevicePixelFringe fringe(list_);
  list_->AddConvexPolyFilled(pts.data(), static_cast<int>(pts.size()), icon_packed(colour));
}

void ImGuiIconPainter::circle(IconPoint centre, float radius, Rgba colour, float width) {
  if (list_ == nullptr || width <= 0 || colour.a == 0) return;
  const DevicePixelFringe fringe(list_);
  // A segment count of 0 lets ImGui choose one from the radius.
  list_->AddCircle(ImVec2(centre.x, centre.y), radius, icon_packed(colour), 0, width);
}

void ImGuiIconPainter::disc(IconPoint centre, float radius, Rgba colour) {
  if (list_ == nullptr || colour.a == 0) return;
  const DevicePixelFringe fringe(list_);
  list_->AddCircleFilled(ImVec2(centre.x, centre.y), radius, icon_packed(colour));
}

void ImGuiIconPainter::fill_rect(IconPoint min, IconPoint max, Rgba colour) {
  if (list_ == nullptr || colour.a == 0) return;
  // ImGui adds an unrounded rectangle as a plain quad without an anti-aliased fringe, so no
  // DevicePixelFringe is needed.
  list_->AddRectFilled(ImVec2(min.x, min.y), ImVec2(max.x, max.y), icon_packed(colour));
}

void ImGuiIconPainter::text(IconPoint centre, float size, Rgba colour, std::string_view text) {
  if (list_ == nullptr || colour.a == 0 || text.empty() || ImGui::GetCurrentContext() == nullptr) return;
  ImFont* font = ImGui::GetFont();
  const char* begin = text.data();
  const char* end = begin + text.size();
  // FLT_MAX and a wrap width of 0 measure the text as one unwrapped line. The end pointer is
  // passed both here and to AddText because a string_view need not end in a null.
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, end);
  list_->AddText(font, size, ImVec2(centre.x - extent.x * 0.5f, centre.y - extent.y * 0.5f), icon_packed(colour),
                 begin, end);
}

}  // namespace quodra::ui
