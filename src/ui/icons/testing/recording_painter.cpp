// The recording painter: one record per shape, in the order added.
#include "ui/icons/testing/recording_painter.h"

namespace quodra::ui {

// The span is copied into a vector the record owns, so a test can read the points after the
// caller's array is gone. Fields a stroke doesn't use are zero or empty, so records can be
// compared whole with ==.
void RecordingPainter::stroke_path(std::span<const IconPoint> points, Rgba colour, float width) {
  shapes.push_back({RecordedShape::Kind::Stroke, {points.begin(), points.end()}, colour, width, 0, 0, {}});
}

void RecordingPainter::fill_path(std::span<const IconPoint> points, Rgba colour) {
  shapes.push_back({RecordedShape::Kind::Fill, {points.begin(), points.end()}, colour, 0, 0, 0, {}});
}

void RecordingPainter::circle(IconPoint centre, float radius, Rgba colour, float width) {
  shapes.push_back({RecordedShape::Kind::Circle, {centre}, colour, width, radius, 0, {}});
}

void RecordingPainter::disc(IconPoint centre, float radius, Rgba colour) {
  shapes.push_back({RecordedShape::Kind::Disc, {centre}, colour, 0, radius, 0, {}});
}

// The corners are stored in the order given, without sorting them.
void RecordingPainter::fill_rect(IconPoint min, IconPoint max, Rgba colour) {
  shapes.push_back({RecordedShape::Kind::Rect, {min, max}, colour, 0, 0, 0, {}});
}

// The view's characters are copied, so the record doesn't depend on the caller's string.
void RecordingPainter::text(IconPoint centre, float size, Rgba colour, std::string_view text) {
  shapes.push_back({RecordedShape::Kind::Text, {centre}, colour, 0, 0, size, std::string(text)});
}

}  // namespace quodra::ui
