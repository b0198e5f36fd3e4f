// Reading points, lines, circles, ellipses and curve-end frames out of the unknowns
// through a reference. Every query gives nothing rather than read out of bounds.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "constraints/layout.h"

namespace quodra::constraints {

struct LineRef {
  geom::Vec2 p0, p1;
};
struct CircleRef {
  geom::Vec2 c;
  double r = 0.0;  // as the unknown holds it, sign included
};
struct EllipseRef {
  geom::Vec2 c, a;
  double q = 1.0;
  double start = 0.0, end = 0.0;
  bool arc = false;
};
/// Point, unit tangent in the direction of increasing parameter, signed curvature
/// (positive turning counter-clockwise); the rest means nothing when not valid.
struct CurveFrame {
  bool valid = false;
  geom::Vec2 point, tangent;
  double curvature = 0.0;
};

std::optional<geom::Vec2> ref_point(const GeometryLayout& l, std::span<const double> v, const doc::GeomRef& ref);
std::optional<LineRef> ref_line(const GeometryLayout& l, std::span<const double> v, const doc::GeomRef& ref);
std::optional<CircleRef> ref_circle(const GeometryLayout& l, std::span<const double> v, const doc::GeomRef& ref);
std::optional<EllipseRef> ref_ellipse(const GeometryLayout& l, std::span<const double> v, const doc::GeomRef& ref);
/// The included angle of an arc in (0, 2π]; an arc with equal angles is a full turn.
std::optional<double> arc_sweep(const GeometryLayout& l, std::span<const double> v, const doc::GeomRef& ref);
std::optional<CurveFrame> curve_end_frame(const GeometryLayout& l, std::span<const double> v, const doc::GeomRef& ref,
                                          bool at_end);
/// A representative point of an object that has no designated point: the end of an
/// ellipse's minor axis, a spline's middle control point, a block reference's insertion
/// point; nothing for other kinds.
std::optional<geom::Vec2> object_anchor_point(const GeometryLayout& l, std::span<const double> v,
                                              const doc::GeomRef& ref);
/// A point list as the solver's unknowns hold it: x0, y0, x1, y1, ... in order.
std::vector<double> flatten_points(std::span<const geom::Vec2> points);
CurveFrame frame_from_derivatives(geom::Vec2 p, geom::Vec2 d, geom::Vec2 s);
CurveFrame ellipse_frame_at(geom::Vec2 c, geom::Vec2 a, double q, double t);
/// The frame at a clamped spline's first or last point; invalid for a spline that is
/// malformed or not clamped at that end.
CurveFrame spline_end_frame(const geom::Spline& spline, bool at_end);

/// A part of an entity and the point it resolves to.
struct AnchorEntry {
  doc::Sub sub;
  geom::Vec2 p;
};
/// A segment part of a polyline and its two ends.
struct SegmentEntry {
  doc::Sub sub;
  geom::Vec2 p0, p1;
};
/// The parts of an entity that resolve to a point, tried as whole, center, start, end,
/// mid, then its vertices (an ellipse's four axis ends); a point already listed is not
/// listed again.
std::vector<AnchorEntry> entity_anchor_points(const doc::Drawing& d, doc::Handle h);
struct SnapSubs {
  std::vector<AnchorEntry> points;     // every part that resolves, in the same order
  std::vector<SegmentEntry> segments;  // a polyline's sides
};
/// Every part of an entity that resolves to a point, and a polyline's sides: what a
/// pick or a trim can name of it.
SnapSubs entity_snap_subs(const doc::Drawing& d, doc::Handle h);

/// b − a (a − b when reverse), divided by its length only when that exceeds 1e-12, so
/// degenerate lines still give finite rows.
geom::Vec2 unit_direction(geom::Vec2 a, geom::Vec2 b, bool reverse);
geom::Vec2 unit_soft(geom::Vec2 v);
/// A midpoint that cannot overflow.
geom::Vec2 mid(geom::Vec2 a, geom::Vec2 b);

}  // namespace quodra::constraints
