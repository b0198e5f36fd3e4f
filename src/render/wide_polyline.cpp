// The band of a wide polyline: left and right offsets of each flattened segment.
#include "render/wide_polyline.h"

#include <algorithm>
#include <cmath>

#include "geom/bulge.h"
#include "render/linetype_stroke.h"

namespace quodra::render {

using geom::Vec2;

namespace {

// The left edge lies a quarter turn counter-clockwise from the direction of travel: direction (1,
// 0) with half width 1 gives (0, 1). A zero direction gives a zero offset, so both edges fall on
// the point itself.
Vec2 across(const PathSample& s) { return Vec2{-s.direction.y, s.direction.x} * s.half_width; }

// One run per segment, its points sampled with their widths by point index; each
// segment on its own, so that a skipped zero-length one cannot shift the widths of the
// segments after it onto the wrong vertices.
std::vector<std::vector<PathSample>> band_runs(const doc::LwPolyline& p, double tolerance) {
  std::vector<std::vector<PathSample>> runs;
  const std::size_t n = p.vertices.size();
  // The closed case adds the segment from the last vertex back to the first. The empty polyline is
  // tested apart because n is unsigned and n - 1 would wrap round.
  const std::size_t count = p.closed ? n : (n ? n - 1 : 0);
  std::vector<Vec2> q;
  for (std::size_t k = 0; k < count; ++k) {
    const auto& v = p.vertices[k];
    const auto& next = p.vertices[(k + 1) % n];
    // The bulge belongs to the vertex a segment starts from, so the end vertex goes in with 0, and
    // the pair is left open so that no return segment comes back.
    const auto segments = geom::polyline_segments({{{v.p, v.bulge}, {next.p, 0.0}}, false});
    if (segments.empty()) continue;
    const double w0 = p.const_width > 0 ? p.const_width : v.start_width;
    const double w1 = p.const_width > 0 ? p.const_width : v.end_width;
    q.clear();
    geom::segment_points(segments.front(), tolerance, q);
    const std::size_t m = q.size();
    if (m < 2) continue;
    std::vector<PathSample> run;
    run.reserve(m);
    double along = 0.0;
    for (std::size_t i = 0; i < m; ++i) {
      if (i > 0) along += geom::length(q[i] - q[i - 1]);
      // The last point has no chord ahead of it and takes the direction of the one behind.
      const Vec2 d = i + 1 < m ? q[i + 1] - q[i] : q[i] - q[i - 1];
      // The taper runs by point index, not by distance: widths 0 to 4 over three points give
      // halves 0, 1 and 2. At least two points are needed here, or m - 1 would divide by zero.
      const double half = (w0 + (w1 - w0) * static_cast<double>(i) / static_cast<double>(m - 1)) / 2;
      run.push_back({q[i], geom::unit_or_zero(d), half, along});
    }
    runs.push_back(std::move(run));
  }
  return runs;
}

}  // namespace

std::vector<Vec2> wide_polyline_triangles(const doc::LwPolyline& p, double tolerance) {
  std::vector<Vec2> tris;
  for (const std::vector<PathSample>& run : band_runs(p, tolerance))
    for (std::size_t i = 0; i + 1 < run.size(); ++i) {
      const Vec2 l0 = run[i].point + across(run[i]), r0 = run[i].point - across(run[i]);
      const Vec2 l1 = run[i + 1].point + across(run[i + 1]), r1 = run[i + 1].point - across(run[i + 1]);
      // Both triangles share the diagonal from l0 to r1. Neighbouring quads of a run use the same
      // offset at their common sample, so a flattened arc shows no gaps.
      tris.insert(tris.end(), {l0, r0, r1, l0, r1, l1});
    }
  return tris;
}

std::optional<PathSample> sample_path_at(std::span<const PathSample> run, double d) {
  if (run.empty()) return std::nullopt;
  // The sample before the first one beyond d is the last at or before d. Where two samples share a
  // distance, as at a joined vertex, the later one is taken and the outgoing segment sets the
  // direction.
  const auto after = std::upper_bound(run.begin(), run.end(), d,
                                      [](double x, const PathSample& s) { return x < s.distance; });
  const std::size_t i = after == run.begin() ? 0 : static_cast<std::size_t>(after - run.begin()) - 1;
  const PathSample& s = run[i];
  // A sample returned here keeps its own distance rather than d, so asking for 50 on a run of
  // length 10 gives distance 10. The gap test also keeps the division below from a zero divisor.
  if (i + 1 >= run.size() || !(run[i + 1].distance - s.distance > 1e-15)) return s;
  const PathSample& t = run[i + 1];
  const double f = std::clamp((d - s.distance) / (t.distance - s.distance), 0.0, 1.0);
  return PathSample{s.point + (t.point - s.point) * f, geom::unit_or_zero(t.point - s.point),
                    s.half_width + (t.half_width - s.half_width) * f, d};
}

WideDashes dashed_wide_polyline(const doc::LwPolyline& p, double tolerance, const DashPattern& dashes,
                                double dash_tolerance) {
  WideDashes out;
  std::vector<std::vector<PathSample>> runs = band_runs(p, tolerance);
  if (p.plinegen && runs.size() > 1) {
    // Linetype generation lays one pattern along the whole polyline.
    std::vector<PathSample> joined = std::move(runs.front());
    for (std::size_t r = 1; r < runs.size(); ++r) {
      // Both samples of a shared vertex are kept at the same distance, since their widths and
      // directions may differ. Two legs of 3 give distances 0, 3, 3, 6.
      const double offset = joined.back().distance;
      for (PathSample s : runs[r]) {
        s.distance += offset;
        joined.push_back(s);
      }
    }
    runs.assign(1, std::move(joined));
  }
  for (const auto& run : runs) {
    const double total = run.empty() ? 0.0 : run.back().distance;
    auto intervals = dash_intervals(total, dashes, dash_tolerance);
    // No value means the pattern could not be laid, and the run becomes one solid dash. An empty
    // list is different: the pattern holds only gaps and nothing is drawn.
    if (!intervals) intervals.emplace(1, std::pair{0.0, total});
    for (const auto& [a, b] : *intervals) {
      if (b - a <= 1e-12) {
        const auto s = sample_path_at(run, a);
        if (!s) continue;
        if (s->half_width > 0) out.pieces.push_back({s->point + across(*s), s->point - across(*s)});
        else out.pieces.push_back({s->point});
        continue;
      }
      const auto first = sample_path_at(run, a), last = sample_path_at(run, b);
      if (!first || !last) continue;
      std::vector<PathSample> sub{*first};
      const auto by_distance = [](const PathSample& s, double x) { return s.distance < x; };
      // Only samples strictly between a and b are copied, because first and last already stand for
      // the ends. On distances 0, 3, 3, 6 a dash from 2 to 5 becomes 2, 3, 3, 5 and so bends at
      // the vertex.
      auto inner = std::upper_bound(run.begin(), run.end(), a,
                                    [](double x, const PathSample& s) { return x < s.distance; });
      const auto end = std::lower_bound(inner, run.end(), b, by_distance);
      sub.insert(sub.end(), inner, end);
      sub.push_back(*last);
      std::vector<Vec2> centre;
      centre.reserve(sub.size());
      for (std::size_t i = 0; i < sub.size(); ++i) {
        centre.push_back(sub[i].point);
        if (i == 0) continue;
        const PathSample &s = sub[i - 1], &t = sub[i];
        const Vec2 y = across(s), z = across(t);
        out.fill_triangles.insert(out.fill_triangles.end(),
                                  {s.point + y, s.point - y, t.point - z, s.point + y, t.point - z, t.point + z});
      }
      out.centre_lines.push_back(std::move(centre));
      // Tested after a whole dash, so the result may pass the limit by part of one dash, but no
      // dash is cut short.
      if (out.fill_triangles.size() > kMaxWideDashPoints) return out;
    }
  }
  return out;
}

}  // namespace quodra::render
