// Geometry records of the plain curve and point kinds. Points are Vec3: operations work
// in the x-y plane and keep z as an elevation. Angles are radians, counter-clockwise.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "doc/common.h"
#include "geom/spline.h"

namespace quodra::doc {

using geom::PolyVertex;

struct Line {
  Vec3 a;
  Vec3 b;
  friend bool operator==(const Line&, const Line&);
};

struct Point {
  Vec3 p;
  double angle = 0.0;  // the point's own x axis
  friend bool operator==(const Point&, const Point&) = default;
};

struct Circle {
  Vec3 center;
  double radius = 0.0;
  friend bool operator==(const Circle&, const Circle&) = default;
};

/// Runs counter-clockwise from `start` to `end`.
struct Arc {
  Vec3 center;
  double radius = 0.0;
  double start = 0.0;
  double end = 0.0;
  friend bool operator==(const Arc&, const Arc&);
};

/// Point at parameter t: center + major·cos t + minor·sin t, minor being major turned
/// +90° and multiplied by ratio. A full ellipse runs from 0 to 2π.
struct Ellipse {
  Vec3 center;
  Vec3 major;
  double ratio = 1.0;
  double start = 0.0;
  double end = geom::kTau;
  friend bool operator==(const Ellipse&, const Ellipse&);
};

/// The two flags lie together after the reals so that the record fits inline in an
/// entity (no box of its own); the constructor keeps the order callers write them in.
struct LwPolyline {
  LwPolyline() = default;
  LwPolyline(std::vector<PolyVertex> vertices_, bool closed_ = false, double const_width_ = 0.0,
             double elevation_ = 0.0, bool plinegen_ = false)
      : vertices(std::move(vertices_)),
        const_width(const_width_),
        elevation(elevation_),
        closed(closed_),
        plinegen(plinegen_) {}

  std::vector<PolyVertex> vertices;
  double const_width = 0.0;
  double elevation = 0.0;
  bool closed = false;
  bool plinegen = false;  // linetype generated over the whole polyline
  friend bool operator==(const LwPolyline&, const LwPolyline&);
};

/// One face of a polyface mesh: up to four 1-based vertex numbers in order; 0 stands
/// for no corner, a negative number hides the edge that starts at that corner.
using MeshFace = std::array<std::int32_t, 4>;

/// A 3D polyline, or, when `polyface` is set, a polyface mesh: then `points` are all its
/// vertices (also those no face names) and `faces` its faces.
struct Polyline3d {
  std::vector<Vec3> points;
  bool closed = false;
  bool polyface = false;
  std::vector<MeshFace> faces;
  friend bool operator==(const Polyline3d&, const Polyline3d&);
};

/// A spline entity holds the kernel's record unchanged; it is planar.
using geom::Spline;

enum class HelixConstrain : std::uint8_t { TurnHeight, Turns, Height };

struct HelixFileForm;

struct Helix {
  Vec3 center;
  double base_radius = 1.0;
  double top_radius = 1.0;
  double height = 1.0;
  double turns = 3.0;
  double start_angle = 0.0;
  bool ccw = true;
  HelixConstrain constrain = HelixConstrain::Turns;
  /// The record the helix was read from; none for a helix made here.
  std::shared_ptr<const HelixFileForm> file_form;
  /// Compares the helices, not how a file stored them.
  friend bool operator==(const Helix& a, const Helix& b);
};

/// What a HELIX record held besides the parameters read from it: its spline (the other
/// program's own approximation), start point, axis and turn height. The parameters come
/// from these through divisions, distances and angles that do not give the same reals
/// back once recomputed, so a save writes them as read while the helix still has the
/// parameters read from them: reading that save gives the same helix again.
struct HelixFileForm {
  Helix read;  // without a file form
  std::uint64_t degree = 3;
  std::vector<double> knots;
  std::vector<Vec3> control;
  Vec3 start, axis;
  std::optional<double> turn_height;
};

/// The record of both Ray (half-infinite) and XLine (infinite both ways).
struct RayLine {
  Vec3 base;
  Vec3 dir{1.0, 0.0, 0.0};  // unit length; z is 0 after any transform
  friend bool operator==(const RayLine&, const RayLine&);
};

struct Ray : RayLine {
  friend bool operator==(const Ray&, const Ray&) = default;
};
struct XLine : RayLine {
  friend bool operator==(const XLine&, const XLine&) = default;
};

}  // namespace quodra::doc
