// The drawable record of one dimension and the helpers every dimension kind's layout
// fills it with: lines by style class, arrowheads and ticks, extension lines, cuts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/dim_style.h"
#include "doc/entity/annotation_kinds.h"
#include "geom/types.h"
#include "render/arrowheads.h"
#include "text/font_face.h"
#include "text/mtext_outlines.h"

namespace quodra::render {

/// A dimension's drawable record. Invariants: `polyline_kinds` has one entry per
/// polyline and every polyline has at least two points; every index in `after_text`
/// and `second_ext_lines` names a polyline.
struct DimGraphics {
  std::vector<std::vector<geom::Vec2>> polylines;
  /// 0: dimension-line style; 1: extension-line style.
  std::vector<std::uint8_t> polyline_kinds;
  /// Filled arrowhead triangles, three points each.
  std::vector<std::vector<geom::Vec2>> fills;
  /// The four corners of the text background; empty unless the style fills it.
  std::vector<geom::Vec2> text_background;
  /// Polylines drawn over the text's background and before the text (frames, boxes, the
  /// arc sign).
  std::vector<std::size_t> after_text;
  /// The text without MText codes and with percent codes as their characters.
  std::string display_text;
  /// The text in MText form.
  std::string text;
  /// The text laid out where it is drawn, run by run (one run per colour, in drawing
  /// order): each run's strokes, its glyphs' outline paths and their font placements. A
  /// glyph with a placement keeps an empty outline entry (`text::placed_glyph_contours`
  /// gives its paths). Empty for an empty text and for a record built without it.
  std::vector<text::ColourGroup> text_outlines;
  /// Extension-line polylines of the second extension line.
  std::vector<std::size_t> second_ext_lines;
  geom::Vec2 text_position;
  double measurement = 0.0;  // before the linear factor; radians for angles
  double text_angle = 0.0;
  double text_height = 0.0;
};

/// The scaled values a layout uses, made once per dimension.
struct DimMetrics {
  double scale = 1.0;
  double arrow_size = 0.18;
  double text_height = 0.18;
  double gap = 0.09;
  double tick_size = 0.0;
  double width_factor = 1.0;
  doc::Dimension dimension;
  doc::DimStyle style;
  std::optional<text::FontFace> font;
  ArrowKind arrow1 = ArrowKind::ClosedFilled;
  ArrowKind arrow2 = ArrowKind::ClosedFilled;
  bool ticks = false;
};

/// A dimension line's frame: its first point, unit direction and the visible bounds
/// measured from the first point (infinite when nothing is suppressed).
struct DimLineFrame {
  geom::Vec2 d1;
  geom::Vec2 u;
  double lo = 0.0;
  double hi = 0.0;
};

void push_dim_polyline(DimGraphics& g, std::vector<geom::Vec2> points);
void push_ext_polyline(DimGraphics& g, std::vector<geom::Vec2> points);
void push_ext_polyline_opt(DimGraphics& g, std::optional<std::vector<geom::Vec2>> points, bool second);
void push_after_text_polyline(DimGraphics& g, std::vector<geom::Vec2> points);

/// Adds a→b, continuing the last polyline when it ends exactly at a; segments of
/// length 1e-12 or less are left out.
void append_polyline_segment(std::vector<std::vector<geom::Vec2>>& lines, geom::Vec2 a, geom::Vec2 b);

/// Removes what lies inside the circle from the polylines the mode selects (0 dimension
/// lines, 1 extension lines, 2 both), keeping each piece's kind and list membership.
void cut_graphics_at_point(DimGraphics& g, geom::Vec2 centre, double radius, int mode);

/// Adds an arrowhead (or a tick) pointing along `dir` at the tip; returns how far from
/// the tip the dimension line should start.
double add_arrowhead(const DimMetrics& m, DimGraphics& g, ArrowKind kind, geom::Vec2 tip, geom::Vec2 dir);
/// True when the ends take no room between the extension lines: ticks, or oblique,
/// architectural, integral or no arrowheads at both ends.
bool arrows_need_no_room(const DimMetrics& m);

/// Width and height of the text laid out at the metrics' height, unrotated.
std::pair<double, double> measure_dim_text(const DimMetrics& m, std::string_view text);

/// The extension line from a measured point towards its dimension-line point, with
/// the style's offset, extension and fixed length; none for coincident points.
std::optional<std::vector<geom::Vec2>> extension_line_points(geom::Vec2 origin, geom::Vec2 end,
                                                             const doc::DimStyle& style, double scale);

/// Adds the part of a→b within the frame's bounds as a dimension line.
void clip_dim_segment(const DimLineFrame& frame, DimGraphics& g, geom::Vec2 a, geom::Vec2 b);

/// The arc-length sign: steps 0..`steps` of the half ellipse 2w wide and 0.35·h high
/// over the origin, across `u` and rising along `v` (step i at t = i/6 − 1).
std::vector<geom::Vec2> arc_symbol_points(geom::Vec2 origin, geom::Vec2 u, geom::Vec2 v, double w, double h, int steps);

/// The points at 15° steps `first`..`last` of a circle.
std::vector<geom::Vec2> circle_points_24(geom::Vec2 centre, double radius, int first, int last);

/// α normalised into [0, 2π) and turned by π when text at that angle would read upside
/// down; a non-finite angle counts as 0.
double readable_angle(double alpha);

/// The midpoint, halving first so that huge coordinates do not overflow.
geom::Vec2 safe_midpoint(geom::Vec2 a, geom::Vec2 b);

}  // namespace quodra::render
