// What is measured on a ground surface inside a closed plan boundary: the plan, covered
// and sloped areas, and the cut and fill volumes against a level formation.
#pragma once
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "geom/types.h"
#include "survey/ground_surface.h"
#include "survey/survey_error.h"

namespace quodra::survey {

inline constexpr std::size_t MAX_BOUNDARY_VERTICES = 2000;

struct SurfaceAreas {
  double plan = 0;
  double covered = 0;
  double sloped = 0;
};

struct CutFill {
  double plan = 0;
  double covered = 0;
  double cut = 0;
  double fill = 0;
};

/// A triangle's ground as a plane: the height above the formation at `at` and its
/// gradient, so h(p) = h0 + gradient · (p − at).
struct HeightPlane {
  geom::Vec2 at;
  geom::Vec2 gradient;
  double h0 = 0;
  double height(geom::Vec2 p) const { return h0 + gradient.x * (p.x - at.x) + gradient.y * (p.y - at.y); }
};

/// The boundary is in drawing coordinates, closed from its last point to its first.
std::expected<SurfaceAreas, SurveyError> surface_area_in_boundary(const GroundSurface& surface,
                                                                  std::span<const geom::Vec2> boundary);
std::expected<CutFill, SurveyError> volume_to_level(const GroundSurface& surface, std::span<const geom::Vec2> boundary,
                                                    double formation_level);
/// A header line and one row; a name that a spreadsheet would run as a formula is
/// written with an apostrophe in front.
std::string volume_report_csv(const CutFill& volumes, double formation_level, std::string_view name);

/// The polygon clipped to a counter-clockwise triangle, left in `polygon`; false when
/// nothing is left. `scratch` is a second buffer the caller lends for reuse.
bool clip_polygon_to_triangle(std::vector<geom::Vec2>& polygon, std::vector<geom::Vec2>& scratch,
                              const SurfaceTriangle& triangle);
/// The integral of the plane's height over the polygon, positive for a counter-clockwise
/// polygon over positive heights.
double plane_integral(const HeightPlane& plane, std::span<const geom::Vec2> polygon);
/// The shoelace area from the first vertex, never negative.
double polygon_area(std::span<const geom::Vec2> polygon);

}  // namespace quodra::survey
