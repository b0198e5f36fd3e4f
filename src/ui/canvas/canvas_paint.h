// Painting a display list into the canvas rectangle with the toolkit's own draw list:
// strokes as lines, fills as triangles, points as dots, construction lines across the
// view. Segments shorter than a point are merged and those off the canvas skipped.
#pragma once

#include <cstdint>

#include "render/display_list.h"
#include "ui/canvas/canvas_view.h"
#include "ui/look/theme.h"

struct ImDrawList;

namespace quodra::ui {

struct PaintStyle {
  Rgba background;                  ///< what the foreground colour must stand out from
  std::optional<Rgba> single_color;  ///< every primitive in this colour (highlights)
  float width = 1.0f;
};

/// The colour a primitive shows on the background: its own, or for the foreground flag
/// black on a light background and white on a dark one; its transparency as alpha.
Rgba primitive_color(const render::DisplayPrimitive& p, Rgba background);

void paint_canvas_display_list(ImDrawList* draw, const render::DisplayList& list, const CanvasTransform& transform,
                               const PaintStyle& style);

}  // namespace quodra::ui
