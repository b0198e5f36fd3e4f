/*
 * Cuts lines to an axis-aligned box by narrowing a parameter range against the four sides in turn.
 * Segment clipping passes a line in as start plus direction over [0, 1] and turns the surviving
 * range back into end points.
 */
#include "geom/box_clip.h"

#include <algorithm>

namespace quodra::geom {

std::optional<std::pair<double, double>> clip_parameters(Vec2 p, Vec2 v, const Extents& box, double t0, double t1) {
  const double k[4] = {-v.x, v.x, -v.y, v.y};
  const double q[4] = {p.x - box.min.x, box.max.x - p.x, p.y - box.min.y, box.max.y - p.y};
  for (int i = 0; i < 4; ++i) {
    // The line runs parallel to this side, so it is either wholly outside or not limited by it;
    // skipping also avoids dividing by zero.
    if (k[i] == 0) {
      if (q[i] < 0) return std::nullopt;
      continue;
    }
    const double r = q[i] / k[i];
    if (k[i] < 0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
    if (t0 > t1) return std::nullopt;
  }
  return std::pair{t0, t1};
}

std::optional<Segment> clip_segment_to_box(const Segment& segment, const Extents& box) {
  const auto* line = std::get_if<LineGeom>(&segment);
  if (!line) return segment;
  const Vec2 d = line->end - line->start;
  const auto range = clip_parameters(line->start, d, box, 0.0, 1.0);
  // A line that only touches a corner leaves a range of zero length and is dropped.
  if (!range || !(range->second > range->first)) return std::nullopt;
  return LineGeom{line->start + d * range->first, line->start + d * range->second};
}

}  // namespace quodra::geom
