// The drawing kept as a picture between frames. Drawing a large display list costs a
// software rasteriser far more than one frame, so the renderer draws it once into an
// offscreen texture covering the canvas and a margin around it; a frame whose view
// only moved or scaled shows that texture moved or scaled, and the texture is drawn
// again once the view has rested or the drawing's batches changed.
#pragma once

#include <optional>

#include "ui/gpu/canvas_view.h"

namespace quodra::ui::gpu {

/// Whether and how the drawing is kept as a picture.
struct PictureOptions {
  bool enabled = false;
  /// How long the view must stay unchanged before a moved picture is drawn afresh.
  double settle_ms = 200;
  /// The texture covers the canvas grown by this share of its size on every side, so
  /// that a pan uncovers nothing until it goes further than that.
  float margin = 0.5f;
  /// Wait no longer than the last drawing of the picture took: waiting is there so
  /// that a moving view is not held up by costly redraws, and a cheap one holds
  /// nothing up, so a close view of a large drawing turns sharp almost at once.
  bool settle_by_cost = false;
  /// A drawing whose last draw took less than this is drawn every frame instead: it
  /// is always sharp, and cheaper than filling and showing the picture. 0: never.
  double direct_below_ms = 0;
};

/// The desktop canvas's picture: drawn afresh once the view has rested as long as a
/// redraw costs. It is kept even for cheap drawings: a tiled canvas drawn directly
/// showed its current tile with the view of an earlier frame.
inline constexpr PictureOptions kCanvasPicture{.enabled = true, .settle_by_cost = true};

/// What a picture shows: the view and canvas rectangle it was drawn for, and the window
/// area its texture covers.
struct PictureView {
  ViewTransform view;
  PixelRect rect;
  PixelRect area;
};

/// The canvas rectangle grown by `margin` of its width and height on every side, in whole
/// points.
PixelRect picture_area(const PixelRect& rect, float margin);

/// Where the picture's area lies in the window for another view of the same drawing:
/// moved by the pan and scaled about the view centre. None when the twist differs or
/// nothing finite results, since a picture is never shown turned.
std::optional<PixelRect> picture_placement(const PictureView& picture, const ViewTransform& view,
                                           const PixelRect& rect);

/// The same view on the same canvas rectangle: the picture is shown as it is.
bool same_view(const ViewTransform& a, const PixelRect& ra, const ViewTransform& b, const PixelRect& rb);

}  // namespace quodra::ui::gpu
