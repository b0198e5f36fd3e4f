// Families of pattern lines clipped to hatch polygons: crossings, stretches, dashes and
// the per-family crossing tables that repeated drawings of a cached hatch reuse.
#include "render/hatch/hatch_pattern_lines.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "doc/hatch_pattern.h"

namespace quodra::render {

using geom::Vec2;

namespace {

// Bounds for building one crossing table, which spans the family's whole extent and not just the
// window. The work is lines times points: 1000 points allow at most 20000 lines.
constexpr std::int64_t kMaxScanLines = 100000;
constexpr std::uint64_t kMaxScanWork = 20000000;

// Converting a double outside the 64-bit range to an integer is undefined, so values near the
// limits (about 9.22e18) are pinned first and NaN becomes 0.
std::int64_t saturating_index(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

// The crossings of lines met in rising order, found among the edges that span the line
// alone: a boundary of many edges costs its edges once rather than once per line. The
// crossings equal those of `scanline_crossings`; it takes over only for finite polygons.
class ScanlineSweep {
 public:
  explicit ScanlineSweep(const std::vector<Polygon>& polygons) {
    for (const auto& p : polygons) {
      const std::size_t n = p.size();
      for (std::size_t j = 0; j < n; ++j) {
        const Vec2 a = p[j], b = p[(j + 1) % n];
        // One non-finite point turns the sweep off as a whole; `family_segments` then drops it and
        // calls `scanline_crossings` for each line.
        if (!geom::is_finite(a) || !geom::is_finite(b)) {
          usable_ = false;
          return;
        }
        // Level edges are left out because the half-open crossing test never counts them.
        if (a.y != b.y) edges_.push_back({a, b, std::min(a.y, b.y), std::max(a.y, b.y)});
      }
    }
    // Sorting by lower end lets `next_` move forward only: an edge joins `active_` once, when the
    // line reaches its low end.
    std::sort(edges_.begin(), edges_.end(), [](const Edge& l, const Edge& r) { return l.low < r.low; });
  }
  bool usable() const { return usable_; }

  /// Each call's v at least the last one's.
  std::vector<double> crossings(double v) {
    while (next_ < edges_.size() && edges_[next_].low <= v) active_.push_back(next_++);
    std::vector<double> xs;
    // An edge spans low <= v < high, so it leaves as soon as v reaches its upper end. Dropped
    // edges never come back, which is why v must not fall between calls.
    std::erase_if(active_, [&](std::size_t i) { return edges_[i].high <= v; });
    for (std::size_t i : active_) {
      const Vec2 a = edges_[i].a, b = edges_[i].b;
      if ((v < a.y) != (v < b.y)) xs.push_back((v - a.y) * (b.x - a.x) / (b.y - a.y) + a.x);
    }
    std::sort(xs.begin(), xs.end());
    return xs;
  }

 private:
  // The ends keep their polygon order, so the crossing formula gives the same rounding as in
  // `scanline_crossings`; `low` and `high` serve the sorting and the span test.
  struct Edge {
    Vec2 a, b;
    double low, high;
  };
  std::vector<Edge> edges_;
  std::vector<std::size_t> active_;
  std::size_t next_ = 0;
  bool usable_ = true;
};

geom::Extents finite_extent(const std::vector<Polygon>& polys) {
  geom::Extents e;
  for (const auto& p : polys)
    for (Vec2 q : p)
      if (geom::is_finite(q)) e.add(q);
  return e;
}

bool stopped(const std::atomic<bool>* stop) { return stop && stop->load(std::memory_order_relaxed); }

// The inverse of `loops_in_family_frame`: u runs along the line and v along its left normal.
Vec2 frame_point(const PatternFamily& f, double u, double v) {
  const Vec2 dir{std::cos(f.angle), std::sin(f.angle)}, nrm{-dir.y, dir.x};
  return f.base + dir * u + nrm * v;
}

// The first and last line index over [vmin, vmax]; false when the span passes `limit`.
bool line_range(double vmin, double vmax, double d, std::int64_t limit, std::int64_t& first, std::int64_t& last) {
  // Rounding outwards keeps lines lying exactly on the bounds. For 0.3 to 2.2 at spacing 0.5,
  // floor(0.6) = 0 and ceil(4.4) = 5.
  first = saturating_index(std::floor(vmin / d));
  last = saturating_index(std::ceil(vmax / d));
  if (last < first) return false;
  // Subtracting as unsigned gives the true distance even when the indices sit at opposite ends of
  // the 64-bit range, where a signed difference would overflow.
  const auto span = static_cast<std::uint64_t>(last) - static_cast<std::uint64_t>(first);
  return span <= static_cast<std::uint64_t>(limit);
}

}  // namespace

std::vector<doc::PatternLine> first_pattern_lines(const std::vector<doc::PatternLine>& lines, std::size_t count) {
  // A count past the end takes the whole list.
  return {lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(count, lines.size()))};
}

std::vector<doc::PatternLine> resolve_hatch_pattern_lines(const doc::Drawing& drawing, const PreparedHatch& record) {
  if (!record.own_pattern_lines.empty()) return first_pattern_lines(record.own_pattern_lines, kMaxOwnPatternLines);
  // The `drawing` takes part in the lookup by name. If ANSI31 is not found either, the list is
  // empty and the hatch yields no pieces.
  if (auto named = doc::standard_hatch_pattern_for(drawing, record.pattern)) return std::move(named->lines);
  if (auto fallback = doc::standard_hatch_pattern_for(drawing, "ANSI31")) return std::move(fallback->lines);
  return {};
}

std::optional<PatternFamily> hatch_pattern_family(const PreparedHatch& record, const doc::PatternLine& line,
                                                  double s) {
  // A family needs a dash or a dot to leave ink; an empty dash list passes, as it means a
  // continuous line.
  if (!line.dashes.empty() && std::none_of(line.dashes.begin(), line.dashes.end(), [](double d) { return d >= 0; }))
    return std::nullopt;
  const double across = s * line.delta.y;
  const double d = std::abs(across);
  if (!std::isfinite(across) || d < 1e-9) return std::nullopt;
  PatternFamily f;
  f.spacing = d;
  // The pattern line's angle is in degrees and the record's in radians, so only the first is
  // converted.
  f.angle = line.angle * geom::kPi / 180 + record.angle;
  const double ca = std::cos(record.angle), sa = std::sin(record.angle);
  // The line's origin turns with the hatch angle alone, then is scaled and moved to the hatch
  // origin.
  f.base = record.origin + Vec2{line.origin.x * ca - line.origin.y * sa, line.origin.y * ca + line.origin.x * sa} * s;
  const double ct = std::cos(f.angle), st = std::sin(f.angle);
  f.offset = Vec2{line.delta.x * ct - line.delta.y * st, line.delta.y * ct + line.delta.x * st} * s;
  f.shift = s * line.delta.x;
  for (double dash : line.dashes) f.dashes.push_back(dash * s);
  return f;
}

std::vector<double> scanline_crossings(const std::vector<Polygon>& polygons, double v) {
  std::vector<double> xs;
  for (const auto& p : polygons) {
    const std::size_t n = p.size();
    for (std::size_t j = 0; j < n; ++j) {
      const Vec2 a = p[j], b = p[(j + 1) % n];
      // The half-open test counts a shared corner once where the boundary passes through and keeps
      // crossings paired at tips. For the triangle (0,0), (4,0), (2,2), v = 0 gives 0 and 4, while
      // v = 2 gives none.
      if ((v < a.y) != (v < b.y)) xs.push_back((v - a.y) * (b.x - a.x) / (b.y - a.y) + a.x);
    }
  }
  std::sort(xs.begin(), xs.end());
  return xs;
}

std::vector<Polygon> loops_in_family_frame(const std::vector<Polygon>& polygons, const PatternFamily& f) {
  const Vec2 dir{std::cos(f.angle), std::sin(f.angle)}, nrm{-dir.y, dir.x};
  std::vector<Polygon> out;
  out.reserve(polygons.size());
  for (const auto& p : polygons) {
    Polygon q;
    q.reserve(p.size());
    // With the family at 90 degrees, a point 2 right of and 3 above `base` becomes u = 3, v = -2.
    for (Vec2 pt : p) q.push_back({geom::dot(pt - f.base, dir), geom::dot(pt - f.base, nrm)});
    out.push_back(std::move(q));
  }
  return out;
}

// `dashes` must not be empty, since the exits all sit in the inner loop, and `period` must not be
// zero, as it is a divisor. `family_segments` draws such families as continuous lines instead.
void dash_interval(const PatternFamily& f, double a, double b, double line_v, double shift, double period,
                   std::vector<HatchPiece>& out, std::uint64_t& budget) {
  // Starts at the last period boundary at or before `a`, so dash positions depend on `shift` and
  // not on where the stretch begins. With dashes 3, -1, shift 0 and the stretch 5 to 10, l starts
  // at 4 and the dashes come out as 5..7 and 8..10.
  double l = std::floor((a - shift) / period) * period + shift;
  if (!(b > l)) return;
  std::uint64_t visits = 0;
  for (;;) {
    for (double len : f.dashes) {
      const std::uint64_t held = budget;
      budget = budget > 0 ? budget - 1 : 0;
      // Each element visited costs one unit, gaps included. Running out leaves the budget at 0,
      // which also ends the caller's loops; the visit limit ends only this stretch.
      if (held <= 1 || ++visits > kMaxDashesPerStretch || out.size() >= kMaxHatchPieces) return;
      if (len > 0) {
        const double u0 = std::max(l, a), u1 = std::min(l + len, b);
        if (u0 < u1) out.push_back({frame_point(f, u0, line_v), frame_point(f, u1, line_v)});
      } else if (len == 0 && a <= l && l <= b) {
        out.push_back({frame_point(f, l, line_v)});
      }
      // A gap is negative but still moves forward by its length.
      l += std::abs(len);
      if (l >= b) return;
    }
  }
}

void family_segments(const PatternFamily& f, const std::vector<Polygon>& polygons, double h,
                     const std::optional<Rect>& window, const std::atomic<bool>* stop, std::vector<HatchPiece>& out,
                     std::uint64_t& budget, const FamilyScan* scan) {
  std::vector<Polygon> own_frame;
  if (!scan) own_frame = loops_in_family_frame(polygons, f);
  const std::vector<Polygon>& frame = scan ? scan->frame_polygons : own_frame;
  const geom::Extents ext = scan ? scan->extent : finite_extent(frame);
  if (ext.is_empty()) return;
  double vmin = ext.min.y, vmax = ext.max.y;
  double umin = -std::numeric_limits<double>::infinity(), umax = std::numeric_limits<double>::infinity();
  std::int64_t limit = kMaxFamilyLines;
  if (window) {
    const Vec2 dir{std::cos(f.angle), std::sin(f.angle)}, nrm{-dir.y, dir.x};
    geom::Extents w;
    for (Vec2 c : {Vec2{window->min_x, window->min_y}, Vec2{window->max_x, window->min_y},
                   Vec2{window->max_x, window->max_y}, Vec2{window->min_x, window->max_y}}) {
      // The window's corners are turned into the family frame and boxed there. The box can be
      // larger than the turned window, so some pieces may reach beyond the view, but none inside
      // it are lost.
      const Vec2 q{geom::dot(c - f.base, dir), geom::dot(c - f.base, nrm)};
      if (geom::is_finite(q)) w.add(q);
    }
    // An empty box comes from a window without finite corners, which shows nothing.
    if (w.is_empty() || w.max.x < ext.min.x || w.min.x > ext.max.x || w.max.y < ext.min.y || w.min.y > ext.max.y)
      return;
    vmin = std::max(vmin, w.min.y);
    vmax = std::min(vmax, w.max.y);
    umin = w.min.x;
    umax = w.max.x;
    limit = kMaxFamilyLinesInWindow;
  }
  const double d = f.spacing;
  std::int64_t first = 0, last = 0;
  if (!line_range(vmin, vmax, d, limit, first, last)) return;
  double period = 0;
  for (double dash : f.dashes) period += std::abs(dash);
  const bool any_ink = std::any_of(f.dashes.begin(), f.dashes.end(), [](double x) { return x >= 0; });
  // Dashes are drawn as one unbroken line when their period is below a pixel: with h = 0.5, a
  // period of 0.8 is under 2 * 0.5. A period near zero, as in a family of dots only, also comes
  // here and never reaches the division in `dash_interval`.
  const bool continuous = f.dashes.empty() || period < 1e-12 || (h > 0 && period < 2 * h && any_ink);
  std::optional<ScanlineSweep> sweep;
  // The sweep suits this loop because k, and with it v, only rises. With a table, lines it lacks
  // are computed one by one.
  if (!scan) sweep.emplace(frame);
  if (sweep && !sweep->usable()) sweep.reset();
  for (std::int64_t k = first;; ++k) {
    if (out.size() >= kMaxHatchPieces || budget == 0 || stopped(stop)) return;
    // Multiplying instead of adding up the spacing avoids drift and gives the same v that
    // `build_family_scans` used for line k.
    const double v = static_cast<double>(k) * d;
    std::vector<double> xs;
    bool from_table = false;
    if (scan && k >= scan->first) {
      const auto j = static_cast<std::uint64_t>(k - scan->first);
      // The row is used only if both its bounds are in order and within `values`; otherwise the
      // crossings are computed anew.
      if (j + 1 < scan->index.size() && scan->index[j] <= scan->index[j + 1] && scan->index[j + 1] <= scan->values.size()) {
        xs.assign(scan->values.begin() + static_cast<std::ptrdiff_t>(scan->index[j]),
                  scan->values.begin() + static_cast<std::ptrdiff_t>(scan->index[j + 1]));
        from_table = true;
      }
    }
    if (!from_table) xs = sweep ? sweep->crossings(v) : scanline_crossings(frame, v);
    // Sorted crossings are taken in pairs, inside between the first and second, outside up to the
    // third: the even-odd rule. Crossings 0, 2, 5, 9 give the stretches 0..2 and 5..9.
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
      double a = xs[i], b = xs[i + 1];
      if (window) {
        a = std::max(a, umin);
        b = std::min(b, umax);
        if (a >= b) continue;
      }
      // The shift grows with the line index k, so clipping to a window does not move the dashes.
      if (continuous) out.push_back({frame_point(f, a, v), frame_point(f, b, v)});
      else dash_interval(f, a, b, v, static_cast<double>(k) * f.shift, period, out, budget);
    }
    // Testing for the last index before raising k keeps k from ever passing it.
    if (k == last) return;
  }
}

std::vector<std::optional<FamilyScan>> build_family_scans(PreparedHatch& record,
                                                          const std::vector<doc::PatternLine>& lines, double s,
                                                          const std::atomic<bool>* stop) {
  std::vector<std::optional<FamilyScan>> out;
  out.reserve(lines.size());
  for (const auto& line : lines) {
    // Read again for each line because a finished table has already been charged for.
    const std::uint64_t used = record.budget ? *record.budget : 0;
    const std::uint64_t remaining = used > kHatchBudget ? 0 : kHatchBudget - used;
    const auto family = hatch_pattern_family(record, line, s);
    if (!family) {
      // An empty slot keeps the tables in step with the pattern lines, as `hatch_pattern_pieces`
      // pairs them by position.
      out.emplace_back();
      continue;
    }
    FamilyScan scan;
    scan.frame_polygons = loops_in_family_frame(record.fill_polygons, *family);
    scan.extent = finite_extent(scan.frame_polygons);
    if (scan.extent.is_empty()) {
      scan.index = {0};
      out.emplace_back(std::move(scan));
      continue;
    }
    std::uint64_t points = 0;
    for (const auto& p : scan.frame_polygons) points += p.size();
    std::int64_t first = 0, last = 0;
    if (!line_range(scan.extent.min.y, scan.extent.max.y, family->spacing, kMaxScanLines, first, last)) {
      out.emplace_back();
      continue;
    }
    const auto n = static_cast<std::uint64_t>(last - first) + 1;
    // Dividing avoids overflow in lines times points. The second test refuses early when the row
    // index and the polygon copy alone would exceed what remains.
    if ((points != 0 && n > kMaxScanWork / points) || n + 2 * points > remaining) {
      out.emplace_back();
      continue;
    }
    scan.first = first;
    scan.index.reserve(n + 1);
    // Row j holds values[index[j]] up to but not including values[index[j + 1]], hence one more
    // entry than lines. Three lines with two crossings each give 0, 2, 4, 6.
    scan.index.push_back(0);
    bool abandoned = false;
    for (std::int64_t k = first; k <= last; ++k) {
      if (stopped(stop)) {
        abandoned = true;
        break;
      }
      std::vector<double> xs = scanline_crossings(scan.frame_polygons, static_cast<double>(k) * family->spacing);
      scan.values.insert(scan.values.end(), xs.begin(), xs.end());
      scan.index.push_back(scan.values.size());
      if (scan.values.size() + scan.index.size() > remaining) {
        abandoned = true;
        break;
      }
    }
    // A partly filled table is discarded uncharged, and the family's crossings are then computed
    // at drawing time.
    if (abandoned) {
      out.emplace_back();
      continue;
    }
    charge_hatch_budget(record, scan.values.size() + 2 * points + scan.index.size());
    out.emplace_back(std::move(scan));
  }
  return out;
}

std::vector<HatchPiece> hatch_pattern_pieces(const doc::Drawing& drawing, PreparedHatch& r, double half_pixel,
                                             const std::optional<Rect>& window, const std::atomic<bool>* stop) {
  const double s = std::isfinite(r.scale) && r.scale > 1e-9 ? r.scale : 1.0;
  if (!r.pattern_lines) r.pattern_lines = resolve_hatch_pattern_lines(drawing, r);
  const std::vector<doc::PatternLine>& pattern = *r.pattern_lines;
  const std::vector<std::optional<FamilyScan>>* scans = nullptr;
  // Tables cost memory and a pass over the whole extent, so they wait for a second use. Once built
  // they stay with the record, empty slots included, and are not tried again.
  if (r.budget && r.uses >= 2) {
    if (!r.family_scans) r.family_scans = build_family_scans(r, pattern, s, stop);
    scans = &*r.family_scans;
  }
  std::vector<HatchPiece> pieces;
  // One dash budget serves all families in turn, so a costly early family leaves less for the
  // later ones.
  std::uint64_t budget = kHatchDashBudget;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const auto family = hatch_pattern_family(r, pattern[i], s);
    if (!family) continue;
    const FamilyScan* scan = scans && i < scans->size() && (*scans)[i] ? &*(*scans)[i] : nullptr;
    family_segments(*family, r.fill_polygons, half_pixel, window, stop, pieces, budget, scan);
    if (pieces.size() >= kMaxHatchPieces || budget == 0 || (stop && stop->load(std::memory_order_relaxed))) break;
  }
  return pieces;
}

std::vector<HatchPiece> hatch_pattern_pieces(const doc::Drawing& drawing, const doc::Hatch& hatch, double tolerance) {
  // The record lives for this call only. A half pixel of 0 keeps fine dashes from being merged by
  // view size, and without a window the lines span the whole hatch.
  PreparedHatch record = prepare_hatch(hatch, flatten_hatch_loops(hatch.loops, tolerance));
  return hatch_pattern_pieces(drawing, record, 0.0, std::nullopt, nullptr);
}

}  // namespace quodra::render
