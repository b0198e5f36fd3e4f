/*
 * Builds the isometric grid by cutting three families of parallel lines to a rectangle. For each
 * family the rectangle's corners are measured along the line normal, which gives the range of line
 * indices that can touch it. Each line in that range is then clipped in x and in y, and what is
 * left becomes a segment. One family over the limit discards the segments already gathered.
 */
#include "engine/snap/iso_grid_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace quodra::engine {

namespace {

constexpr double kSin60 = 0.8660254037844386;
constexpr double kDegree = 0.017453292519943295;

// The parameter interval of the line x0 + t·d inside [lo, hi] along one axis; the
// whole line when it runs parallel to the axis inside it, nothing outside.
bool clip_iso_axis(double x0, double d, double lo, double hi, double& t_low, double& t_high) {
  // A parallel line leaves the interval as it is, so the other axis must bound it.
  if (std::abs(d) < 1e-15) return lo <= x0 && x0 <= hi;
  const double a = (lo - x0) / d, b = (hi - x0) / d;
  // The interval may come out reversed when the line misses the rectangle; the caller tests for
  // that.
  t_low = std::max(t_low, std::min(a, b));
  t_high = std::min(t_high, std::max(a, b));
  return true;
}

}  // namespace

std::vector<IsoGridSegment> isometric_grid_lines(double spacing, const IsoGridRect& rect, double origin_x,
                                                 double origin_y, double rotation, std::uint32_t major_interval) {
  const bool usable = std::isfinite(spacing) && spacing > 1e-12 && std::isfinite(rect.min_x) &&
                      std::isfinite(rect.min_y) && std::isfinite(rect.max_x) && std::isfinite(rect.max_y) &&
                      std::isfinite(origin_x) && std::isfinite(origin_y);
  if (!usable) return {};
  if (!std::isfinite(rotation)) rotation = 0;
  const std::int64_t interval = major_interval == 0 ? 1 : major_interval;
  const double pitch = spacing * kSin60;
  const std::array<std::array<double, 2>, 4> corners{
      {{rect.min_x, rect.min_y}, {rect.max_x, rect.min_y}, {rect.max_x, rect.max_y}, {rect.min_x, rect.max_y}}};
  std::vector<IsoGridSegment> out;
  for (const double angle : {30.0, 90.0, 150.0}) {
    const double theta = angle * kDegree + rotation;
    const double c = std::cos(theta), s = std::sin(theta);
    const double d = -s * origin_x + c * origin_y;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const auto& p : corners) {
      // The index of the line through this corner. At 90° with spacing 1, a corner at x = 10 gives
      // −11.55, so the range starts at −12; that line, at x = 10.39, is dropped in clipping.
      const double v = (-s * p[0] + c * p[1] - d) / pitch;
      lo = std::min(lo, v), hi = std::max(hi, v);
    }
    const double k_min = std::floor(lo), k_max = std::ceil(hi);
    // Must precede the casts, which are undefined for values that are not finite.
    if (!std::isfinite(k_min) || !std::isfinite(k_max) || k_max - k_min > kIsoGridMaxLines) return {};
    for (auto k = static_cast<std::int64_t>(k_min); k <= static_cast<std::int64_t>(k_max); ++k) {
      const double offset = double(k) * pitch + d;
      // The point of the line nearest to (0, 0), from which t is measured.
      const double x0 = -s * offset, y0 = c * offset;
      double t_low = -std::numeric_limits<double>::infinity(), t_high = -t_low;
      if (!clip_iso_axis(x0, c, rect.min_x, rect.max_x, t_low, t_high)) continue;
      if (!clip_iso_axis(y0, s, rect.min_y, rect.max_y, t_low, t_high)) continue;
      if (!std::isfinite(t_low) || !std::isfinite(t_high) || !(t_low < t_high)) continue;
      out.push_back({x0 + t_low * c, y0 + t_low * s, x0 + t_high * c, y0 + t_high * s, k % interval == 0});
    }
  }
  return out;
}

}  // namespace quodra::engine
