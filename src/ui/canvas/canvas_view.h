// The mapping between the canvas rectangle on screen and the drawing: screen points to
// drawing points and back, and the drawing rectangle the canvas shows.
#pragma once

#include <optional>
#include <string>

#include "render/render_options.h"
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

WorldPoint screen_to_world(const CanvasTransform& t, float x, float y);
ScreenPoint world_to_screen(const CanvasTransform& t, double x, double y);
/// The drawing rectangle the canvas rectangle shows (the box of its corners when the
/// view is twisted); the empty rectangle (+inf, +inf, -inf, -inf) without a finite corner.
render::Rect visible_world_rect(const CanvasTransform& t);

/// The command line's typed text and the text remembered when a typed distance was
/// last previewed.
struct TypedInputState {
  std::string buffer;
  std::optional<std::string> remembered;
};
/// True when a text was remembered and it equals the current one byte for byte.
bool typed_text_unchanged(const TypedInputState& state);

}  // namespace quodra::ui
