// Geometry queries over the layout of unknowns.
#include "constraints/queries.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quodra::constraints {

namespace {

using geom::Vec2;

// Turns references to parts of constrained entities into points, lines, circles, ellipses and end
// frames, reading coordinates from a flat list of values. Each query that takes a reference first
// finds the entity's slice, then reads numbers at offsets set by the record's kind, and gives none
// where the part does not exist. The values are passed apart from the layout, so one layout can be
// queried with changed values. Ellipse and spline end frames come from first and second
// derivatives. The listing functions at the end build a one-entity layout and run the same queries
// on its own values.
double sweep_of(double s, double e) {
  const double d = e - s;
  return std::isfinite(d) ? reduce_angle(d) : 0.0;
}
// Equal angles stand for a full turn, so the middle is then half a turn from the start. Otherwise
// the sweep runs counter-clockwise across zero: from 3π/2 to π/2 it is π, and the middle is 2π.
double half_way(double s, double e) {
  const double w = sweep_of(s, e);
  return w <= 1e-14 ? s + std::numbers::pi : s + w / 2;
}

// The record's slice when it lies within the values.
struct Slice {
  // Both pointers borrow, from the layout and from the caller's values, so a slice must not
  // outlive either.
  const LayoutRecord* r = nullptr;
  const double* v = nullptr;
  std::size_t n = 0;  // the record's point count
};
// The bounds test matters because the values come from the caller and may be shorter than the
// layout expects.
std::optional<Slice> slice(const GeometryLayout& l, std::span<const double> v, doc::Handle h) {
  const LayoutRecord* r = layout_record(l, h);
  if (!r || r->first + r->count > v.size()) return std::nullopt;
  return Slice{r, v.data() + r->first, r->point_count};
}

// k counts numbers, not points: point i of a polyline or spline starts at 2 * i.
Vec2 at(const double* v, std::size_t k) { return {v[k], v[k + 1]}; }
Vec2 on_circle(Vec2 c, double r, double t) { return {c.x + r * std::cos(t), c.y + r * std::sin(t)}; }
Vec2 minor_axis_of(Vec2 a, double q) { return {-q * a.y, q * a.x}; }
// t is the ellipse parameter, which differs from the polar angle unless the ratio is 1.
Vec2 on_ellipse(Vec2 c, Vec2 a, double q, double t) { return c + a * std::cos(t) + minor_axis_of(a, q) * std::sin(t); }

}  // namespace

// A vector no longer than 1e-12 comes back as it is, which avoids a division by zero; callers
// can't count on length 1.
Vec2 unit_soft(Vec2 v) {
  const double len = geom::length(v);
  return len > 1e-12 ? v / len : v;
}

Vec2 unit_direction(Vec2 a, Vec2 b, bool reverse) { return unit_soft(reverse ? a - b : b - a); }

Vec2 mid(Vec2 a, Vec2 b) { return geom::point_midpoint(a, b); }

// The visit picks the part and the switch picks the entity kind; pairs that do not fit give none.
// The tests are `if constexpr` because `index` exists only on some part types.
std::optional<Vec2> ref_point(const GeometryLayout& l, std::span<const double> values, const doc::GeomRef& ref) {
  auto s = slice(l, values, ref.handle);
  if (!s) return std::nullopt;
  const double* v = s->v;
  const LayoutKind kind = s->r->kind;
  const std::size_t n = s->n;
  return std::visit(
      [&](const auto& sub) -> std::optional<Vec2> {
        using S = std::decay_t<decltype(sub)>;
        switch (kind) {
          case LayoutKind::Line:
            if constexpr (std::is_same_v<S, doc::Sub::Start>) return at(v, 0);
            if constexpr (std::is_same_v<S, doc::Sub::End>) return at(v, 2);
            if constexpr (std::is_same_v<S, doc::Sub::Mid>) return mid(at(v, 0), at(v, 2));
            return std::nullopt;
          case LayoutKind::Circle:
            if constexpr (std::is_same_v<S, doc::Sub::Center>) return at(v, 0);
            return std::nullopt;
          // An arc's slice holds the centre, the radius, then the start and end angles in radians.
          case LayoutKind::Arc:
            if constexpr (std::is_same_v<S, doc::Sub::Start>) return on_circle(at(v, 0), v[2], v[3]);
            if constexpr (std::is_same_v<S, doc::Sub::End>) return on_circle(at(v, 0), v[2], v[4]);
            if constexpr (std::is_same_v<S, doc::Sub::Mid>) return on_circle(at(v, 0), v[2], half_way(v[3], v[4]));
            if constexpr (std::is_same_v<S, doc::Sub::Center>) return at(v, 0);
            return std::nullopt;
          case LayoutKind::LwPolyline:
          case LayoutKind::Spline: {
            // A spline's first and last points are its ends only when they are
            // interpolated.
            const bool ends = kind == LayoutKind::LwPolyline || s->r->flag_b;
            if constexpr (std::is_same_v<S, doc::Sub::Start>) return ends ? std::optional(at(v, 0)) : std::nullopt;
            // With n = 3 the last point starts at offset 4. A closed polyline also gives its last
            // vertex here, although curve_end_frame refuses an End on it.
            if constexpr (std::is_same_v<S, doc::Sub::End>)
              return ends && n >= 1 ? std::optional(at(v, 2 * (n - 1))) : std::nullopt;
            if constexpr (std::is_same_v<S, doc::Sub::Vertex>)
              return sub.index < n ? std::optional(at(v, 2 * sub.index)) : std::nullopt;
            return std::nullopt;
          }
          case LayoutKind::Point:
            if constexpr (std::is_same_v<S, doc::Sub::Whole> || std::is_same_v<S, doc::Sub::Start> ||
                          std::is_same_v<S, doc::Sub::Center>)
              return at(v, 0);
            return std::nullopt;
          // The slice holds the centre, the major axis as a vector from the centre, and the ratio.
          // The parameters at 5 and 6 are read only for an elliptical arc, so a full ellipse has
          // no start, end or middle.
          case LayoutKind::Ellipse: {
            const Vec2 c = at(v, 0), a = at(v, 2);
            const double q = v[4];
            const bool arc = s->r->flag_a;
            if constexpr (std::is_same_v<S, doc::Sub::Center>) return c;
            if constexpr (std::is_same_v<S, doc::Sub::Start>) return arc ? std::optional(on_ellipse(c, a, q, v[5])) : std::nullopt;
            if constexpr (std::is_same_v<S, doc::Sub::End>) return arc ? std::optional(on_ellipse(c, a, q, v[6])) : std::nullopt;
            if constexpr (std::is_same_v<S, doc::Sub::Mid>)
              return arc ? std::optional(on_ellipse(c, a, q, half_way(v[5], v[6]))) : std::nullopt;
            if constexpr (std::is_same_v<S, doc::Sub::Vertex>) {
              const Vec2 b = minor_axis_of(a, q);
              // The axis ends at parameters 0, π/2, π and 3π/2. An elliptical arc offers them too,
              // even where its sweep does not reach them.
              switch (sub.index) {
                case 0: return c + a;
                case 1: return c + b;
                case 2: return c - a;
                case 3: return c - b;
                default: return std::nullopt;
              }
            }
            return std::nullopt;
          }
          case LayoutKind::Insert: {
            const Vec2 p = at(v, 0);
            if constexpr (std::is_same_v<S, doc::Sub::Whole> || std::is_same_v<S, doc::Sub::Start> ||
                          std::is_same_v<S, doc::Sub::Center>)
              return p;
            // The stored points are local to the insert, so they are turned by the angle at offset
            // 2 and then moved. With the insert at (10, 0) and a quarter turn, local (2, 0)
            // becomes (10, 2).
            if constexpr (std::is_same_v<S, doc::Sub::Vertex>) {
              auto it = l.insert_points.find(ref.handle);
              if (it == l.insert_points.end() || sub.index >= it->second.size()) return std::nullopt;
              const Vec2 lp = it->second[sub.index];
              const double ct = std::cos(v[2]), st = std::sin(v[2]);
              return Vec2{p.x + ct * lp.x - st * lp.y, p.y + st * lp.x + ct * lp.y};
            }
            return std::nullopt;
          }
        }
        return std::nullopt;
      },
      ref.sub.v);
}

std::optional<LineRef> ref_line(const GeometryLayout& l, std::span<const double> values, const doc::GeomRef& ref) {
  auto s = slice(l, values, ref.handle);
  if (!s) return std::nullopt;
  const double* v = s->v;
  const std::size_t n = s->n;
  if (s->r->kind == LayoutKind::Line && std::holds_alternative<doc::Sub::Whole>(ref.sub.v))
    return LineRef{at(v, 0), at(v, 2)};
  if (s->r->kind != LayoutKind::LwPolyline) return std::nullopt;
  // A whole polyline counts as a line only when it has exactly two vertices; longer ones have to
  // be referenced by segment.
  if (std::holds_alternative<doc::Sub::Whole>(ref.sub.v))
    return n == 2 ? std::optional(LineRef{at(v, 0), at(v, 2)}) : std::nullopt;
  if (const auto* seg = std::get_if<doc::Sub::Segment>(&ref.sub.v)) {
    const std::size_t i = seg->index;
    if (i + 1 < n) return LineRef{at(v, 2 * i), at(v, 2 * i + 2)};
    // The closing segment runs from the last vertex back to the first: with four vertices it is
    // index 3. A closed polyline of two vertices has none, as it would retrace segment 0.
    if (s->r->flag_a && n >= 3 && i + 1 == n) return LineRef{at(v, 2 * i), at(v, 0)};
  }
  return std::nullopt;
}

std::optional<CircleRef> ref_circle(const GeometryLayout& l, std::span<const double> values, const doc::GeomRef& ref) {
  auto s = slice(l, values, ref.handle);
  if (!s || !std::holds_alternative<doc::Sub::Whole>(ref.sub.v)) return std::nullopt;
  // An arc answers with the circle it lies on, without regard to its sweep.
  if (s->r->kind != LayoutKind::Circle && s->r->kind != LayoutKind::Arc) return std::nullopt;
  return CircleRef{at(s->v, 0), s->v[2]};
}

std::optional<EllipseRef> ref_ellipse(const GeometryLayout& l, std::span<const double> values, const doc::GeomRef& ref) {
  auto s = slice(l, values, ref.handle);
  if (!s || s->r->kind != LayoutKind::Ellipse || !std::holds_alternative<doc::Sub::Whole>(ref.sub.v))
    return std::nullopt;
  const double* v = s->v;
  if (s->r->flag_a) return EllipseRef{at(v, 0), at(v, 2), v[4], v[5], v[6], true};
  // A full ellipse gets the range 0 to 2π, and the last field tells it from an arc that happens to
  // span the same range.
  return EllipseRef{at(v, 0), at(v, 2), v[4], 0.0, 2 * std::numbers::pi, false};
}

// Coinciding angles give 2π and not 0, in step with the middle point that half_way picks.
std::optional<double> arc_sweep(const GeometryLayout& l, std::span<const double> values, const doc::GeomRef& ref) {
  auto s = slice(l, values, ref.handle);
  if (!s || s->r->kind != LayoutKind::Arc || !std::holds_alternative<doc::Sub::Whole>(ref.sub.v)) return std::nullopt;
  const double w = sweep_of(s->v[3], s->v[4]);
  return w <= 1e-14 ? 2 * std::numbers::pi : w;
}

std::optional<Vec2> object_anchor_point(const GeometryLayout& l, std::span<const double> values,
                                        const doc::GeomRef& ref) {
  auto s = slice(l, values, ref.handle);
  if (!s) return std::nullopt;
  const double* v = s->v;
  switch (s->r->kind) {
    case LayoutKind::Ellipse: return at(v, 0) + minor_axis_of(at(v, 2), v[4]);
    case LayoutKind::Spline: {
      // Halving before doubling keeps the offset on an x coordinate: five points give offset 4,
      // the third point, where plain n would land on a y.
      const std::size_t k = 2 * (s->n / 2);
      if (s->n == 0 || k + 1 >= s->r->count) return std::nullopt;
      return at(v, k);
    }
    case LayoutKind::Insert: return at(v, 0);
    default: return std::nullopt;
  }
}

// Writes x before y for each point, the order in which `at` reads them back.
std::vector<double> flatten_points(std::span<const geom::Vec2> points) {
  std::vector<double> out;
  out.reserve(2 * points.size());
  for (const geom::Vec2 p : points) out.insert(out.end(), {p.x, p.y});
  return out;
}

// Curvature is the cross product of the first and second derivative over the cubed speed, positive
// where the curve turns left. On a circle of radius 2 at parameter 0, d = (0, 2) and s = (-2, 0)
// give 4 / 8 = 0.5.
CurveFrame frame_from_derivatives(Vec2 p, Vec2 d, Vec2 s) {
  const double len = std::hypot(d.x, d.y);
  if (!(len > 1e-300) || !std::isfinite(len) || !geom::is_finite(p)) return {};
  CurveFrame f{true, p, d / len, (d.x * s.y - d.y * s.x) / (len * len * len)};
  // A tiny speed can pass the first test and still underflow when cubed: 1e-200 cubed is 0. The
  // curvature is then not finite and the frame is dropped.
  if (!geom::is_finite(f.tangent) || !std::isfinite(f.curvature)) return {};
  return f;
}

CurveFrame ellipse_frame_at(Vec2 c, Vec2 a, double q, double t) {
  const Vec2 b = minor_axis_of(a, q);
  const Vec2 p = c + a * std::cos(t) + b * std::sin(t);
  const Vec2 d = a * -std::sin(t) + b * std::cos(t);
  const Vec2 s = a * -std::cos(t) - b * std::sin(t);
  return frame_from_derivatives(p, d, s);
}

// `at_end`, not the referenced part, picks the end of a line, arc, ellipse or spline. None means
// the reference has no such end; a default frame means the end exists but has no usable direction.
// Tangents follow the direction of travel at both ends, so at the start they point into the curve
// and at the end out of it.
std::optional<CurveFrame> curve_end_frame(const GeometryLayout& l, std::span<const double> values,
                                          const doc::GeomRef& ref, bool at_end) {
  auto s = slice(l, values, ref.handle);
  if (!s) return std::nullopt;
  const bool whole_or_end = std::holds_alternative<doc::Sub::Whole>(ref.sub.v) ||
                            std::holds_alternative<doc::Sub::Start>(ref.sub.v) ||
                            std::holds_alternative<doc::Sub::End>(ref.sub.v);
  const double* v = s->v;
  switch (s->r->kind) {
    case LayoutKind::Line:
    case LayoutKind::LwPolyline: {
      doc::GeomRef as_line = ref;
      if (s->r->kind == LayoutKind::Line) {
        if (!whole_or_end) return std::nullopt;
        as_line.sub = {doc::Sub::Whole{}};
      } else if (std::holds_alternative<doc::Sub::Start>(ref.sub.v)) {
        as_line.sub = {doc::Sub::Segment{0}};
      } else if (std::holds_alternative<doc::Sub::End>(ref.sub.v)) {
        if (s->r->flag_a || s->n < 2) return std::nullopt;
        as_line.sub = {doc::Sub::Segment{static_cast<std::uint32_t>(s->n - 2)}};
      }
      auto line = ref_line(l, values, as_line);
      if (!line) return std::nullopt;
      const Vec2 d = line->p1 - line->p0;
      const double len = geom::length(d);
      if (std::isnan(len) || len <= 1e-300) return CurveFrame{};
      return CurveFrame{true, at_end ? line->p1 : line->p0, d / len, 0.0};
    }
    case LayoutKind::Arc: {
      if (!whole_or_end) return std::nullopt;
      const double r = v[2], f = at_end ? v[4] : v[3];
      if (std::isnan(r) || std::abs(r) <= 1e-300) return CurveFrame{};
      // The tangent follows increasing angle and flips with a negative radius, as the point does.
      // Up to a radius of 1e-9 the tangent is left zero, though the frame still carries a point
      // and curvature.
      const Vec2 t = std::abs(r) > 1e-9 ? Vec2{-std::sin(f), std::cos(f)} * (r / std::abs(r)) : Vec2{};
      return CurveFrame{true, on_circle(at(v, 0), r, f), t, 1 / r};
    }
    case LayoutKind::Ellipse:
      if (!whole_or_end || !s->r->flag_a) return std::nullopt;
      return ellipse_frame_at(at(v, 0), at(v, 2), v[4], at_end ? v[6] : v[5]);
    case LayoutKind::Spline: {
      if (!whole_or_end || !s->r->flag_b) return std::nullopt;
      // The spline is rebuilt from the current values on each call, so its frame follows moved
      // points and not the template.
      auto sp = spline_from_values(l, values, *s->r);
      if (!sp) return std::nullopt;
      return spline_end_frame(*sp, at_end);
    }
    default: return std::nullopt;
  }
}

// Uses only the first three control points and the knots next to the chosen end, so the end has to
// be clamped. A malformed spline gives a default frame.
CurveFrame spline_end_frame(const geom::Spline& sp, bool at_end) {
  const std::size_t n = sp.control.size(), p = sp.degree, m = sp.knots.size();
  if (p < 1 || p > 64 || p >= n || m != n + p + 1 || (!sp.weights.empty() && sp.weights.size() != n) || m < 2 * p + 2)
    return {};
  for (std::size_t i = 1; i < m; ++i)
    if (!(sp.knots[i] >= sp.knots[i - 1])) return {};
  // The tolerance scales with the largest knot: 1e-12 while knots stay within 1 in size, 1e-9 when
  // they reach 1000.
  double g = 1.0;
  for (double k : sp.knots) g = std::max(g, std::abs(k));
  // p + 1 equal knots make the curve start at its first control point, which the formulas below
  // assume. The negated test also refuses NaN knots.
  for (std::size_t i = 1; i <= p; ++i) {
    const double a = at_end ? sp.knots[m - 1 - i] : sp.knots[i], first = at_end ? sp.knots[m - 1] : sp.knots[0];
    if (!(std::abs(a - first) <= g * 1e-12)) return {};
  }
  // Homogeneous points and knots from the chosen end; the far end runs backwards.
  const std::size_t take = std::min<std::size_t>(3, n), kt = std::min(p + 3, m);
  Vec2 q[3]{};
  double w[3]{1, 1, 1};
  std::vector<double> u(kt);
  for (std::size_t i = 0; i < take; ++i) {
    const std::size_t j = at_end ? n - 1 - i : i;
    w[i] = sp.weights.empty() ? 1.0 : sp.weights[j];
    q[i] = sp.control[j] * w[i];
  }
  // Negating as well as reversing keeps the knots ascending: 0, 0, 0, 1, 1, 1 becomes -1, -1, -1,
  // 0, 0, 0. One set of formulas then serves both ends.
  for (std::size_t i = 0; i < kt; ++i) u[i] = at_end ? -sp.knots[m - 1 - i] : sp.knots[i];
  auto knot = [&](std::size_t i) { return i < u.size() ? u[i] : std::nan(""); };
  const double a = knot(p + 1) - knot(1);
  if (std::isnan(a) || std::abs(a) <= 1e-300) return {};
  Vec2 h{};
  double gw = 0.0;
  // Second derivatives of the weighted points and of the weights. For a quadratic on knots 0, 0,
  // 0, 1, 1, 1, a, b and c are all 1 and k is 2, so h = 2 (q2 - 2 q1 + q0). Degree 1 leaves both
  // at zero, and from degree 2 on q[2] is filled because n exceeds p.
  if (p >= 2) {
    const double b = knot(p + 2) - knot(2), c = knot(p + 1) - knot(2);
    if (!(std::abs(b) > 1e-300) || !(std::abs(c) > 1e-300)) return {};
    const double k = static_cast<double>(p * (p - 1)) / c;
    h = ((q[2] - q[1]) / b - (q[1] - q[0]) / a) * k;
    gw = k * ((w[2] - w[1]) / b - (w[1] - w[0]) / a);
  }
  if (std::isnan(w[0]) || std::abs(w[0]) <= 1e-300) return {};
  const double f = static_cast<double>(p) / a;
  const Vec2 point = q[0] / w[0];
  // The quotient rule takes the weighted curve back to the plane: d1 needs the point, and d2 needs
  // both the point and d1, so the order is fixed.
  const double dw = f * (w[1] - w[0]);
  const Vec2 d1 = ((q[1] - q[0]) * f - point * dw) / w[0];
  const Vec2 d2 = (h - d1 * (2 * dw) - point * gw) / w[0];
  CurveFrame fr = frame_from_derivatives(point, d1, d2);
  // The far end was traversed backwards, which reverses the tangent and the sign of the curvature;
  // both are turned back to the spline's own direction.
  if (at_end && fr.valid) {
    fr.tangent = -fr.tangent;
    fr.curvature = -fr.curvature;
  }
  return fr;
}

namespace {

// The entity's parts in the order anchors are listed.
template <class F>
void for_each_anchor_sub(const LayoutRecord& r, F&& f) {
  for (const doc::Sub& s : {doc::Sub{doc::Sub::Whole{}}, doc::Sub{doc::Sub::Center{}}, doc::Sub{doc::Sub::Start{}},
                            doc::Sub{doc::Sub::End{}}, doc::Sub{doc::Sub::Mid{}}})
    f(s);
  const bool pointed = r.kind == LayoutKind::LwPolyline || r.kind == LayoutKind::Spline || r.kind == LayoutKind::Insert;
  const std::uint64_t m = r.kind == LayoutKind::Ellipse ? 4 : pointed ? r.point_count : 0;
  for (std::uint64_t i = 0; i < m; ++i) f(doc::Sub{doc::Sub::Vertex{static_cast<std::uint32_t>(i)}});
}

// The budget is local, so the scan for a single entity does not draw on a caller's allowance.
GeometryLayout layout_of_one(const doc::Drawing& d, doc::Handle h) {
  std::uint64_t budget = 1000000;
  return build_layout(d, std::span(&h, 1), budget);
}

}  // namespace

std::vector<AnchorEntry> entity_anchor_points(const doc::Drawing& d, doc::Handle h) {
  const GeometryLayout l = layout_of_one(d, h);
  const LayoutRecord* r = layout_record(l, h);
  std::vector<AnchorEntry> out;
  if (!r) return out;
  // Positions are compared exactly, and a repeated one is dropped. An open polyline thus lists its
  // first vertex as Start and not again as Vertex 0, while points that differ by rounding both
  // stay.
  for_each_anchor_sub(*r, [&](const doc::Sub& s) {
    if (auto p = ref_point(l, l.values, {h, s}))
      if (std::none_of(out.begin(), out.end(), [&](const AnchorEntry& a) { return a.p == *p; }))
        out.push_back({s, *p});
  });
  return out;
}

// Unlike entity_anchor_points, keeps parts that share a position, so each one can be found under
// its own name. An entity that cannot be laid out gives empty lists.
SnapSubs entity_snap_subs(const doc::Drawing& d, doc::Handle h) {
  const GeometryLayout l = layout_of_one(d, h);
  const LayoutRecord* r = layout_record(l, h);
  SnapSubs out;
  if (!r) return out;
  for_each_anchor_sub(*r, [&](const doc::Sub& s) {
    if (auto p = ref_point(l, l.values, {h, s})) out.points.push_back({s, *p});
  });
  if (r->kind == LayoutKind::LwPolyline)
    for (std::uint64_t i = 0; i < r->point_count; ++i) {
      // The last index names the closing segment, which ref_line refuses for an open polyline, so
      // no test for closure is needed here.
      const doc::Sub s{doc::Sub::Segment{static_cast<std::uint32_t>(i)}};
      if (auto seg = ref_line(l, l.values, {h, s})) out.segments.push_back({s, seg->p0, seg->p1});
    }
  return out;
}

}  // namespace quodra::constraints
