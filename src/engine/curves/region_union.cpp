// The union of regions by their boundaries: every piece of every outline is cut where it
// meets another, and a cut piece belongs to the union's outline when the union lies on
// exactly one side of it; the kept pieces are then chained into loops.
#include "engine/curves/region_union.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "geom/arc.h"
#include "geom/bulge.h"
#include "geom/intersect.h"

namespace quodra::engine {

namespace {

using geom::Vec2;


// One piece of an outline: a chord from a to b, bowed by the bulge (positive:
// anticlockwise).
struct Piece {
  Vec2 a, b;
  double bulge = 0;
};

// The right-hand unit normal of the chord, towards which an anticlockwise arc bows.
Vec2 right_normal(const Piece& p) {
  const Vec2 c = p.b - p.a;
  const double l = geom::length(c);
  return l > 0 ? Vec2{c.y / l, -c.x / l} : Vec2{0, 0};
}

Vec2 piece_middle(const Piece& p) {
  return (p.a + p.b) * 0.5 + right_normal(p) * (p.bulge * geom::length(p.b - p.a) / 2);
}

geom::Segment segment_of(const Piece& p) {
  if (p.bulge != 0)
    if (std::optional<geom::ArcSegment> arc = geom::arc_from_bulge(p.a, p.b, p.bulge)) return *arc;
  return geom::LineGeom{p.a, p.b};
}

// Whether q lies in the cap between an arc piece and its chord.
bool in_cap(const Piece& p, Vec2 q) {
  if (p.bulge == 0) return false;
  const Vec2 m = piece_middle(p), c = p.b - p.a;
  const double h = geom::length(c) / 2, s = p.bulge * h;
  if (!(h > 0)) return false;
  const double r = (h * h + s * s) / (2 * std::abs(s));
  const Vec2 center = m - right_normal(p) * (s > 0 ? r : -r);
  if (!(geom::length(q - center) < r)) return false;
  return (geom::cross(c, q - p.a) < 0) == (geom::cross(c, m - p.a) < 0);
}

// Even-odd membership in the area the pieces bound: the polygon of the chords, with
// each arc's cap added or taken away.
bool inside(const std::vector<Piece>& pieces, Vec2 q) {
  bool in = false;
  for (const Piece& p : pieces) {
    if ((p.a.y > q.y) != (p.b.y > q.y) && q.x < p.a.x + (q.y - p.a.y) * (p.b.x - p.a.x) / (p.b.y - p.a.y)) in = !in;
    if (in_cap(p, q)) in = !in;
  }
  return in;
}

// The bulge of the arc from a to b through m, its middle.
double bulge_through(Vec2 a, Vec2 b, Vec2 m) {
  const Vec2 c = b - a;
  const double l2 = c.x * c.x + c.y * c.y;
  return l2 > 0 ? -2 * geom::cross(c, m - a) / l2 : 0;
}

}  // namespace

std::expected<std::vector<doc::HatchLoop>, std::string> unite_regions(const std::vector<doc::Region>& regions) {
  // The regions' pieces, each remembering its region.
  std::vector<std::vector<Piece>> own(regions.size());
  std::vector<Piece> all;
  std::vector<std::size_t> owner;
  geom::Extents box;
  for (std::size_t r = 0; r < regions.size(); ++r) {
    for (const doc::HatchLoop& loop : regions[r].loops) {
      const std::size_t n = loop.vertices.size();
      if (n == 0) return std::unexpected("A region has a loop without an outline.");
      for (std::size_t i = 0; i < n; ++i) {
        const Piece p{loop.vertices[i].p, loop.vertices[(i + 1) % n].p, loop.vertices[i].bulge};
        if (!geom::is_finite(p.a) || !std::isfinite(p.bulge))
          return std::unexpected("A region has a point that is not a number.");
        if (geom::length(p.b - p.a) == 0) continue;
        own[r].push_back(p);
        all.push_back(p);
        owner.push_back(r);
        box.add(p.a);
        box.add(piece_middle(p));
      }
    }
  }
  if (all.size() > kMaxUnionPieces)
    return std::unexpected(fmt::format("The regions have {} boundary pieces; the most that can be united is {}.",
                                       all.size(), kMaxUnionPieces));
  if (all.empty()) return std::vector<doc::HatchLoop>{};
  const double scale = std::max({box.max.x - box.min.x, box.max.y - box.min.y, std::abs(box.min.x),
                                 std::abs(box.min.y), std::abs(box.max.x), std::abs(box.max.y), 1e-300});
  const double tol = scale * 1e-9, side = scale * 1e-7;

  // Where each piece is cut: where it crosses another, and where another's end lies on it
  // (pieces running along each other meet nowhere else).
  std::vector<geom::Segment> segments;
  segments.reserve(all.size());
  for (const Piece& p : all) segments.push_back(segment_of(p));
  std::vector<std::vector<double>> cuts(all.size(), std::vector<double>{0.0, 1.0});
  auto crossings = geom::piece_crossings(segments, 1000000);
  if (!crossings) return std::unexpected("The regions could not be united: " + crossings.error());
  for (const geom::PieceCrossing& x : *crossings) {
    cuts[x.first].push_back(geom::segment_parameter_at_point(segments[x.first], x.point));
    cuts[x.second].push_back(geom::segment_parameter_at_point(segments[x.second], x.point));
  }
  std::vector<geom::Extents> boxes(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    boxes[i].add(all[i].a);
    boxes[i].add(all[i].b);
    boxes[i].add(piece_middle(all[i]));
    if (all[i].bulge != 0)  // an arc may bow past its middle: take its whole circle's reach
      for (double t : {0.25, 0.75}) boxes[i].add(geom::segment_point_at(segments[i], t));
  }
  for (std::size_t i = 0; i < all.size(); ++i) {
    const double slack = tol + (all[i].bulge != 0 ? geom::length(all[i].b - all[i].a) : 0);
    for (std::size_t j = 0; j < all.size(); ++j) {
      if (i == j) continue;
      for (Vec2 e : {all[j].a, all[j].b}) {
        if (e.x < boxes[i].min.x - slack || e.x > boxes[i].max.x + slack || e.y < boxes[i].min.y - slack ||
            e.y > boxes[i].max.y + slack)
          continue;
        const double t = geom::segment_parameter_at_point(segments[i], e);
        if (t > 0 && t < 1 && geom::length(geom::segment_point_at(segments[i], t) - e) <= tol) cuts[i].push_back(t);
      }
    }
  }

  // The cut pieces with the union on exactly one side, turned to have it on their left.
  std::vector<Piece> kept;
  const auto in_union = [&](Vec2 q) {
    return std::ranges::any_of(own, [&](const std::vector<Piece>& r) { return inside(r, q); });
  };
  for (std::size_t i = 0; i < all.size(); ++i) {
    std::vector<double>& t = cuts[i];
    std::ranges::sort(t);
    for (std::size_t k = 0; k + 1 < t.size(); ++k) {
      if (!(t[k + 1] - t[k] > 1e-12)) continue;
      const Vec2 a = t[k] == 0 ? all[i].a : geom::segment_point_at(segments[i], t[k]);
      const Vec2 b = t[k + 1] == 1 ? all[i].b : geom::segment_point_at(segments[i], t[k + 1]);
      if (!(geom::length(b - a) > tol)) continue;
      const Vec2 m = geom::segment_point_at(segments[i], (t[k] + t[k + 1]) / 2);
      Piece p{a, b, all[i].bulge == 0 ? 0 : bulge_through(a, b, m)};
      const Vec2 left = right_normal(p) * -side;
      const bool on_left = in_union(m + left), on_right = in_union(m - left);
      if (on_left == on_right) continue;
      if (on_right) p = {p.b, p.a, -p.bulge};
      // The same stretch of two outlines running the same way is kept once.
      const bool twice = std::ranges::any_of(kept, [&](const Piece& q) {
        return geom::length(q.a - p.a) <= tol && geom::length(q.b - p.b) <= tol && std::abs(q.bulge - p.bulge) <= 1e-9;
      });
      if (!twice) kept.push_back(p);
    }
  }

  // Chain the kept pieces end to start into closed loops.
  std::vector<std::size_t> by_x(kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) by_x[i] = i;
  std::ranges::sort(by_x, [&](std::size_t l, std::size_t r) { return kept[l].a.x < kept[r].a.x; });
  std::vector<bool> used(kept.size(), false);
  const auto next_from = [&](Vec2 at) -> std::optional<std::size_t> {
    auto it = std::ranges::lower_bound(by_x, at.x - tol, {}, [&](std::size_t i) { return kept[i].a.x; });
    for (; it != by_x.end() && kept[*it].a.x <= at.x + tol; ++it)
      if (!used[*it] && geom::length(kept[*it].a - at) <= tol) return *it;
    return std::nullopt;
  };
  std::vector<doc::HatchLoop> loops;
  for (std::size_t first = 0; first < kept.size(); ++first) {
    if (used[first]) continue;
    used[first] = true;
    doc::HatchLoop loop;
    loop.vertices.push_back({kept[first].a, kept[first].bulge});
    Vec2 end = kept[first].b;
    while (geom::length(end - kept[first].a) > tol) {
      std::optional<std::size_t> next = next_from(end);
      if (!next) return std::unexpected("The regions could not be united: their outline does not close.");
      used[*next] = true;
      loop.vertices.push_back({kept[*next].a, kept[*next].bulge});
      end = kept[*next].b;
    }
    loop.outer = geom::polyline_area(geom::BulgePolyline{loop.vertices, true}) > 0;
    loops.push_back(std::move(loop));
  }
  return loops;
}

}  // namespace quodra::engine
