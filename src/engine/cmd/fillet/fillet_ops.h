// The geometry of FILLET and CHAMFER: rounding or bevelling the corner between two
// picked objects (lines, arcs, circles; ellipses and splines numerically), and the
// corners of 2D polylines. Every operation checks everything before it writes, so a
// failure leaves the drawing as it was.
#pragma once

#include <expected>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "doc/entity/entity.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// A chamfer: two cut-back distances (along the first object, then the second), or a
/// length along the first object and the angle (radians, 0 ≤ angle < π) to it.
struct ChamferSpec {
  struct Distances {
    double d1 = 0.0, d2 = 0.0;
  };
  struct LengthAngle {
    double length = 0.0, angle = 0.0;
  };
  std::variant<Distances, LengthAngle> v;
};

/// The cut-back distances at a corner whose sides leave it along the unit vectors u
/// (first object) and v; "The chamfer angle does not fit this corner." when the angle
/// leaves no triangle.
std::expected<std::pair<double, double>, CommandError> chamfer_angle_distances(const ChamferSpec& setting, geom::Vec2 u,
                                                                               geom::Vec2 v);

/// The carrier of a picked object for a fillet: an infinite line, a whole circle, or
/// nothing usable.
struct FilletBase {
  struct Line {
    geom::Vec2 p0, p1;
  };
  struct Circle {
    geom::Vec2 center;
    double radius = 0.0;
  };
  struct None {};
  std::variant<None, Line, Circle> v;
};

/// Lines (longer than 1e-9), circles, arcs (their circle), the polyline segment nearest
/// the pick, rays and construction lines.
FilletBase fillet_base_of(const doc::EntityKind& geometry, geom::Vec2 pick);

/// Where the fillet circle touches the carrier.
geom::Vec2 fillet_tangent_point(const FilletBase& base, const geom::CircleGeom& circle);

/// An object cut back (or lengthened) to its tangent point, keeping the picked side:
/// the new geometry (none: unchanged) and the direction of travel into the tangent point.
struct FilletTrim {
  std::optional<doc::EntityKind> geometry;
  std::optional<geom::Vec2> direction;
};
/// Lines, arcs and circles (which stay whole); none for every other kind.
std::optional<FilletTrim> fillet_trim_to_point(const doc::EntityKind& geometry, geom::Vec2 pick, geom::Vec2 tangent);


/// The fillet of two lines, arcs or circles (ellipses and splines go to the curve
/// fillet): both cut to the tangent points and the arc added, in the first object's
/// space with its properties. Radius 0 (up to 1e-12) joins them at the corner. The
/// new arc's handle, none without an arc.
std::expected<std::optional<doc::Handle>, CommandError> fillet_two_objects(Session& session, doc::Handle h1,
                                                                           geom::Vec2 p1, doc::Handle h2, geom::Vec2 p2,
                                                                           double radius);

/// The fillet (no chamfer) or chamfer of two picked objects, polylines included; with
/// trim off both objects keep their geometry and only the arc or bevel is added. The
/// handle of the new arc or line, none when nothing was added.
std::expected<std::optional<doc::Handle>, CommandError> fillet_or_chamfer_pair(
    Session& session, doc::Handle h1, geom::Vec2 p1, doc::Handle h2, geom::Vec2 p2, double radius,
    const std::optional<ChamferSpec>& chamfer, bool trim);

/// Rounds every corner between two straight segments of a 2D polyline; corners whose
/// setbacks do not fit stay sharp. The number of corners filleted.
std::expected<std::size_t, CommandError> fillet_polyline(Session& session, doc::Handle handle, double radius);

/// Bevels every corner between two straight segments of a 2D polyline; corners where
/// the chamfer does not fit stay. The number of corners chamfered.
std::expected<std::size_t, CommandError> chamfer_polyline(Session& session, doc::Handle handle,
                                                          const ChamferSpec& setting);

/// Pairs in which a 2D polyline takes part: two segments of one polyline, or an end
/// segment and a line. None when neither object is a polyline.
std::optional<std::expected<std::optional<doc::Handle>, CommandError>> fillet_chamfer_polyline(
    Session& session, doc::Handle h1, geom::Vec2 p1, doc::Handle h2, geom::Vec2 p2, double radius,
    const std::optional<ChamferSpec>& chamfer, bool trim);

/// The fillet of two objects of which at least one is an ellipse or a spline, found
/// numerically; elliptical arcs count as their whole ellipse and are lengthened when
/// the tangent point lies outside them.
std::expected<std::optional<doc::Handle>, CommandError> fillet_spline_or_ellipse(Session& session, doc::Handle h1,
                                                                                 geom::Vec2 p1, doc::Handle h2,
                                                                                 geom::Vec2 p2, double radius,
                                                                                 const doc::Entity& e1,
                                                                                 const doc::Entity& e2);

/// Adds a piece with the source object's properties to the space that holds the source
/// (the current space when none does).
std::expected<doc::Handle, CommandError> add_piece_like(Session& session, const doc::Entity& source,
                                                        doc::EntityKind geometry);

/// "The object is on a locked layer."
CommandError locked_object_error();

}  // namespace quodra::engine
