// Sampling the ground along a path: every triangle edge the path crosses gives a point,
// so the profile follows the surface exactly between its corners.
#include "survey/section_profile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include <fmt/format.h>

#include "survey/point_file.h"

namespace quodra::survey {

namespace {

using geom::cross;
using geom::dot;
using geom::Vec2;

constexpr std::size_t kMaxQueriesPerSegment = 100000;

// One point along the path; the level is absent off the surface, and the position is relative to
// the surface's origin.
struct ProfileSample {
  std::optional<double> level;
  double chainage;
  Vec2 position;
};

// Halving first keeps the sum of two huge values from overflowing.
double mid(double a, double b) {
  return (std::abs(a) > 8.988465674311579e307 || std::abs(b) > 8.988465674311579e307) ? a / 2 + b / 2 : (a + b) / 2;
}

}  // namespace

// Collects samples segment by segment in no fixed order, then sorts and merges them by chainage,
// and last cuts them into runs wherever the ground is interrupted.
std::expected<GroundProfile, SurveyError> long_section_profile(const GroundSurface& surface, std::span<const Vec2> path) {
  if (path.size() > MAX_PATH_VERTICES) return std::unexpected(SurveyError::too_many("vertices in a path", MAX_PATH_VERTICES));
  for (Vec2 p : path)
    if (!survey_usable(p.x) || !survey_usable(p.y))
      return std::unexpected(SurveyError::message("the path has a point that isn't a usable coordinate"));
  double total = 0;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) total += geom::length(path[i + 1] - path[i]);
  // Bounds the number of surface queries on a long path: a total of 1000 with a median size of 2
  // gives max(0.01, 8) = 8 per query.
  const double step = std::max(total / 100000, 4 * surface.median_triangle_size);

  // Holds the last segment that tested each triangle, so nothing needs clearing between segments;
  // SIZE_MAX stands for none.
  std::vector<std::size_t> marks(surface.triangles.size(), SIZE_MAX);
  std::vector<ProfileSample> samples;
  const auto too_many = [] { return std::unexpected(SurveyError::too_many("points along one profile", MAX_PROFILE_SAMPLES)); };
  bool full = false;
  auto add = [&](ProfileSample s) {
    if (samples.size() >= MAX_PROFILE_SAMPLES) {
      full = true;
      return;
    }
    samples.push_back(s);
  };
  double c = 0;
  bool any_segment = false;
  for (std::size_t i = 0; i + 1 < path.size() && !full; ++i) {
    const Vec2 a = path[i] - surface.origin, b = path[i + 1] - surface.origin;
    const double h = geom::length(path[i + 1] - path[i]);
    // A repeated path point has no direction and would lead to a division by zero below.
    if (!(h > 0)) continue;
    any_segment = true;
    const Vec2 d = b - a;
    add({surface_level_at(surface, a.x, a.y), c, a});
    auto hit = [&](double t, double level) { add({level, c + h * t, a + d * t}); };
    const double queries = std::clamp(std::ceil(h / step), 1.0, double(kMaxQueriesPerSegment));
    const auto n = static_cast<std::size_t>(queries);
    for (std::size_t k = 0; k < n && !full; ++k) {
      // Several small boxes along the segment find far fewer triangles than one box around a long
      // diagonal.
      const Vec2 p0 = a + d * (double(k) / double(n)), p1 = a + d * (double(k + 1) / double(n));
      const double tol = surface.tolerance;
      for (std::size_t ti : surface.candidates_in(std::min(p0.x, p1.x) - tol, std::min(p0.y, p1.y) - tol,
                                                  std::max(p0.x, p1.x) + tol, std::max(p0.y, p1.y) + tol)) {
        // A triangle may lie in several boxes, but it is tested against the whole segment, so once
        // is enough.
        if (marks[ti] == i) continue;
        marks[ti] = i;
        const SurfaceTriangle& t = surface.triangles[ti];
        const geom::Vec3* corners[3] = {&t.a, &t.b, &t.c};
        for (int e = 0; e < 3; ++e) {
          const geom::Vec3& e0 = *corners[e];
          const geom::Vec3& e1 = *corners[(e + 1) % 3];
          const Vec2 ev = e1.xy() - e0.xy(), q = e0.xy() - a;
          const double dxe = cross(d, ev);
          if (std::abs(dxe) > 1e-12 * geom::length(d) * geom::length(ev)) {
            // Solves a + d * tt = e0 + ev * w; tt is the fraction along the segment and w the
            // fraction along the edge.
            const double tt = cross(q, ev) / dxe, w = cross(q, d) / dxe;
            if (tt >= -1e-12 && tt <= 1.000000000001 && w >= -1e-12 && w <= 1.000000000001)
              hit(std::clamp(tt, 0.0, 1.0), e0.z + (e1.z - e0.z) * std::clamp(w, 0.0, 1.0));
          } else {
            // An edge parallel to the segment has no single crossing; its ends count where they
            // lie on the segment.
            for (const geom::Vec3* end : {&e0, &e1}) {
              const Vec2 rel = end->xy() - a;
              const double tt = dot(d, rel) / dot(d, d);
              if (std::abs(cross(d, rel)) <= tol * geom::length(d) && tt >= 0 && tt <= 1) hit(tt, end->z);
            }
          }
        }
      }
    }
    c += h;
  }
  // Each segment adds only its start, so the end of the path is still to come.
  if (any_segment && !full) {
    const Vec2 last = path.back() - surface.origin;
    add({surface_level_at(surface, last.x, last.y), c, last});
  }
  if (full) return too_many();

  std::stable_sort(samples.begin(), samples.end(), [](const ProfileSample& x, const ProfileSample& y) {
    return std::strong_order(x.chainage, y.chainage) < 0;
  });
  std::vector<ProfileSample> kept;
  for (const ProfileSample& s : samples) {
    // Neighbouring triangles both report their shared edge, so near-equal chainages are merged,
    // and a sample without a level takes one from its duplicate.
    if (!kept.empty() && s.chainage <= kept.back().chainage + 1e-6) {
      if (!kept.back().level && s.level) kept.back().level = s.level;
      continue;
    }
    kept.push_back(s);
  }
  GroundProfile profile;
  ProfileRun open;
  auto close = [&] {
    // A single point, as where the path touches a corner, makes no run.
    if (open.size() >= 2) profile.push_back(std::move(open));
    open.clear();
  };
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const ProfileSample& s = kept[i];
    if (!s.level) {
      close();
      continue;
    }
    if (!open.empty()) {
      // Two samples with levels can still face each other across a gap, so the ground halfway
      // decides. An open run means the previous sample exists.
      const Vec2 p = kept[i - 1].position;
      if (!surface_level_at(surface, mid(p.x, s.position.x), mid(p.y, s.position.y))) close();
    }
    open.emplace_back(s.chainage, *s.level);
  }
  close();
  return profile;
}

std::string format_chainage(double value) {
  if (!std::isfinite(value)) return "-";
  // Rounding to whole millimetres before splitting carries properly: 999.9996 gives 1000000 and so
  // 1+000.000.
  const auto mm = static_cast<std::uint64_t>(std::round(std::min(std::abs(value), 1e9) * 1000));
  return fmt::format("{}{}+{:03}.{:03}", value < 0 && mm > 0 ? "-" : "", mm / 1000000, (mm % 1000000) / 1000, mm % 1000);
}

std::string format_level(double value) { return format_survey_number(value); }

}  // namespace quodra::survey
