// The drawing state of one command icon and the stroke primitives every icon is built
// from. Icons are designed on a 24-unit grid whose origin is the top-left corner of the
// icon's rectangle; the primitives scale it by the rectangle's width alone, so a
// rectangle that is not square keeps the picture undistorted at its top-left corner.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "ui/icons/colours.h"

namespace quodra::ui {

/// Degrees to radians in single precision, as every icon angle is turned.
inline constexpr float kIconDegree = 0.017453292f;

struct IconPoint {
  float x = 0, y = 0;
  friend bool operator==(const IconPoint&, const IconPoint&) = default;
};

/// A screen rectangle in points, y growing downwards.
struct IconRect {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

/// The shapes an icon is made of, in screen points. The interface's painter draws them
/// into a window; a recording painter keeps them for tests. Colours are premultiplied.
class IconPainter {
 public:
  virtual ~IconPainter() = default;
  /// An open path without fill (a width of 0 strokes nothing but still adds the path).
  virtual void stroke_path(std::span<const IconPoint> points, Rgba colour, float width) = 0;
  /// A filled convex polygon without outline.
  virtual void fill_path(std::span<const IconPoint> points, Rgba colour) = 0;
  virtual void circle(IconPoint centre, float radius, Rgba colour, float width) = 0;
  virtual void disc(IconPoint centre, float radius, Rgba colour) = 0;
  /// A filled rectangle with square corners and no outline.
  virtual void fill_rect(IconPoint min, IconPoint max, Rgba colour) = 0;
  /// Text in the proportional interface font, centred both ways on the point.
  virtual void text(IconPoint centre, float size, Rgba colour, std::string_view text) = 0;
};

/// What every icon routine draws with: built once per painted icon.
struct IconCanvas {
  IconPainter* painter = nullptr;
  IconRect rect;
  float stroke_width = 1.0f;  ///< screen points, not grid units
  Rgba stroke;                ///< outlines, the body of every icon
  Rgba accent;                ///< what the command creates or acts on
  Rgba accent2;               ///< picked points, badges, warnings
  Rgba paper;                 ///< behind overlapping sheets; never faded
  bool disabled = false;      ///< fixed colours fade with the theme's
  bool light_ink = false;     ///< the theme's stroke colour is light (red channel 128 or more)
};

/// Colour × f: every premultiplied channel scaled, rounded to nearest and clamped.
Rgba icon_tint(Rgba c, float f);
/// A colour that does not follow the theme, faded like the theme's on a disabled icon.
Rgba icon_fixed(const IconCanvas& c, Rgba colour);
/// The standard stroke width of an icon this many points wide.
float icon_stroke_width(float width);

/// The grid point at an angle (degrees, counter-clockwise on the screen) on a circle.
IconPoint icon_polar(float cx, float cy, float r, float deg);

/// The grid unit and a grid point on the screen.
float icon_unit(const IconRect& r);
IconPoint icon_map(const IconRect& r, float x, float y);

// Stroke primitives; coordinates and lengths in grid units, angles in degrees growing
// counter-clockwise on the screen.
void icon_line(const IconCanvas& c, float x0, float y0, float x1, float y1);
void icon_accent_line(const IconCanvas& c, float x0, float y0, float x1, float y1);
/// A segment in any colour at a width given in screen points.
void icon_segment(const IconCanvas& c, float x0, float y0, float x1, float y1, Rgba colour, float width);
/// Closed adds the first point once more at the end; the path itself stays open.
void icon_polyline(const IconCanvas& c, std::span<const IconPoint> points, bool closed, Rgba colour);
void icon_polyline(const IconCanvas& c, std::initializer_list<IconPoint> points, bool closed, Rgba colour);
/// An open polyline at a width given in screen points.
void icon_polyline_width(const IconCanvas& c, std::initializer_list<IconPoint> points, Rgba colour, float width);
void icon_arc(const IconCanvas& c, float cx, float cy, float r, float start, float end, Rgba colour);
/// An arc of exactly `segments` pieces, at a width given in screen points.
void icon_arc_n(const IconCanvas& c, float cx, float cy, float r, float start, float end, int segments,
                Rgba colour, float width);
void icon_circle(const IconCanvas& c, float cx, float cy, float r, Rgba colour);
void icon_disc(const IconCanvas& c, float cx, float cy, float r, Rgba colour);
void icon_dot(const IconCanvas& c, float x, float y);
void icon_arrowhead(const IconCanvas& c, float tip_x, float tip_y, float dx, float dy, Rgba colour);
void icon_fill_triangle(const IconCanvas& c, IconPoint a, IconPoint b, IconPoint d, Rgba colour);
/// A filled convex polygon of grid points.
void icon_fill_polygon(const IconCanvas& c, std::initializer_list<IconPoint> points, Rgba colour);
void icon_fill_rect(const IconCanvas& c, float x, float y, float w, float h, Rgba colour);
void icon_text(const IconCanvas& c, float x, float y, std::string_view text, float size, Rgba colour);

// Point samplers; `first` and `last` are the index range asked for, both included.
/// Arc points mapped into the rectangle: point i at angle a0 + (a1 − a0)·i/n.
std::vector<IconPoint> icon_arc_points(const IconRect& r, float cx, float cy, float radius, float a0, float a1,
                                       int n, int first, int last);
/// The colour-wheel ring of radius 8.5 about (12, 12), 15 degrees a step from a0.
std::vector<IconPoint> icon_ring_points(const IconRect& r, float a0, int first, int last);
/// A cubic Bézier at t = i/16, unmapped.
std::vector<IconPoint> cubic_bezier_points(IconPoint p0, IconPoint p1, IconPoint p2, IconPoint p3, int first,
                                           int last);
/// The bowl curve (3, 18), (7, 5), (17, 5), (21, 18) at t = i/16, in grid units (unmapped).
std::vector<IconPoint> icon_bowl_curve_points(int first, int last);
/// A sine wave on a 16-unit grid mapped per axis: (i + 2, 8 − 4.5·sin(2π·i/12)).
std::vector<IconPoint> icon_wave_points(const IconRect& r, int first, int last);

// Curves of the pictures and the hatch preview in grid units (unmapped), one point per
// step; the defaults are the steps each curve is drawn with. The closed shapes stop one
// step before their first point comes round again: the painter closes them.
/// One sine period rising first from the centre line: (3 + 18·i/20, 12 + 6·sin(−2π·i/20)).
std::vector<IconPoint> sine_wave_points(int first = 0, int last = 20);
/// The upper half wave from (c − w, m) to (c + w, m) of height h, in ten steps.
std::vector<IconPoint> half_wave_points_up(float c, float w, float m, float h, int first = 0, int last = 10);
/// The lower half wave over the same span.
std::vector<IconPoint> half_wave_points_down(float c, float w, float m, float h, int first = 0, int last = 10);
/// The upper half of the ellipse of radii 9 and 6 about (12, 13), right to left, 10° a step.
std::vector<IconPoint> upper_half_ellipse_points(int first = 0, int last = 18);
/// The ease curve from (8, 6) to (16, 18): x = 8 + 8t, y = 6 + 12·t²(3 − 2t), t = i/12.
std::vector<IconPoint> smoothstep_curve_points(int first = 0, int last = 12);
/// Three turns of a spring of radii 7.5 and 2.5 about x 12, rising from y 20.5 to 5.5.
std::vector<IconPoint> helix_points(int first = 0, int last = 60);
/// The corners of the regular hexagon of radius 8.5 about (12, 12), the first at (20.5, 12).
std::vector<IconPoint> hexagon_points(int first = 0, int last = 5);
/// The ellipse of radii 9 and 5 about (12, 12), 10° a step.
std::vector<IconPoint> wide_ellipse_points(int first = 0, int last = 35);
/// The ellipse of radii 7 and 3.5 about (12, 15), 15° a step.
std::vector<IconPoint> flat_ellipse_points(int first = 0, int last = 23);
/// The hatch preview's wave from x 2 to x 22: y = 11.5 + 3.5·sin(−0.377·(x − 2)), x = i + 2.
std::vector<IconPoint> hatch_wave_points(int first = 0, int last = 20);

}  // namespace quodra::ui
