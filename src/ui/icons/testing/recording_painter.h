// A painter that keeps the shapes an icon adds, so tests can look at them without a window.
#pragma once

#include <string>
#include <vector>

#include "ui/icons/icon_canvas.h"

namespace quodra::ui {

struct RecordedShape {
  enum class Kind { Stroke, Fill, Circle, Disc, Rect, Text };
  Kind kind = Kind::Stroke;
  std::vector<IconPoint> points;  ///< a path's points, a circle's centre, a rectangle's corners
  Rgba colour;
  float width = 0;   ///< stroke width (paths and circles)
  float radius = 0;  ///< circles and discs
  float size = 0;    ///< text
  std::string text;
  friend bool operator==(const RecordedShape&, const RecordedShape&) = default;
};

class RecordingPainter final : public IconPainter {
 public:
  std::vector<RecordedShape> shapes;

  void stroke_path(std::span<const IconPoint> points, Rgba colour, float width) override;
  void fill_path(std::span<const IconPoint> points, Rgba colour) override;
  void circle(IconPoint centre, float radius, Rgba colour, float width) override;
  void disc(IconPoint centre, float radius, Rgba colour) override;
  void fill_rect(IconPoint min, IconPoint max, Rgba colour) override;
  void text(IconPoint centre, float size, Rgba colour, std::string_view text) override;
};

}  // namespace quodra::ui
