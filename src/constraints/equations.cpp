// Residual rows of equation blocks, and the compiler that picks a block's form.
#include "constraints/equations.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "constraints/queries.h"
#include "geom/intersect.h"

namespace quodra::constraints {

namespace {

using geom::Vec2;
using geom::cross;
using geom::dot;
using K = ConstraintKind;
using F = EquationForm;

// Turns a constraint into an equation block and a block into residual numbers.
// constraint_equations tests what each reference resolves to in the current values, picks a form
// and row count, and freezes choices such as side or matching end into sign and flip flags.
// block_residuals later evaluates that form against a vector of unknowns through append_rows, so
// the two functions must agree on what each form's flags and rows mean. Both read geometry through
// this view, which holds only references and a span: the block, layout and values must outlive it.
// An index past the references gives null or nullopt.
struct Reader {
  const EquationBlock& b;
  const GeometryLayout& l;
  std::span<const double> x;
  const doc::GeomRef* ref(std::size_t i) const { return i < b.refs.size() ? &b.refs[i] : nullptr; }
  std::optional<Vec2> point(std::size_t i) const { return ref(i) ? ref_point(l, x, *ref(i)) : std::nullopt; }
  std::optional<LineRef> line(std::size_t i) const { return ref(i) ? ref_line(l, x, *ref(i)) : std::nullopt; }
  std::optional<CircleRef> circle(std::size_t i) const { return ref(i) ? ref_circle(l, x, *ref(i)) : std::nullopt; }
  std::optional<EllipseRef> ellipse(std::size_t i) const { return ref(i) ? ref_ellipse(l, x, *ref(i)) : std::nullopt; }
};

Vec2 dir(const LineRef& l) { return unit_soft(l.p1 - l.p0); }
// The major axis vector turned a quarter turn counterclockwise and scaled by the axis ratio: a =
// (2, 0) with q = 0.5 gives (0, 1).
Vec2 minor_of(const EllipseRef& e) { return {-e.q * e.a.y, e.q * e.a.x}; }

// Unit normal of the level curve of ellipse_residual through P, so tangency can be tested even
// while P is still off the ellipse. With a = (2, 0), q = 0.5 and P one unit above the centre, s =
// 0, n = 1, k = 4 and root = 2, which gives g = (0, 2) and the normal (0, 1).
Vec2 ellipse_normal(const EllipseRef& e, Vec2 p) {
  const double a = geom::length(e.a), b = std::abs(e.q) * a;
  // A collapsed axis would make a / b divide by zero, so the direction from the centre stands in
  // for the normal.
  if (b <= 1e-300 || std::isnan(a) || a <= 1e-300) return unit_soft(p - e.c);
  const Vec2 ah = e.a / a, d = p - e.c;
  const double s = dot(ah, d), n = cross(ah, d), k = (a / b) * (a / b);
  const double root = std::sqrt(n * n * k + s * s);
  // P at the centre has no normal. The negated test also catches NaN, and the zero vector makes
  // the caller's dot product zero.
  if (!(root > 0)) return {};
  // Gradient of sqrt(n²k + s²) with respect to P: (s·Â + n·k·Â⊥) / root.
  const Vec2 perp{-ah.y, ah.x};
  const Vec2 g = (ah * s + perp * (n * k)) / root;
  const double len = geom::length(g);
  return len > 1e-9 ? g / len : Vec2{};
}

// Angle wrapped into [−π, π).
double wrap(double x) {
  // fmod keeps the sign of its first argument, hence the shift below for negative results. For x =
  // 3π/2 the remainder of 5π/2 is π/2, and subtracting π gives −π/2.
  double r = std::fmod(x + std::numbers::pi, 2 * std::numbers::pi);
  if (r < 0) r += 2 * std::numbers::pi;
  r -= std::numbers::pi;
  return std::isfinite(r) ? r : 0.0;
}

// Point and derivative of a circle or ellipse at parameter t, or nullopt for other geometry. The
// derivative is not normalised, and t is not limited to the sweep of an arc: the full curve is
// evaluated.
std::optional<std::pair<Vec2, Vec2>> curve_point_at(const Reader& rd, std::size_t which, double t) {
  if (auto c = rd.circle(which)) return std::pair{c->c + Vec2{std::cos(t), std::sin(t)} * c->r, Vec2{-std::sin(t), std::cos(t)} * c->r};
  if (auto e = rd.ellipse(which)) {
    const Vec2 b = minor_of(*e);
    return std::pair{e->c + e->a * std::cos(t) + b * std::sin(t), e->a * -std::sin(t) + b * std::cos(t)};
  }
  return std::nullopt;
}

// The rows of one block appended to `out`; stops as soon as geometry is missing.
void append_rows(const Reader& rd, std::vector<double>& out) {
  const EquationBlock& b = rd.b;
  const K kind = b.kind;
  // Forms that decide on their own, whatever the kind.
  switch (b.form) {
    case F::FixedObject: return;
    case F::FixedPoint: {
      auto p = rd.point(0);
      if (!p) return;
      out.push_back(p->x - b.fix_x);
      out.push_back(p->y - b.fix_y);
      return;
    }
    case F::LineEllipse: {
      // flip_a records that the references came in the opposite order to the form's name; here it
      // means the ellipse is reference 0 and the line reference 1.
      auto ln = rd.line(b.flip_a ? 1 : 0);
      auto e = rd.ellipse(b.flip_a ? 0 : 1);
      if (!ln || !e) return;
      const Vec2 u = dir(*ln);
      // Half the width of the ellipse measured across the line, which is how far the centre must
      // be from a tangent line. For a = (2, 0), q = 0.5 and a horizontal line, the terms are 1 and
      // 0, so h = 1.
      const double h = std::sqrt(std::pow(e->q * dot(e->a, u), 2) + std::pow(cross(u, e->a), 2));
      out.push_back(b.sign * cross(u, e->c - ln->p0) - h);
      return;
    }
    case F::CurvesAtParameters: {
      // The two contact parameters are read from the unknowns at extra_index and the slot after
      // it, so both slots must exist. constraint_equations only supplies their start values and
      // leaves extra_index at 0.
      if (b.extra_index + 1 >= rd.x.size()) return;
      auto q0 = curve_point_at(rd, 0, rd.x[b.extra_index]);
      auto q1 = curve_point_at(rd, 1, rd.x[b.extra_index + 1]);
      if (!q0 || !q1) return;
      // Unit tangents make the third row the sine of the angle between the curves, independent of
      // their size. A vanishing derivative becomes the zero vector instead of being divided by a
      // tiny length.
      auto tunit = [](Vec2 t) {
        const double len = geom::length(t);
        return len > 1e-9 ? t / len : Vec2{};
      };
      out.push_back(q0->first.x - q1->first.x);
      out.push_back(q0->first.y - q1->first.y);
      out.push_back(cross(tunit(q0->second), tunit(q1->second)));
      return;
    }
    case F::CurveEndOnCurve: {
      if (b.end_ref >= b.refs.size()) return;
      auto f = curve_end_frame(rd.l, rd.x, b.refs[b.end_ref], b.flip_a);
      if (!f || !f->valid) return;
      // end_ref names the spline whose end is used; the other curve is whichever of the two
      // references remains. flip_a selects the end of the spline in this form, not a swapped
      // order.
      const std::size_t other = b.end_ref == 0 ? 1 : 0;
      // Both rows depend on the type of the other curve: the first puts the end on it, the second
      // aligns the directions. A line is compared with the tangent by cross product, while circles
      // and ellipses use the normal, so there the dot product must vanish.
      if (auto ln = rd.line(other)) {
        const Vec2 u = dir(*ln);
        out.push_back(cross(u, f->point - ln->p0));
        out.push_back(cross(f->tangent, u));
      } else if (auto c = rd.circle(other)) {
        out.push_back(geom::length(f->point - c->c) - c->r);
        out.push_back(dot(f->tangent, unit_soft(f->point - c->c)));
      } else if (auto e = rd.ellipse(other)) {
        out.push_back(ellipse_residual(*e, f->point));
        out.push_back(dot(f->tangent, ellipse_normal(*e, f->point)));
      }
      return;
    }
    case F::CurveEndsJoined: {
      if (b.refs.size() < 2) return;
      auto f0 = curve_end_frame(rd.l, rd.x, b.refs[0], b.flip_a);
      auto f1 = curve_end_frame(rd.l, rd.x, b.refs[1], b.flip_b);
      if (!f0 || !f1 || !f0->valid || !f1->valid) return;
      // Both directions are taken as one passage through the joint, out of curve 0 and into curve
      // 1. Leaving by the start of curve 0, or entering by the end of curve 1, runs against the
      // curve and so negates the tangent.
      const Vec2 t0 = b.flip_a ? f0->tangent : -f0->tangent;
      const Vec2 t1 = b.flip_b ? -f1->tangent : f1->tangent;
      out.push_back(f0->point.x - f1->point.x);
      out.push_back(f0->point.y - f1->point.y);
      out.push_back(cross(t0, t1));
      // Reversing the direction of travel also reverses the sign of curvature, so the signs here
      // must follow those of t0 and t1. This is the fourth row that spline_tangency counts when
      // curvature is set.
      if (b.curvature) out.push_back((b.flip_a ? f0->curvature : -f0->curvature) - (b.flip_b ? -f1->curvature : f1->curvature));
      return;
    }
    default: break;
  }
  if (kind == K::Coincident) {
    switch (b.form) {
      case F::TwoPoints: {
        auto p0 = rd.point(0), p1 = rd.point(1);
        if (!p0 || !p1) return;
        out.push_back(p0->x - p1->x);
        out.push_back(p0->y - p1->y);
        return;
      }
      case F::PointLine: {
        auto p = rd.point(b.flip_a ? 1 : 0);
        auto ln = rd.line(b.flip_a ? 0 : 1);
        // With a unit direction the cross product is the signed perpendicular distance, positive
        // to the left of the line.
        if (p && ln) out.push_back(cross(dir(*ln), *p - ln->p0));
        return;
      }
      case F::PointCircle: {
        auto p = rd.point(b.flip_a ? 1 : 0);
        auto c = rd.circle(b.flip_a ? 0 : 1);
        if (p && c) out.push_back(geom::length(*p - c->c) - c->r);
        return;
      }
      case F::PointEllipse: {
        auto p = rd.point(b.flip_a ? 1 : 0);
        auto e = rd.ellipse(b.flip_a ? 0 : 1);
        if (p && e) out.push_back(ellipse_residual(*e, *p));
        return;
      }
      default: return;
    }
  }
  switch (kind.type()) {
    case K::Horizontal:
    case K::Vertical: {
      const bool h = kind == K::Horizontal;
      if (b.form == F::OneLine) {
        if (auto ln = rd.line(0)) {
          out.push_back(h ? ln->p0.y - ln->p1.y : ln->p0.x - ln->p1.x);
        } else if (auto e = rd.ellipse(0)) {
          // Treats the major axis as a line from c − a to c + a, so the difference of its ends is
          // −2a and the row has the same scale as that of a real line.
          out.push_back(h ? -2 * e->a.y : -2 * e->a.x);
        }
        return;
      }
      auto p0 = rd.point(0), p1 = rd.point(1);
      if (p0 && p1) out.push_back(h ? p0->y - p1->y : p0->x - p1->x);
      return;
    }
    case K::Collinear: {
      auto l0 = rd.line(0), l1 = rd.line(1);
      if (!l0 || !l1) return;
      const Vec2 u0 = dir(*l0);
      // Measuring both ends of the second line against the first settles offset and angle
      // together; one row alone would let the second line pivot about the measured end.
      out.push_back(cross(u0, l1->p0 - l0->p0));
      out.push_back(cross(u0, l1->p1 - l0->p0));
      return;
    }
    case K::Concentric: {
      // Curves are tried before points, so a reference that resolves to a curve is represented by
      // that curve's centre.
      auto centre = [&](std::size_t i) -> std::optional<Vec2> {
        if (auto c = rd.circle(i)) return c->c;
        if (auto e = rd.ellipse(i)) return e->c;
        return rd.point(i);
      };
      auto c0 = centre(0), c1 = centre(1);
      if (!c0 || !c1) return;
      out.push_back(c0->x - c1->x);
      out.push_back(c0->y - c1->y);
      return;
    }
    case K::Perpendicular: {
      auto l0 = rd.line(0), l1 = rd.line(1);
      if (l0 && l1) out.push_back(dot(dir(*l0), dir(*l1)));
      return;
    }
    case K::Parallel:
    case K::Smooth:
    case K::Tangent:
      if (b.form == F::TwoLines) {
        if (kind == K::Tangent) return;
        auto l0 = rd.line(0), l1 = rd.line(1);
        if (l0 && l1) out.push_back(cross(dir(*l0), dir(*l1)));
        return;
      }
      if (kind == K::Parallel) return;
      if (b.form == F::LineCircle) {
        auto ln = rd.line(b.flip_a ? 1 : 0);
        auto c = rd.circle(b.flip_a ? 0 : 1);
        // The sign keeps the centre on the side it had when the block was compiled. With a centre
        // 5 to the right of the line, the cross product is −5 and sign −1, so a radius of 5 gives
        // 0.
        if (ln && c) out.push_back(b.sign * cross(dir(*ln), c->c - ln->p0) - c->r);
        return;
      }
      {
        auto c0 = rd.circle(0), c1 = rd.circle(1);
        if (!c0 || !c1) return;
        const double d = geom::length(c0->c - c1->c);
        // Outside contact needs the centre distance to equal the sum of the radii, inside contact
        // their difference. There value is +1 or −1 and keeps that difference positive: radii 1
        // and 3 give (1 − 3) · −1 = 2.
        out.push_back(b.sign > 0 ? d - (c0->r + c1->r) : d - (c0->r - c1->r) * b.value);
      }
      return;
    case K::Equal:
      if (b.form == F::TwoLines) {
        auto l0 = rd.line(0), l1 = rd.line(1);
        if (l0 && l1) out.push_back(geom::length(l0->p1 - l0->p0) - geom::length(l1->p1 - l1->p0));
      } else {
        auto c0 = rd.circle(0), c1 = rd.circle(1);
        if (c0 && c1) out.push_back(c0->r - c1->r);
      }
      return;
    case K::Symmetric: {
      auto axis = rd.line(2);
      if (!axis) return;
      const Vec2 u = dir(*axis), a0 = axis->p0;
      // Two points mirror each other when their midpoint lies on the axis and the segment between
      // them is perpendicular to it, one row for each condition.
      auto pair_rows = [&](Vec2 a, Vec2 c) {
        out.push_back(cross(u, mid(a, c) - a0));
        out.push_back(dot(c - a, u));
      };
      if (b.form == F::TwoPoints) {
        auto p0 = rd.point(0), p1 = rd.point(1);
        if (p0 && p1) pair_rows(*p0, *p1);
      } else if (b.form == F::ThreeLines) {
        auto l0 = rd.line(0), l1 = rd.line(1);
        if (!l0 || !l1) return;
        // flip_a says that the first line's start mirrors the second line's end. The pairing was
        // decided at compile time and stays fixed, so the rows do not jump between matchings while
        // the unknowns move.
        pair_rows(l0->p0, b.flip_a ? l1->p1 : l1->p0);
        pair_rows(l0->p1, b.flip_a ? l1->p0 : l1->p1);
      } else {
        auto c0 = rd.circle(0), c1 = rd.circle(1);
        if (!c0 || !c1) return;
        pair_rows(c0->c, c1->c);
        out.push_back(c0->r - c1->r);
      }
      return;
    }
    case K::Distance: {
      if (b.form == F::PointLine) {
        auto p = rd.point(b.flip_a ? 1 : 0);
        auto ln = rd.line(b.flip_a ? 0 : 1);
        if (p && ln) out.push_back(cross(dir(*ln), *p - ln->p0) * b.sign - b.value);
        return;
      }
      std::optional<Vec2> a, c;
      if (b.form == F::OneLine) {
        if (auto ln = rd.line(0)) a = ln->p0, c = ln->p1;
      } else {
        a = rd.point(0), c = rd.point(1);
      }
      if (!a || !c) return;
      using D = doc::DistanceDirection;
      // An aligned distance is a length and has no sign. The other two are second point minus
      // first, so they can be negative: from x = 5 to x = 2 gives −3, and sign −1 turns it into 3
      // before the target is subtracted.
      const double d = kind.direction() == D::Aligned      ? geom::length(*a - *c)
                       : kind.direction() == D::Horizontal ? c->x - a->x
                                                           : c->y - a->y;
      out.push_back(d * b.sign - b.value);
      return;
    }
    case K::Angular:
      if (b.form == F::OneArc) {
        if (b.refs.empty()) return;
        if (auto w = arc_sweep(rd.l, rd.x, b.refs[0])) out.push_back(*w - b.value);
      } else if (b.form == F::LineAngle) {
        auto l0 = rd.line(0), l1 = rd.line(1);
        if (!l0 || !l1) return;
        const Vec2 v0 = unit_direction(l0->p0, l0->p1, b.flip_a), v1 = unit_direction(l1->p0, l1->p1, b.flip_b);
        // Wrapping lets the error take the short way round at the ±π seam. A measured −3.1 against
        // a target of 3.1 differs by −6.2, which wraps to about 0.083 instead of asking for almost
        // a full turn.
        out.push_back(wrap(std::atan2(cross(v0, v1), dot(v0, v1)) - b.sign * b.value));
      }
      return;
    case K::Radius:
    case K::Diameter:
      if (auto c = rd.circle(0)) out.push_back((kind == K::Diameter ? 2 * c->r : c->r) - b.value);
      return;
    default: return;
  }
}

std::string needs(K kind, std::string_view what) {
  return std::string(kind_display_name(kind)) + " needs " + std::string(what);
}

// Samples each curve at 72 parameters, 5° apart, and returns the parameters of the closest pair of
// samples. This is a starting guess, not the exact contact. Unit circles centred at (0, 0) and (2,
// 0) give 0 and π.
std::optional<std::pair<double, double>> find_contact_params(const Reader& rd) {
  std::vector<std::pair<double, Vec2>> s0, s1;
  for (int k = 0; k < 72; ++k) {
    const double t = k * std::numbers::pi / 36;
    if (auto p = curve_point_at(rd, 0, t)) s0.emplace_back(t, p->first);
    if (auto p = curve_point_at(rd, 1, t)) s1.emplace_back(t, p->first);
  }
  if (s0.empty() || s1.empty()) return std::nullopt;
  double best = std::numeric_limits<double>::infinity();
  std::optional<std::pair<double, double>> out;
  for (const auto& [t0, p0] : s0)
    for (const auto& [t1, p1] : s1) {
      const double d = geom::length(p0 - p1);
      // Non-finite distances are skipped, and the strict comparison keeps the first of several
      // equally close pairs. If none is finite the result is nullopt.
      if (std::isfinite(d) && d < best) {
        best = d;
        out = std::pair{t0, t1};
      }
    }
  return out;
}

// The ends a reference offers: its start or its end when it names one, else both.
std::vector<bool> candidate_ends(const doc::GeomRef& r) {
  if (std::holds_alternative<doc::Sub::Start>(r.sub.v)) return {false};
  if (std::holds_alternative<doc::Sub::End>(r.sub.v)) return {true};
  return {false, true};
}

// Tangency or smoothness where a spline takes part: two curve ends joined, or a spline's
// end lying on the other curve along it.
std::expected<EquationBlock, std::string> spline_tangency(EquationBlock b, const GeometryLayout& layout,
                                                          std::span<const double> values) {
  const Reader rd{b, layout, values};
  const bool both = is_spline(layout, b.refs[0].handle) && is_spline(layout, b.refs[1].handle);
  // Smoothness compares curvature at two curve ends, and two splines also meet end to end, so
  // these cases share the joined form. Up to four end combinations are tried and the closest pair
  // is kept; a reference that names its start or end narrows the choice.
  if (b.kind == K::Smooth || both) {
    double best = std::numeric_limits<double>::infinity();
    std::optional<std::pair<bool, bool>> ends;
    for (bool e0 : candidate_ends(b.refs[0]))
      for (bool e1 : candidate_ends(b.refs[1])) {
        auto f0 = curve_end_frame(layout, values, b.refs[0], e0), f1 = curve_end_frame(layout, values, b.refs[1], e1);
        if (!f0 || !f1 || !f0->valid || !f1->valid) continue;
        const double d = geom::length(f0->point - f1->point);
        if (std::isfinite(d) && d < best) best = d, ends = {e0, e1};
      }
    if (!ends) return std::unexpected(needs(b.kind, "an open spline and a line, arc, elliptical arc, polyline segment or open spline"));
    b.form = F::CurveEndsJoined;
    b.flip_a = ends->first;
    b.flip_b = ends->second;
    b.curvature = b.kind == K::Smooth;
    // Must match what append_rows emits for this form: two for position, one for direction, and
    // one more for curvature.
    b.rows = b.curvature ? 4 : 3;
    return b;
  }
  // The caller enters only if at least one reference is a spline, and the case of two has returned
  // above, so exactly one is left here.
  const std::size_t sp = is_spline(layout, b.refs[0].handle) ? 0 : 1, other = 1 - sp;
  double best = std::numeric_limits<double>::infinity();
  std::optional<bool> end;
  // Picks the spline end nearest to the other curve. Gaps are compared as absolute values because
  // the signed distance of a point on the far side would otherwise win as the smallest.
  for (bool e : candidate_ends(b.refs[sp])) {
    auto f = curve_end_frame(layout, values, b.refs[sp], e);
    if (!f || !f->valid) continue;
    double gap = std::numeric_limits<double>::quiet_NaN();
    if (auto ln = rd.line(other)) gap = std::abs(cross(dir(*ln), f->point - ln->p0));
    else if (auto c = rd.circle(other)) gap = std::abs(geom::length(f->point - c->c) - c->r);
    else if (auto el = rd.ellipse(other)) gap = std::abs(ellipse_residual(*el, f->point));
    else continue;
    if (std::isfinite(gap) && gap < best) best = gap, end = e;
  }
  if (!end) return std::unexpected(std::string("Tangent needs an open spline and a line, circle, arc, ellipse or spline"));
  b.form = F::CurveEndOnCurve;
  // In CurveEndOnCurve this flag carries the chosen spline end, true for its end and false for its
  // start, while end_ref carries which reference is the spline.
  b.flip_a = *end;
  b.end_ref = sp;
  b.rows = 2;
  return b;
}

}  // namespace

// Stretches the minor direction by a / b, which turns the ellipse into a circle of radius a, and
// measures from that circle. Away from the curve the result is therefore not the true distance:
// with a = (2, 0), q = 0.5 and P two units above the centre it is 4 − 2 = 2, though the gap is 1.
// Inside, the result is negative.
double ellipse_residual(const EllipseRef& e, Vec2 p) {
  const double a = geom::length(e.a), b = std::abs(e.q) * a;
  // A collapsed ellipse cannot be stretched, so it is measured as a circle with the major radius.
  if (b <= 1e-300 || std::isnan(a) || a <= 1e-300) return geom::length(p - e.c) - a;
  const Vec2 ah = e.a / a, d = p - e.c;
  const double s = dot(ah, d), n = cross(ah, d);
  return std::sqrt(n * n * (a / b) * (a / b) + s * s) - a;
}

void block_residuals(const EquationBlock& block, const GeometryLayout& layout, std::span<const double> x,
                     std::vector<double>& rows) {
  // The vector may already hold the rows of earlier blocks, so the final length is counted from
  // here. append_rows can return early without pushing anything, and the resize then fills the
  // block's share.
  const std::size_t start = rows.size();
  append_rows(Reader{block, layout, x}, rows);
  rows.resize(start + block.rows, 0.0);
}

double measure_block(const EquationBlock& block, const GeometryLayout& layout, std::span<const double> x) {
  // A block without rows, such as a fixed object, would leave front() reading an empty vector.
  if (block.rows == 0) return 0.0;
  EquationBlock probe = block;
  // With a zero target the first row is the measurement itself, up to its sign, which the absolute
  // value removes. An angular row of −π/2 is reported as 90.
  probe.value = 0.0;
  std::vector<double> rows;
  block_residuals(probe, layout, x, rows);
  const double v = std::abs(rows.front());
  return block.kind == K::Angular ? v * 57.29577951308232 : v;
}

// Tests the references against the current values in a fixed order, and the first matching
// combination decides the form. Geometry that can satisfy a constraint in several ways, such as
// either side of a line, is held to the way it lies now, so compiling again after the geometry has
// moved can give a different block.
std::expected<EquationBlock, std::string> constraint_equations(const doc::Constraint& c, ConstraintKind kind,
                                                               const GeometryLayout& layout,
                                                               std::span<const double> values, double value) {
  EquationBlock b;
  b.refs = c.refs;
  b.value = value;
  b.constraint_id = c.id;
  b.kind = kind;
  const Reader rd{b, layout, values};
  const std::size_t n = b.refs.size();
  auto is_point = [&](std::size_t i) { return rd.point(i).has_value(); };
  auto is_line = [&](std::size_t i) { return rd.line(i).has_value(); };
  auto is_circle = [&](std::size_t i) { return rd.circle(i).has_value(); };
  auto is_ellipse = [&](std::size_t i) { return rd.ellipse(i).has_value(); };
  auto is_curved = [&](std::size_t i) { return is_circle(i) || is_ellipse(i); };
  // Returns a copy of b, so sign, fix_x, extra_start and the like must be set on b before the
  // call; later changes have to go to the copy. flip_a is overwritten each time and must be passed
  // as an argument.
  auto set = [&](F form, std::uint64_t rows, bool flip = false) {
    b.form = form;
    b.rows = rows;
    b.flip_a = flip;
    return b;
  };
  using R = std::expected<EquationBlock, std::string>;
  switch (kind.type()) {
    case K::Coincident:
      if (n != 2) return std::unexpected(needs(kind, "two references"));
      if (is_point(0) && is_point(1)) return set(F::TwoPoints, 2);
      if (is_point(0) && is_line(1)) return set(F::PointLine, 1);
      // A line followed by a point uses the same form as the reverse order, with flip true telling
      // append_rows to read the point from reference 1.
      if (is_point(1) && is_line(0)) return set(F::PointLine, 1, true);
      if (is_point(0) && is_circle(1)) return set(F::PointCircle, 1);
      if (is_point(1) && is_circle(0)) return set(F::PointCircle, 1, true);
      if (is_point(0) && is_ellipse(1)) return set(F::PointEllipse, 1);
      if (is_point(1) && is_ellipse(0)) return set(F::PointEllipse, 1, true);
      return std::unexpected(needs(kind, "two points, or a point and a line/circle/arc/ellipse"));
    case K::Collinear:
    case K::Parallel:
    case K::Perpendicular:
      if (n == 2 && is_line(0) && is_line(1)) return set(F::TwoLines, kind == K::Collinear ? 2 : 1);
      return std::unexpected(needs(kind, "two lines"));
    case K::Concentric: {
      auto ok = [&](std::size_t i) { return is_curved(i) || is_point(i); };
      // A bare point may stand for one centre, but at least one side must be a curve; two points
      // are refused here.
      if (n == 2 && ok(0) && ok(1) && (is_curved(0) || is_curved(1))) return set(F::TwoCircles, 2);
      return std::unexpected(needs(kind, "two circles, arcs or ellipses"));
    }
    case K::Fix: {
      if (n != 1) return std::unexpected(needs(kind, "one reference"));
      // A reference that resolves to unknowns of its own is fixed as an object and adds no rows.
      // Otherwise a point is pinned by two rows to the coordinates it has now.
      if (ref_unknowns(layout, b.refs[0])) return set(F::FixedObject, 0);
      if (auto p = rd.point(0)) {
        b.fix_x = p->x;
        b.fix_y = p->y;
        return set(F::FixedPoint, 2);
      }
      return std::unexpected(needs(kind, "a point or an object"));
    }
    case K::Horizontal:
    case K::Vertical:
      if (n == 1 && (is_line(0) || is_ellipse(0))) return set(F::OneLine, 1);
      if (n == 2 && is_point(0) && is_point(1)) return set(F::PointPair, 1);
      return std::unexpected(needs(kind, "a line, an ellipse or two points"));
    case K::Tangent:
    case K::Smooth: {
      if (n != 2) return std::unexpected(needs(kind, "two objects"));
      if (is_spline(layout, b.refs[0].handle) || is_spline(layout, b.refs[1].handle))
        return spline_tangency(b, layout, values);
      // A centre exactly on the line counts as the positive side, so the sign is never zero and
      // the radius term keeps its meaning.
      auto side = [&](Vec2 centre, const LineRef& ln) {
        return cross(dir(ln), centre - ln.p0) < 0 ? -1.0 : 1.0;
      };
      // A line and a curve: which side of the line the curve's centre keeps.
      for (int flip = 0; flip < 2; ++flip) {
        auto ln = rd.line(flip ? 1 : 0);
        if (!ln) continue;
        if (auto circle = rd.circle(flip ? 0 : 1)) {
          b.sign = side(circle->c, *ln);
          return set(F::LineCircle, 1, flip);
        }
        if (auto e = rd.ellipse(flip ? 0 : 1)) {
          b.sign = side(e->c, *ln);
          return set(F::LineEllipse, 1, flip);
        }
      }
      if (auto c0 = rd.circle(0), c1 = rd.circle(1); c0 && c1) {
        // A centre distance of at least the larger radius is taken as outside contact, anything
        // less as inside. Radii 3 and 1 at distance 3.5 aim for 4; at distance 2.5 they aim for 2.
        b.sign = geom::length(c0->c - c1->c) >= std::max(std::abs(c0->r), std::abs(c1->r)) ? 1.0 : -1.0;
        // Replaces the caller's value, which this kind does not use, with the factor that keeps
        // the radius difference non-negative in the inside case.
        b.value = c0->r < c1->r ? -1.0 : 1.0;
        return set(F::TwoCircles, 1);
      }
      if (is_curved(0) && is_curved(1)) {
        // Two circles have returned above, so at least one ellipse takes part and no single-row
        // formula is used. The three rows come with two additional parameters, which leaves one
        // net condition, as for two circles.
        auto t = find_contact_params(rd);
        if (!t) return std::unexpected(std::string(kind_display_name(kind)) + " could not find where the curves touch");
        b.extra_start = {t->first, t->second};
        return set(F::CurvesAtParameters, 3);
      }
      if (kind == K::Smooth && is_line(0) && is_line(1)) return set(F::TwoLines, 1);
      return std::unexpected(needs(kind, "a line and a circle/arc/ellipse, two curves, or a spline end and a curve"));
    }
    case K::Symmetric: {
      if (n != 3 || !is_line(2)) return std::unexpected(needs(kind, "two objects and a symmetry line"));
      if (is_point(0) && is_point(1)) return set(F::TwoPoints, 2);
      if (is_line(0) && is_line(1)) {
        const LineRef l0 = *rd.line(0), l1 = *rd.line(1), ax = *rd.line(2);
        auto mirror = [&](Vec2 p) { return geom::mirror_point_about_line(p, ax.p0, ax.p1); };
        // Mirrors the first line's ends and compares both ways of pairing them with the second
        // line. For (1, 0)–(1, 2) about the y axis and (−1, 2)–(−1, 0), straight is 4 and crossed
        // is 0, so the ends are swapped. A tie keeps the straight pairing.
        const double straight = geom::length(mirror(l0.p0) - l1.p0) + geom::length(mirror(l0.p1) - l1.p1);
        const double crossed = geom::length(mirror(l0.p0) - l1.p1) + geom::length(mirror(l0.p1) - l1.p0);
        return set(F::ThreeLines, 4, straight > crossed);
      }
      if (is_circle(0) && is_circle(1)) return set(F::TwoCircles, 3);
      return std::unexpected(needs(kind, "two points, lines or circles and a symmetry line"));
    }
    case K::Equal:
      if (n != 2) return std::unexpected(needs(kind, "two objects"));
      if (is_line(0) && is_line(1)) return set(F::TwoLines, 1);
      if (is_circle(0) && is_circle(1)) return set(F::TwoCircles, 1);
      return std::unexpected(needs(kind, "two lines or two circles/arcs"));
    case K::Distance: {
      R r = std::unexpected(needs(kind, "a line or two points"));
      if (n == 1 && is_line(0)) r = set(F::OneLine, 1);
      else if (n == 2 && is_point(0) && is_point(1)) r = set(F::PointPair, 1);
      else if (kind == K::Distance && n == 2 && is_point(0) && is_line(1)) r = set(F::PointLine, 1);
      else if (kind == K::Distance && n == 2 && is_point(1) && is_line(0)) r = set(F::PointLine, 1, true);
      if (!r) return r;
      // Evaluates the block once with zero target and sign +1 to learn on which side the geometry
      // lies now. A raw −3 gives sign −1, so a value of 5 yields the row 3 − 5 = −2 and the point
      // moves further out on its own side. A raw zero counts as positive.
      if (kind != K::Distance || r->form == F::PointLine) {
        EquationBlock probe = *r;
        probe.value = 0.0;
        probe.sign = 1.0;
        std::vector<double> rows;
        block_residuals(probe, layout, values, rows);
        r->sign = !rows.empty() && rows[0] < 0 ? -1.0 : 1.0;
      }
      // Written as a negation so that NaN is refused too. Zero is a valid distance, unlike the
      // radius and diameter below.
      if (!(value >= 0) || !std::isfinite(value))
        return std::unexpected(std::string(kind_display_name(kind)) + " value must be non-negative");
      return r;
    }
    case K::Angular: {
      double limit = 0;
      R r = std::unexpected(needs(kind, "two lines or an arc"));
      if (n == 1 && arc_sweep(layout, values, b.refs[0])) {
        r = set(F::OneArc, 1);
        limit = 2 * std::numbers::pi;
      } else if (n == 2 && is_line(0) && is_line(1)) {
        const LineRef l0 = *rd.line(0), l1 = *rd.line(1);
        bool fa = false, fb = false;
        // A crossing past the middle of a line sets that line's flip flag. The same flags go to
        // unit_direction here and in append_rows, so the sign chosen now refers to the directions
        // measured later. Without an intersection both stay false.
        if (auto hit = geom::line_intersection(l0.p0, l0.p1, l1.p0, l1.p1)) {
          fa = hit->t > 0.5;
          fb = hit->u > 0.5;
        }
        const Vec2 v0 = unit_direction(l0.p0, l0.p1, fa), v1 = unit_direction(l1.p0, l1.p1, fb);
        b.flip_b = fb;
        // Keeps the present turning direction from the first line to the second: if it is −90°
        // now, a value of 90 is compared with −90° and gives a zero row.
        b.sign = std::atan2(cross(v0, v1), dot(v0, v1)) < 0 ? -1.0 : 1.0;
        r = set(F::LineAngle, 1, fa);
        limit = std::numbers::pi;
      }
      if (!r) return r;
      const double rad = value * 0.017453292519943295;
      // The limit is a full turn for an arc and half a turn between lines, so 200° is accepted for
      // the first and refused for the second.
      if (!std::isfinite(rad) || std::abs(rad) > limit) return std::unexpected(std::string("angle out of range"));
      // r already holds its own copy of the block, so the value converted to radians must be
      // stored there and not in b.
      r->value = rad;
      return r;
    }
    case K::Radius:
    case K::Diameter:
      if (n != 1 || !is_circle(0)) return std::unexpected(needs(kind, "a circle or arc"));
      if (!(value > 0) || !std::isfinite(value))
        return std::unexpected(std::string(kind_display_name(kind)) + " value must be positive");
      return set(F::OneCircle, 1);
  }
  return std::unexpected(std::string("unknown constraint kind"));
}

}  // namespace quodra::constraints
