#include "ui/gpu/drawing_picture.h"

#include <cmath>

namespace quodra::ui::gpu {

namespace {

double twist_or_zero(double t) { return std::isfinite(t) ? t : 0.0; }

}  // namespace

PixelRect picture_area(const PixelRect& rect, float margin) {
  // Whole points: a margin of half a point put every texel of the picture half a pixel
  // off the window's pixels, and the drawing shown blurred and shifted by it.
  const float mx = std::floor(rect.width() * margin), my = std::floor(rect.height() * margin);
  return {rect.min_x - mx, rect.min_y - my, rect.max_x + mx, rect.max_y + my};
}

std::optional<PixelRect> picture_placement(const PictureView& picture, const ViewTransform& view,
                                           const PixelRect& rect) {
  if (twist_or_zero(picture.view.twist) != twist_or_zero(view.twist)) return std::nullopt;
  const double k = view.scale / picture.view.scale;
  if (!std::isfinite(k) || !(k > 0)) return std::nullopt;
  // The picture's view centre lies at its rectangle's centre; in the new view it lies
  // where the new view puts that drawing point, and the picture scales about it.
  const double cx = (double{picture.rect.min_x} + picture.rect.max_x) / 2;
  const double cy = (double{picture.rect.min_y} + picture.rect.max_y) / 2;
  const auto at = world_to_window_exact(view, rect, {picture.view.center_x, picture.view.center_y});
  const PixelRect out{float(at[0] + k * (picture.area.min_x - cx)), float(at[1] + k * (picture.area.min_y - cy)),
                      float(at[0] + k * (picture.area.max_x - cx)), float(at[1] + k * (picture.area.max_y - cy))};
  if (!std::isfinite(out.min_x) || !std::isfinite(out.min_y) || !std::isfinite(out.max_x) ||
      !std::isfinite(out.max_y))
    return std::nullopt;
  return out;
}

bool same_view(const ViewTransform& a, const PixelRect& ra, const ViewTransform& b, const PixelRect& rb) {
  return a.center_x == b.center_x && a.center_y == b.center_y && a.scale == b.scale &&
         twist_or_zero(a.twist) == twist_or_zero(b.twist) && ra.min_x == rb.min_x && ra.min_y == rb.min_y &&
         ra.max_x == rb.max_x && ra.max_y == rb.max_y;
}

}  // namespace quodra::ui::gpu
