// The selection highlight as one picture of the canvas: the chosen primitives of the
// drawing's display list drawn on the CPU into a coverage image of the canvas's pixels,
// and that image as a texture the interface painter shows in one quad. A software
// rasteriser pays for every primitive it is given, so a selection of most of a large
// drawing drawn as geometry would cost seconds; drawn here it costs what its strokes
// cover on screen, and the frames after it only show the texture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "render/display_list.h"
#include "ui/canvas/canvas_view.h"
#include "ui/canvas/frame_paint.h"
#include "ui/look/theme.h"

namespace quodra::ui {

/// Coverage of the canvas rectangle, one byte a pixel (0 none, 255 full), rows from the
/// top; `pixels_per_point` pixels to a UI point.
struct HighlightImage {
  int width = 0, height = 0;
  float pixels_per_point = 1;
  std::vector<std::uint8_t> coverage;
};

/// Draws the primitives (indices into the list) into a cleared image of the view's
/// rectangle: strokes `style.width` points wide (dashed: 6 points on, 4 off, running on
/// along each stroke; fills then as their outline loops), fills at half strength,
/// dots as 3-point squares, construction lines and rays across the view. What lies
/// outside the rectangle is left out.
void draw_highlight_image(HighlightImage& image, const render::DisplayList& list,
                          std::span<const std::size_t> primitives, const CanvasTransform& view, float pixels_per_point,
                          const HighlightStyle& style);

/// The image as a texture in the current GL context, in one colour at each pixel's
/// coverage. Made and released on the UI thread with that context current.
class HighlightTexture {
 public:
  HighlightTexture() = default;
  ~HighlightTexture();
  HighlightTexture(const HighlightTexture&) = delete;
  HighlightTexture& operator=(const HighlightTexture&) = delete;

  void upload(const HighlightImage& image, Rgba colour);
  /// The GL texture name, 0 before the first upload.
  unsigned id() const { return id_; }

 private:
  unsigned id_ = 0;
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> rgba_;
};

}  // namespace quodra::ui
