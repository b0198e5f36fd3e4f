// The mapping between the canvas rectangle on screen and the drawing: screen points to
// drawing points and back, the drawing rectangle the canvas shows, and the points of an
// edited text's own frame on the screen.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "geom/types.h"
#include "render/render_options.h"
#include "ui/gpu/canvas_view.h"
#include "ui/look/screen_point.h"

namespace quodra::ui {

/// The canvas as laid out this frame. Screen y runs down, drawing y up; a twist that is
/// not finite counts as none.
struct CanvasTransform {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;  ///< the canvas rectangle in UI points
  double center_x = 0, center_y = 0;                 ///< the view centre in drawing units
  double scale = 1;                                  ///< UI points per drawing unit
  double twist = 0;                                  ///< radians
};

/// The transform's view and rectangle as the GPU painters take them.
inline gpu::ViewTransform view_of(const CanvasTransform& t) { return {t.center_x, t.center_y, t.scale, t.twist}; }
inline gpu::PixelRect rect_of(const CanvasTransform& t) { return {t.min_x, t.min_y, t.max_x, t.max_y}; }

WorldPoint screen_to_world(const CanvasTransform& t, float x, float y);
ScreenPoint world_to_screen(const CanvasTransform& t, double x, double y);
/// The drawing rectangle the canvas rectangle shows (the box of its corners when the
/// view is twisted); the empty rectangle (+inf, +inf, -inf, -inf) without a finite corner.
render::Rect visible_world_rect(const CanvasTransform& t);

/// Four drawing points on the screen, in the same order.
std::array<ScreenPoint, 4> world_quad_to_screen(const CanvasTransform& t, const std::array<geom::Vec2, 4>& quad);

/// Where the frame of a text being edited lies in the drawing: a frame point (x, y) is
/// the drawing point origin + R(angle)·(x_scale·x + shear·y, y_scale·y). The width
/// factor and the lean of an oblique text are in it, so the caret and the selection
/// lean with the glyphs; a mirrored text has a negative scale.
struct TextFrameTransform {
  geom::Vec2 origin;
  double angle = 0;
  double x_scale = 1, y_scale = 1, shear = 0;
};
/// A frame point in the drawing.
geom::Vec2 text_frame_to_world(const TextFrameTransform& frame, geom::Vec2 p);
/// A drawing point in the frame; the origin when a scale is 0.
geom::Vec2 world_to_text_frame(const TextFrameTransform& frame, geom::Vec2 p);
std::array<ScreenPoint, 2> text_frame_segment_to_screen(geom::Vec2 a, geom::Vec2 b, const CanvasTransform& t,
                                                        const TextFrameTransform& frame);
std::array<ScreenPoint, 4> text_frame_quad_to_screen(const std::array<geom::Vec2, 4>& quad, const CanvasTransform& t,
                                                     const TextFrameTransform& frame);

/// The command line's typed text and the text remembered when a typed distance was
/// last previewed.
struct TypedInputState {
  std::string buffer;
  std::optional<std::string> remembered;
};
/// True when a text was remembered and it equals the current one byte for byte.
bool typed_text_unchanged(const TypedInputState& state);

}  // namespace quodra::ui
