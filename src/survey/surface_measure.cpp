// Areas and volumes of a ground surface inside a boundary, by clipping the boundary to
// each triangle it may meet and integrating the triangle's plane over what is left of it.
#include "survey/surface_measure.h"

#include <cmath>

#include "survey/point_file.h"

namespace quodra::survey {

namespace {

using geom::cross;
using geom::Vec2;

// The size limit comes first, so an oversized boundary is refused without a scan. Coordinates are
// checked before the minimum count, so two points with a NaN among them are reported as a bad
// coordinate. NaN fails both comparisons in survey_usable.
std::expected<void, SurveyError> check_boundary(std::span<const Vec2> boundary) {
  if (boundary.size() > MAX_BOUNDARY_VERTICES) return std::unexpected(SurveyError::too_many("boundary vertices", MAX_BOUNDARY_VERTICES));
  for (Vec2 p : boundary)
    if (!survey_usable(p.x) || !survey_usable(p.y))
      return std::unexpected(SurveyError::message("the boundary has a point that isn't a usable coordinate"));
  if (boundary.size() < 3) return std::unexpected(SurveyError::message("a boundary needs at least 3 points"));
  return {};
}

// One Sutherland–Hodgman pass against a linear function: keeps where side(p) ≥ 0, or
// where side(p) ≤ 0 for the other half.
template <class Side>
void clip_half(const std::vector<Vec2>& in, std::vector<Vec2>& out, Side side, bool keep_zero_inside_positive) {
  // The output is emptied before the input is read, so the two must be different vectors.
  out.clear();
  const std::size_t n = in.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Each step handles the edge from the previous vertex to this one; at i = 0 that is the
    // closing edge from the last vertex.
    const Vec2 p = in[(i + n - 1) % n], q = in[i];
    const double sp = side(p), sq = side(q);
    // Zero counts as inside for both halves, so vertices on the dividing line go to both; the
    // shared line has no area.
    const bool p_in = keep_zero_inside_positive ? sp >= 0 : sp <= 0;
    const bool q_in = keep_zero_inside_positive ? sq >= 0 : sq <= 0;
    if (q_in) {
      // The ends lie on different sides, so sp − sq can't be zero. With sp = −2 and sq = 6 the
      // crossing is at −2 / −8 = 0.25 of the way from p to q. It goes in before q to keep the
      // vertex order; when sq is 0 it repeats q, which adds no area.
      if (!p_in) out.push_back(p + (q - p) * (sp / (sp - sq)));
      out.push_back(q);
    } else if (p_in) {
      out.push_back(p + (q - p) * (sp / (sp - sq)));
    }
  }
}

// The boundary moved to the surface's origin, the frame its triangles are clipped in, with the
// indices in surface.triangles of those it may meet.
struct LocalBoundary {
  std::vector<Vec2> points;
  std::vector<std::size_t> candidates;
};

LocalBoundary localise(const GroundSurface& surface, std::span<const Vec2> boundary) {
  LocalBoundary b;
  // The inverted infinite box becomes finite with the first point, so localise needs a boundary
  // that has passed check_boundary.
  double lo_x = INFINITY, lo_y = INFINITY, hi_x = -INFINITY, hi_y = -INFINITY;
  for (Vec2 p : boundary) {
    const Vec2 l = p - surface.origin;
    b.points.push_back(l);
    lo_x = std::min(lo_x, l.x), hi_x = std::max(hi_x, l.x);
    lo_y = std::min(lo_y, l.y), hi_y = std::max(hi_y, l.y);
  }
  // Widening the box by the tolerance keeps triangles that just touch the boundary's edge among
  // the candidates.
  const double t = surface.tolerance;
  b.candidates = surface.candidates_in(lo_x - t, lo_y - t, hi_x + t, hi_y + t);
  return b;
}

}  // namespace

// Sums a signed fan of triangles from the first vertex and takes the absolute value at the end;
// doing so per triangle would overcount a concave polygon. Subtracting the first vertex also keeps
// large drawing coordinates out of the products.
double polygon_area(std::span<const Vec2> polygon) {
  if (polygon.size() < 3) return 0;
  double sum = 0;
  for (std::size_t i = 1; i + 1 < polygon.size(); ++i) sum += cross(polygon[i] - polygon[0], polygon[i + 1] - polygon[0]);
  return std::abs(sum) / 2;
}

// Cuts by one edge's half-plane after another, swapping the buffers so that each pass reads the
// last one's result. The polygon may be concave, as the triangle is the convex side; separate
// remains may then be joined by zero-width strips along an edge, which add nothing to a signed
// sum. After false, the polygon holds just leftovers.
bool clip_polygon_to_triangle(std::vector<Vec2>& polygon, std::vector<Vec2>& scratch, const SurfaceTriangle& t) {
  const Vec2 corners[3] = {t.a.xy(), t.b.xy(), t.c.xy()};
  for (int e = 0; e < 3; ++e) {
    const Vec2 e0 = corners[e], e1 = corners[(e + 1) % 3];
    // The cross product is positive to the left of the edge, which is the inside for
    // counter-clockwise corners.
    clip_half(polygon, scratch, [&](Vec2 p) { return cross(e1 - e0, p - e0); }, true);
    std::swap(polygon, scratch);
    if (polygon.size() < 3) return false;
  }
  return true;
}

// Splits the polygon into signed triangles from p0. Each has area c / 2 and its centroid at p0 +
// (u0 + u1) / 3, hence the division by 6. For height = x over the square from (0, 0) to (2, 2),
// v.x is 4 × 4 + 4 × 2 = 24 and the result is 24 / 6 = 4.
double plane_integral(const HeightPlane& plane, std::span<const Vec2> polygon) {
  if (polygon.empty()) return 0;
  const Vec2 p0 = polygon[0];
  double s = 0;
  Vec2 v{0, 0};
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Vec2 u0 = polygon[i] - p0, u1 = polygon[(i + 1) % polygon.size()] - p0;
    const double c = cross(u0, u1);
    s += c;
    v = v + (u0 + u1) * c;
  }
  return plane.height(p0) * s / 2 + (plane.gradient.x * v.x + plane.gradient.y * v.y) / 6;
}

std::expected<SurfaceAreas, SurveyError> surface_area_in_boundary(const GroundSurface& surface,
                                                                  std::span<const Vec2> boundary) {
  if (auto ok = check_boundary(boundary); !ok) return std::unexpected(ok.error());
  SurfaceAreas out;
  // The plan area takes in the whole boundary, including what lies off the surface; covered adds
  // up just the clipped parts.
  out.plan = polygon_area(boundary);
  const LocalBoundary b = localise(surface, boundary);
  std::vector<Vec2> clipped, scratch;
  for (std::size_t i : b.candidates) {
    const SurfaceTriangle& t = surface.triangles[i];
    // Clipping overwrites the polygon, so each triangle starts from a fresh copy of the boundary.
    clipped.assign(b.points.begin(), b.points.end());
    if (!clip_polygon_to_triangle(clipped, scratch, t)) continue;
    const double a = polygon_area(clipped);
    // The normal is (b − a) × (c − a), and its length over |nz| is the ratio of sloped to plan
    // area: √2 for ground rising 1 in 1.
    const double nx = (t.b.y - t.a.y) * (t.c.z - t.a.z) - (t.b.z - t.a.z) * (t.c.y - t.a.y);
    const double ny = (t.b.z - t.a.z) * (t.c.x - t.a.x) - (t.b.x - t.a.x) * (t.c.z - t.a.z);
    const double nz = (t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.b.y - t.a.y) * (t.c.x - t.a.x);
    out.covered += a;
    out.sloped += a * std::hypot(std::hypot(nx, ny), nz) / std::abs(nz);
  }
  return out;
}

std::expected<CutFill, SurveyError> volume_to_level(const GroundSurface& surface, std::span<const Vec2> boundary,
                                                    double formation_level) {
  // The level is checked before the boundary, so its sentence is the one returned when both are
  // unusable.
  if (!survey_usable(formation_level))
    return std::unexpected(SurveyError::message("the formation level isn't a usable number (finite, within ±1e9)"));
  if (auto ok = check_boundary(boundary); !ok) return std::unexpected(ok.error());
  CutFill out;
  out.plan = polygon_area(boundary);
  const LocalBoundary b = localise(surface, boundary);
  std::vector<Vec2> clipped, scratch, part;
  for (std::size_t i : b.candidates) {
    const SurfaceTriangle& t = surface.triangles[i];
    clipped.assign(b.points.begin(), b.points.end());
    if (!clip_polygon_to_triangle(clipped, scratch, t)) continue;
    out.covered += polygon_area(clipped);
    const Vec2 a = t.a.xy();
    // d is twice the triangle's plan area and the divisor in solving for the gradient. Corners (0,
    // 0, 0), (20, 0, 20) and (20, 20, 20) give d = 400, gx = 400 / 400 = 1 and gy = 0.
    const double d = cross(t.b.xy() - a, t.c.xy() - a);
    const double gx = ((t.b.z - t.a.z) * (t.c.y - t.a.y) - (t.c.z - t.a.z) * (t.b.y - t.a.y)) / d;
    const double gy = ((t.c.z - t.a.z) * (t.b.x - t.a.x) - (t.b.z - t.a.z) * (t.c.x - t.a.x)) / d;
    // When the gradient can't be had, the triangle counts as level ground at the mean of its
    // corner heights.
    const HeightPlane plane = d > 0 && std::isfinite(gx) && std::isfinite(gy)
                                  ? HeightPlane{a, {gx, gy}, t.a.z - formation_level}
                                  : HeightPlane{a, {0, 0}, (t.a.z + t.b.z + t.c.z) / 3 - formation_level};
    auto h = [&](Vec2 p) { return plane.height(p); };
    // The clipped piece is split where the ground meets the formation; h is linear, so the
    // interpolated crossings lie on that line.
    clip_half(clipped, part, h, true);
    // The sign depends on the boundary's direction as well as on the height. Within one half the
    // height doesn't change sign, so the absolute value loses nothing; an empty half gives 0.
    out.cut += std::abs(plane_integral(plane, part));
    clip_half(clipped, part, h, false);
    out.fill += std::abs(plane_integral(plane, part));
  }
  return out;
}

std::string volume_report_csv(const CutFill& v, double formation_level, std::string_view name) {
  std::string field(name);
  // The apostrophe has to go in before the quoting below, which would otherwise put a quote mark
  // in front of it.
  if (!field.empty() && std::string_view("+-=@\t\r").find(field[0]) != std::string_view::npos) field = "'" + field;
  // A field with a comma, quote or line break is wrapped in quotes and its inner quotes are
  // doubled: a,"b" becomes "a,""b""".
  if (field.find_first_of("\n\r\",") != std::string::npos) {
    std::string quoted = "\"";
    for (char c : field) {
      if (c == '"') quoted += '"';
      quoted += c;
    }
    field = quoted + "\"";
  }
  std::string out = "Boundary,Formation level (m),Plan area (m2),Area on surface (m2),Cut (m3),Fill (m3),Net (m3)\r\n";
  out += field;
  for (double x : {formation_level, v.plan, v.covered, v.cut, v.fill, v.cut - v.fill}) {
    out += ',';
    out += format_survey_number(x);
  }
  out += "\r\n";
  return out;
}

}  // namespace quodra::survey
