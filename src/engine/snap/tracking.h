// Object snap tracking and polar tracking: alignment paths from the base point and the
// acquired points, and the tracked point the cursor follows; and the acquisition of
// those points by resting the cursor on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/snap/osnap_cursor.h"
#include "engine/state/settings.h"

namespace quodra::engine {

struct TrackRay {
  geom::Vec2 origin, dir;
  friend bool operator==(const TrackRay&, const TrackRay&) = default;
};
struct TrackLine {
  geom::Vec2 point, dir;
  friend bool operator==(const TrackLine&, const TrackLine&) = default;
};
/// With `arc` set only the part outside the arc from start to end (its extension).
struct TrackCircle {
  bool arc = false;
  double start = 0, end = 0;
  geom::Vec2 center;
  double radius = 0;
  friend bool operator==(const TrackCircle&, const TrackCircle&) = default;
};
struct TrackEllipse {
  bool arc = false;
  double start = 0, end = 0;
  geom::Vec2 center, major;
  double ratio = 1;
  friend bool operator==(const TrackEllipse&, const TrackEllipse&) = default;
};
using TrackGeom = std::variant<std::monostate, TrackRay, TrackLine, TrackCircle, TrackEllipse>;

enum class PathKind : std::uint8_t { Polar = 0, Tracking = 1, Extension = 2, Parallel = 3, ApparentIntersection = 4 };

struct TrackingPath {
  TrackGeom geometry;
  std::string label;
  geom::Vec2 origin;
  PathKind kind = PathKind::Polar;
};

/// A set of path kinds, one bit per kind.
using PathKinds = std::uint8_t;
constexpr PathKinds path_kind_bit(PathKind kind) { return static_cast<PathKinds>(1u << static_cast<unsigned>(kind)); }
inline constexpr PathKinds kAllPathKinds = 0x1f;

/// A path that takes the cursor within `tolerance`: its index and the cursor's nearest
/// point on it.
struct PathProjection {
  std::size_t index = 0;
  geom::Vec2 point;
};
/// Among the paths of the wanted kinds whose nearest point to the cursor is finite and
/// not farther than `tolerance` from it, the one whose point lies nearest `reference`
/// (the first of equal ones).
std::optional<PathProjection> nearest_projection(std::span<const TrackingPath> paths, PathKinds wanted,
                                                 geom::Vec2 cursor, double tolerance, geom::Vec2 reference);
/// The first path of the wanted kinds that takes the cursor within `tolerance`.
std::optional<PathProjection> first_projection(std::span<const TrackingPath> paths, PathKinds wanted,
                                               geom::Vec2 cursor, double tolerance);
/// The first path that takes the cursor within `tolerance` to a point farther than
/// `base_tolerance` from the path's own origin.
std::optional<PathProjection> first_projection_off_base(std::span<const TrackingPath> paths, geom::Vec2 cursor,
                                                        double tolerance, double base_tolerance);

struct AcquiredSnapPoint {
  TrackGeom first, second;
  std::string label;
  geom::Vec2 point;
};
struct AcquiredParallel {
  geom::Vec2 point, dir;
};
struct AcquiredApparent {
  TrackGeom geometry;  ///< a Line or a whole Circle
  geom::Vec2 pick;
};
struct TempTrackPoint {
  geom::Vec2 point;
};
using AcquiredPoint = std::variant<AcquiredSnapPoint, AcquiredParallel, AcquiredApparent, TempTrackPoint>;

struct TrackingConfig {
  std::vector<double> polar_angles;
  std::vector<double> tracking_angles;
  std::uint32_t modes = 0;
  bool otrack = true;
  bool shift_acquire = false;
  bool relative = false;
};

struct TrackingResult {
  std::vector<TrackingPath> paths;  ///< one or two
  geom::Vec2 point;
  std::optional<std::string> label;
};

/// The session's tracking state: the pending hover, the latch, at most 7 acquired
/// points and the last result.
struct TrackingState {
  std::optional<AcquiredPoint> hover;
  double hover_since = 0;
  std::optional<AcquiredPoint> latch;
  std::vector<AcquiredPoint> acquired;
  std::optional<TrackingResult> last_result;
};

inline constexpr std::size_t kMaxAcquired = 7;

TrackingConfig tracking_config(const Settings& settings, double base_angle, bool relative_available,
                               double last_segment_angle);
std::vector<TrackingPath> tracking_paths(const std::vector<AcquiredPoint>& acquired, const TrackingConfig& config,
                                         std::optional<geom::Vec2> base);
bool track_geom_is_valid(const TrackGeom& g);
bool track_geom_contains(const TrackGeom& g, geom::Vec2 p);
std::optional<geom::Vec2> track_geom_nearest_point(const TrackGeom& g, geom::Vec2 p);
std::vector<geom::Segment> track_geom_segments(const TrackGeom& g);

std::optional<TrackingResult> resolve_tracking(const std::vector<AcquiredPoint>& acquired, const doc::Drawing& drawing,
                                               const SnapViewContext& context, geom::Vec2 cursor, double aperture,
                                               double path_aperture, const TrackingConfig& config,
                                               std::optional<geom::Vec2> base);
/// resolve_tracking, keeping the answer as the state's last result.
std::optional<TrackingResult> track_cursor(TrackingState& state, const doc::Drawing& drawing,
                                           const SnapViewContext& context, geom::Vec2 cursor, double aperture,
                                           double path_aperture, const TrackingConfig& config,
                                           std::optional<geom::Vec2> base);
/// The tracked point moved to the nearest multiple of the distance along its one path.
std::optional<TrackingResult> polar_snap_on_path(const TrackingResult& result, double distance);
/// (origin, unit direction) of the last result's alignment path: a single straight path
/// without label; none without a last result.
std::optional<std::pair<geom::Vec2, geom::Vec2>> tracking_alignment(const TrackingState& state);

// Acquisition.
bool same_acquired_point(const AcquiredPoint& a, const AcquiredPoint& b);
void toggle_acquired_point(TrackingState& state, const AcquiredPoint& p);
/// A typed temporary track point: refused when not finite or already there; the oldest
/// acquired point goes past seven.
void add_temporary_track_point(TrackingState& state, double x, double y);
void clear_temporary_track_points(TrackingState& state);
/// True while a hover is pending (the canvas keeps repainting).
bool update_acquisition(TrackingState& state, const std::optional<AcquiredPoint>& candidate, double time,
                        bool shift_acquire, bool shift_held);

struct CurveEnd {
  geom::Vec2 point;
  TrackGeom extension;
};
/// The paths an object continues along beyond its ends, one per (end, neighbour) pair:
/// for an arc the circle beyond the arc; otherwise the ray from the end away from its
/// neighbour, with a zero (unusable) direction when the two lie within 1e-9.
std::vector<CurveEnd> extension_paths(std::span<const std::pair<geom::Vec2, geom::Vec2>> pairs, const Curve& source);
/// Both ends of a line, arc, open elliptical arc or open spline with the path beyond
/// each; nothing for closed and unbounded curves.
std::vector<CurveEnd> curve_end_extensions(const Curve& curve);
std::optional<AcquiredPoint> acquisition_candidate(geom::Vec2 cursor, const std::optional<SnapResult>& osnap,
                                                   double aperture, const TrackingConfig& config, bool base_present,
                                                   const std::vector<TrackCurve>& curves);
std::optional<AcquiredPoint> acquisition_candidate_near_cursor(const doc::Drawing& drawing,
                                                               const SnapViewContext& context, geom::Vec2 cursor,
                                                               const std::optional<SnapResult>& osnap, double aperture,
                                                               const TrackingConfig& config, bool base_present);
/// The nearest point of the track curve to `p`, when it is finite, within the aperture and
/// inside the curve's clip rectangle.
std::optional<std::pair<Curve, geom::Vec2>> candidate_nearest_point(const TrackCurve& curve, geom::Vec2 p,
                                                                   double aperture);
/// For a reference curve (a line or arc, a circle, an infinite line): its distance from `p`
/// when that is finite and within the aperture.
std::optional<std::pair<double, Curve>> reference_entity_distance(const Curve& curve, geom::Vec2 p, double aperture);
/// The index of the reference curve (a line or arc, a circle, an infinite line) nearest
/// `p` at a finite distance within `tolerance`, the first of equally near ones.
std::optional<std::size_t> nearest_curve_within(std::span<const TrackCurve> pieces, geom::Vec2 p, double tolerance);
/// The first reference curve that has a point within `tolerance` of `p`, with that point.
std::optional<std::pair<Curve, geom::Vec2>> first_curve_with_point(std::span<const TrackCurve> pieces, geom::Vec2 p,
                                                                   double tolerance);
/// The reference curve nearest `p` within the aperture (the first of equally near ones).
std::optional<Curve> nearest_reference_entity(const doc::Drawing& drawing, const SnapViewContext& context,
                                              geom::Vec2 p, double aperture);
bool has_reference_entity(const doc::Drawing& drawing, const SnapViewContext& context, geom::Vec2 p, double aperture);
/// The crossing of the reference curves picked at two points (their extensions count).
std::optional<geom::Vec2> apparent_intersection_of_picks(const doc::Drawing& drawing, const SnapViewContext& context,
                                                         geom::Vec2 p1, geom::Vec2 p2, double aperture);

}  // namespace quodra::engine
