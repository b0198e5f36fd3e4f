// Multiline directions, miters, offsets and drawable geometry.
#include "doc/entity/mline_geometry.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "doc/entity/geometry_steps.h"

namespace quodra::doc {

namespace {

// Turns a multiline into drawable geometry. Segment directions yield one miter per vertex and the
// style yields one signed offset per element; vertex + miter · offset is the point from which
// element lines, caps, joints and fill are all built. mline_geometry gathers these arrays first,
// splits the element lines at their cuts and then adds the rest, while mline_curves flattens the
// result without the fill. Vertices, miters, offsets and cuts are matched purely by index, so the
// arrays must keep their lengths and order.
std::vector<Vec2> vertex_points(const MLine& ml) {
  std::vector<Vec2> p;
  p.reserve(ml.vertices.size());
  for (const MLineVertex& v : ml.vertices) p.push_back(v.p.xy());
  return p;
}

// Angle of p about c in [0, 2π); a non-finite angle counts as 0.
double angle_about(Vec2 p, Vec2 c) { return geom::normalize_angle(std::atan2(p.y - c.y, p.x - c.x)); }

}  // namespace

// Sweeps once over the sorted cuts and emits the gaps between them. For length 10 with cuts 4 to 2
// and 3 to 6, the hidden ranges are (2, 4) and (3, 6), and the result is (0, 2) and (6, 10).
std::vector<std::pair<double, double>> visible_stretches(const std::vector<MLineCut>& cuts, std::uint64_t element,
                                                         double len) {
  std::vector<std::pair<double, double>> hidden;
  for (const MLineCut& c : cuts) {
    if (c.element != element || !std::isfinite(c.start) || !std::isfinite(c.end)) continue;
    // A cut may be stored end first, so its ends are ordered before being clamped to the line. One
    // that lies wholly outside ends up with a >= b and is skipped.
    const double a = std::max(std::min(c.start, c.end), 0.0), b = std::min(std::max(c.start, c.end), len);
    if (a < b) hidden.emplace_back(a, b);
  }
  std::sort(hidden.begin(), hidden.end());
  std::vector<std::pair<double, double>> out;
  double v = 0.0;
  for (const auto& [a, b] : hidden) {
    if (a > v + 1e-12) out.emplace_back(v, a);
    // Takes the maximum because a cut can lie inside an earlier one: after (1, 8), the cut (2, 3)
    // must not pull v back to 3.
    v = std::max(v, b);
  }
  if (len > v + 1e-12) out.emplace_back(v, len);
  return out;
}

MLine new_mline(const MLineStyle& style, const std::vector<Vec2>& points, bool closed,
                MLineJustification justification, double scale) {
  MLine ml;
  ml.style = style.name;
  ml.def = style;
  ml.closed = closed;
  ml.justification = justification;
  ml.scale = scale;
  ml.vertices.reserve(points.size());
  for (Vec2 p : points) ml.vertices.push_back(MLineVertex{Vec3{p.x, p.y, 0.0}, {}});
  return ml;
}

std::vector<Vec2> mline_segment_directions(const MLine& ml) {
  const std::size_t n = ml.vertices.size();
  std::vector<Vec2> d;
  if (n < 2) return d;
  // A closed multiline has one more segment, from the last vertex to the first, which the modulo
  // below reaches.
  const std::size_t m = ml.closed ? n : n - 1;
  d.reserve(m);
  for (std::size_t i = 0; i < m; ++i) d.push_back(geom::unit_or_zero(ml.vertices[(i + 1) % n].p.xy() - ml.vertices[i].p.xy()));
  return d;
}

std::vector<Vec2> mline_miter_directions(const MLine& ml) {
  return mline_vertex_miters(ml.vertices.size(), mline_segment_directions(ml), ml.closed, ml.def.start_caps.angle,
                             ml.def.end_caps.angle);
}

// The base is the offset that comes to lie on the path: the largest for Top, the smallest for
// Bottom, 0 otherwise. Offsets 0.5 and -0.5 with Top and scale 20 become 0 and -20.
std::vector<double> mline_element_offsets(const MLine& ml) {
  const std::vector<MLineElement>& el = ml.def.elements;
  double base = 0.0;
  if (ml.justification == MLineJustification::Top) {
    base = -1e12;
    for (const MLineElement& e : el)
      if (!std::isnan(e.offset)) base = std::max(base, e.offset);
  } else if (ml.justification == MLineJustification::Bottom) {
    base = 1e12;
    for (const MLineElement& e : el)
      if (!std::isnan(e.offset)) base = std::min(base, e.offset);
  }
  const double scale = std::isfinite(ml.scale) ? ml.scale : 1.0;
  std::vector<double> out;
  out.reserve(el.size());
  // A NaN offset stays in its slot as NaN, so that result indices keep matching the style's
  // elements.
  for (const MLineElement& e : el) out.push_back((e.offset - base) * scale);
  return out;
}

MLineGeometry mline_geometry(const MLine& ml) {
  MLineGeometry g;
  const std::size_t n = ml.vertices.size();
  const std::vector<Vec2> P = vertex_points(ml);
  if (n < 2 || !std::all_of(P.begin(), P.end(), geom::is_finite)) return g;
  const std::vector<Vec2> M = mline_miter_directions(ml);
  const std::vector<double> O = mline_element_offsets(ml);
  const std::size_t elements = O.size();
  auto at = [&](std::size_t e, std::size_t i) { return P[i] + M[i] * O[e]; };

  const std::size_t segments = ml.closed ? n : n - 1;
  for (std::size_t s = 0; s < segments; ++s) {
    const std::size_t t = (s + 1) % n;
    for (std::size_t e = 0; e < elements; ++e) {
      const Vec2 a = at(e, s), b = at(e, t);
      const double len = geom::length(b - a);
      // A huge offset or scale can overflow; such a piece is dropped, never stored as NaN.
      if (!(len > 1e-12) || !std::isfinite(len) || !geom::is_finite(a)) continue;
      const Vec2 u = (b - a) / len;
      // Cuts belong to the segment's start vertex and are measured along this element's own line
      // from a, not along the path; at a corner the two lengths can differ.
      for (const auto& [from, to] : visible_stretches(ml.vertices[s].cuts, e, len))
        g.pieces.push_back(MLinePiece{a + u * from, e, a + u * to});
    }
  }

  // Outermost on the left first; NaN offsets sort last and draw nothing.
  std::vector<std::size_t> order(elements);
  std::iota(order.begin(), order.end(), std::size_t{0});
  // NaN compares false with everything, which would break the ordering std::stable_sort requires,
  // so it gets a real key. Equal offsets keep their style order.
  auto key = [&](std::size_t e) { return std::isnan(O[e]) ? -HUGE_VAL : O[e]; };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return key(x) > key(y); });
  auto line = [&](Vec2 a, Vec2 b) {
    if (geom::is_finite(a) && geom::is_finite(b)) g.segments.emplace_back(geom::LineGeom{a, b});
  };
  if (elements > 0 && !ml.closed) {
    const std::size_t k = elements - 1;
    auto caps = [&](const MLineCaps& c, std::size_t i, bool start) {
      if (c.line && k >= 1) line(at(order[0], i), at(order[k], i));
      // Pairs elements from the outside inwards: with four, order[0] meets order[3] and order[1]
      // meets order[2]. With an odd count the middle one has no partner and gets no arc.
      for (std::size_t w = 0; w < elements / 2; ++w) {
        if (!(w == 0 ? c.outer_arc : c.inner_arcs)) continue;
        const Vec2 a = at(order[w], i), b = at(order[k - w], i);
        const double r = geom::length(a - b) / 2;
        if (!(r > 1e-12) || !std::isfinite(r)) continue;
        const Vec2 centre = geom::point_midpoint(a, b);
        // The two angles swap roles between the ends so that the half circle bulges away from the
        // path. On a path running along +x, a lies at 90° and b at 270°: the start arc passes
        // through 180°, the end arc through 0°.
        const double aa = angle_about(a, centre), ab = angle_about(b, centre);
        g.segments.emplace_back(start ? geom::ArcSegment{geom::ArcGeom{centre, r, aa, ab}, true}
                                      : geom::ArcSegment{geom::ArcGeom{centre, r, ab, aa}, false});
      }
    };
    if (!ml.no_start_caps) caps(ml.def.start_caps, 0, true);
    if (!ml.no_end_caps) caps(ml.def.end_caps, n - 1, false);
  }
  if (ml.def.joints && elements >= 2) {
    // Inner vertices only: on an open path the copies of a point repeated at an end are
    // that end, which has its caps instead.
    std::size_t from = 0, to = n;
    // With vertices A, A, B, C the first direction is zero, so from moves on to 2 and only B gets
    // a joint.
    if (!ml.closed) {
      const std::vector<Vec2> d = mline_segment_directions(ml);
      auto zero = [](Vec2 v) { return v.x == 0.0 && v.y == 0.0; };
      from = 1, to = n - 1;
      while (from < to && zero(d[from - 1])) ++from;
      while (to > from && zero(d[to - 1])) --to;
    }
    const std::size_t k = elements - 1;
    for (std::size_t i = from; i < to; ++i) line(at(order[0], i), at(order[k], i));
  }
  if (ml.def.fill && elements > 0) {
    auto ring = [&](std::size_t e) { return mline_element_points(P, M, n, O, e, 0, n); };
    std::vector<Vec2> left = ring(order[0]), right = ring(order[elements - 1]);
    // One non-finite point in either outline drops the whole fill.
    const bool ok = std::all_of(left.begin(), left.end(), geom::is_finite) && std::all_of(right.begin(), right.end(), geom::is_finite);
    if (ok && ml.closed) {
      g.fill.push_back(std::move(left));
      g.fill.push_back(std::move(right));
    } else if (ok) {
      // The right outline is appended backwards, so the ring runs up one side and returns along
      // the other instead of crossing itself at the ends. A closed multiline needs two separate
      // rings.
      left.insert(left.end(), right.rbegin(), right.rend());
      g.fill.push_back(std::move(left));
    }
  }
  return g;
}

std::vector<geom::Segment> mline_curves(const MLine& ml) {
  MLineGeometry g = mline_geometry(ml);
  std::vector<geom::Segment> out;
  out.reserve(g.pieces.size() + g.segments.size());
  for (const MLinePiece& p : g.pieces) out.emplace_back(geom::LineGeom{p.start, p.end});
  out.insert(out.end(), g.segments.begin(), g.segments.end());
  return out;
}

}  // namespace quodra::doc
