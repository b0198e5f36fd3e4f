// The geometry of what the in-place text editor draws over the canvas: where the
// formatting strip goes beside the text, the dashed outline's rhythm and clipping, the
// caret's blinking and the selection's tint. No toolkit code.
#pragma once

#include <array>
#include <optional>
#include <utility>

#include "ui/canvas/canvas_view.h"
#include "ui/look/theme.h"

namespace quodra::ui {

using ScreenQuad = std::array<ScreenPoint, 4>;

struct ScreenBox {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

struct StripPlace {
  float x = 0, y = 0, width = 0;
  bool anchored = false;  ///< beside the text rather than in the canvas's corner
};

/// The strip goes 2 points above the text (below it when there is no room above and it
/// fits there, else at the canvas's top), as wide as the text or as asked, never out of
/// the canvas; without a text outline it goes to the canvas's top left corner.
StripPlace place_sheet_text_strip(const std::optional<ScreenQuad>& text, ScreenBox canvas, float request_width,
                                  float strip_height);

struct CaretBlink {
  bool shown = true;
  double repaint_after = 0.5;  ///< seconds until the caret changes
};
/// A one-second blink from the last edit `t` seconds ago: shown in its first half.
CaretBlink caret_blink(double t);

/// The font size of an input-method composition shown at a caret `caret_height` points
/// tall: that height, kept between 8 and 64.
float preedit_font_size(float caret_height);

/// The dash offset (4 on, 3 off) of a visible part starting `d` points along its edge, so
/// that a clipped edge keeps the rhythm it has from its start.
double dash_phase(double d);
/// The part of the segment inside the box; none when nothing of it is.
std::optional<std::pair<ScreenPoint, ScreenPoint>> clip_segment(ScreenPoint a, ScreenPoint b, ScreenBox box);

/// The selection's fill: the palette's selection colour at 0.35 of every channel.
Rgba selection_fill(Rgba selection);

}  // namespace quodra::ui
