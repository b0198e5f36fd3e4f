// The ground surface: levelled points triangulated in plan into a TIN, the read-only
// indexed surface that measuring commands rebuild from its 3D faces, and level lookups
// on it and along a sampled profile.
#pragma once
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "geom/types.h"
#include "survey/survey_error.h"

namespace quodra::survey {

/// Points closer than this in plan are one vertex; also the level difference above
/// which such a merge counts as conflicting.
inline constexpr double DUPLICATE_DISTANCE = 0.001;
inline constexpr std::size_t MAX_DISTINCT_POINTS = 50000;
inline constexpr std::size_t MAX_SURFACE_TRIANGLES = 200000;
/// Triangles of a smaller plan area are slivers and are left out.
inline constexpr double MIN_TRIANGLE_AREA = 1e-9;

/// Three corners (x, y, level); every triangle made here is counter-clockwise in plan.
struct SurfaceTriangle {
  geom::Vec3 a, b, c;
  bool operator==(const SurfaceTriangle&) const = default;
};

/// What triangulating levelled points gives, with the counts the user is told.
struct SurfaceTriangulation {
  std::vector<SurfaceTriangle> triangles;  // drawing coordinates
  std::vector<bool> used;                  // per input point: became a vertex
  std::uint64_t distinct = 0;
  std::uint64_t merged = 0;
  std::uint64_t conflicting = 0;
  std::uint64_t unusable = 0;
  std::uint64_t dropped_long = 0;
};

class TriangleIndex;

/// The indexed surface, built once and then only read. Triangles are in local
/// coordinates (drawing x and y less `origin`), counter-clockwise, in input order, and
/// never empty; callers subtract `origin` from drawing points before a lookup.
struct GroundSurface {
  std::vector<SurfaceTriangle> triangles;
  std::shared_ptr<const TriangleIndex> triangle_index;
  geom::Vec2 origin;
  double tolerance = 0;  // how far index boxes reach past their triangles
  double min_level = 0;
  double max_level = 0;
  double median_triangle_size = 0;

  /// The positions in `triangles` whose enlarged boxes hold the local point.
  std::vector<std::size_t> candidates_at(double x, double y) const;
  /// The positions whose enlarged boxes meet the local box.
  std::vector<std::size_t> candidates_in(double min_x, double min_y, double max_x, double max_y) const;
};

/// Triangulates the points (earlier points win a merge); an edge limit leaves out
/// triangles with a longer edge.
std::expected<SurfaceTriangulation, SurveyError> build_ground_surface(std::span<const geom::Vec3> points,
                                                                      std::optional<double> edge_limit);

/// Indexes triangles given in drawing coordinates in either orientation, leaving out
/// unusable ones and slivers.
std::expected<GroundSurface, SurveyError> ground_surface_from_triangles(std::span<const SurfaceTriangle> triangles);

/// The level at a local plan point, or none off the surface.
std::optional<double> surface_level_at(const GroundSurface& surface, double x, double y);

/// A point of a ground profile: its chainage (first) and the ground level there (second).
using ProfilePoint = std::pair<double, double>;
/// A ground profile's runs: points in non-decreasing chainage.
using ProfileRun = std::vector<ProfilePoint>;

/// The level at a chainage along the runs, or none where no run reaches.
std::optional<double> profile_level_at(std::span<const ProfileRun> runs, double chainage);

}  // namespace quodra::survey
