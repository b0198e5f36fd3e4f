// Snap points by mode: intersections, perpendiculars and tangents added to the gathered
// candidates, scoring, then deferred tangent or perpendicular, then Nearest; and the
// resolution of a line whose ends were picked as deferred snaps.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "doc/handle.h"
#include "engine/snap/deferred_snap.h"
#include "engine/snap/snap_geometry.h"

namespace quodra::engine {

enum class SnapWhere { Here, ThroughViewport, None };

struct SnapResult {
  SnapWhere where = SnapWhere::None;
  std::optional<DeferredGeom> deferred;
  std::uint32_t deferred_mode = 0;
  std::string label;
  geom::Vec2 point;
  std::uint32_t mode = 0;
  // Through a viewport: the point in model space, the viewport and its scale.
  geom::Vec2 model_point;
  doc::Handle viewport;
  double scale = 1;
  // The height of the snapped object at the point, when it tells one: a centre at its
  // circle's elevation, a line's end at its own z. None for points found between
  // objects, nearest, perpendicular and tangent points, and snaps through a viewport.
  std::optional<double> z;
};

/// A snap and the curves of its gathering (for tracking).
struct SpaceSnap {
  SnapResult result;
  std::vector<Curve> curves;
};

/// The label of a mode bit: its display name, "Snap" for anything but one known bit.
std::string snap_label(std::uint32_t mode);

/// The one snap point of a space; none when the gathering gave no geometry.
std::optional<SpaceSnap> snap_in_space(const doc::Drawing& drawing, SpaceRef space, const CachedSpatialIndex* index,
                                       double x, double y, double aperture, std::uint32_t modes,
                                       std::optional<geom::Vec2> last_point, bool deferred_allowed,
                                       const std::vector<std::string>& excluded,
                                       const std::optional<geom::Extents>& clip);

/// Points where the perpendicular condition (v·C' = 0) or the tangent condition
/// (v × C' = 0) holds on an ellipse or spline over [t0, t1], v = C(t) − P.
/// One sample of a curve: its point less an origin, and the curve's second vector there.
struct CurveSample {
  geom::Vec2 point;
  geom::Vec2 second;
};
/// The samples at t0 + (t1 − t0) × i / 512 for each i of i0..=i1.
std::vector<CurveSample> curve_samples(const std::function<geom::Vec2(double)>& at,
                                       const std::function<geom::Vec2(double)>& second, double t0, double t1,
                                       std::size_t i0, std::size_t i1, geom::Vec2 origin);

std::vector<geom::Vec2> curve_roots_from_point(const Curve& curve, double t0, double t1, geom::Vec2 p, bool tangent);

std::vector<geom::Vec2> perpendicular_feet(const DeferredGeom& g, geom::Vec2 p, geom::Vec2 reference);
bool point_on_arc_sweep(const DeferredGeom& g, geom::Vec2 p);

/// The deferred end a snap stands for: a deferred tangent or perpendicular snap that was
/// found; none for any other snap.
std::optional<DeferredSnap> deferred_end_of(const SnapResult& snap);

/// The candidate lines (end on A, end on B) between two deferred ends, each end on a
/// circle or arc within its sweep; none when that order of the two is not supported.
std::optional<std::vector<std::pair<geom::Vec2, geom::Vec2>>> deferred_pair_segments(const DeferredSnap& a,
                                                                                    const DeferredSnap& b);
/// The two points of a line whose ends may be deferred snaps; none when no line fits.
std::optional<std::pair<geom::Vec2, geom::Vec2>> resolve_deferred_line(const LineEnd& a, const LineEnd& b);
/// The tangent point of a circle or arc for a line direction, nearer the reference point.
std::optional<geom::Vec2> tangent_point_for_direction(const DeferredGeom& g, double angle, geom::Vec2 reference);

}  // namespace quodra::engine
