// Writes random curves with this kernel's answers as JSON on standard output, for an
// independent geometry library to check (see interop/ezdxf_math_check.py).
// Usage: geom_oracle_cases [count per kind] [seed]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "geom/ellipse.h"
#include "geom/intersect.h"
#include "geom/spline_edit.h"
#include "geom/spline_eval.h"
#include "geom/spline_length.h"
#include "geom/tools/case_json.h"

using namespace quodra::geom;
using namespace quodra::geom::cases;

namespace {

// One engine feeds every draw, so adding, removing or reordering a draw changes all the curves
// that follow it for the same seed.
struct Gen {
  std::mt19937_64 rng;
  double uni(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
  int integer(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); }
  // A braced list is evaluated left to right, so x is drawn before y.
  Vec2 point(double scale) { return {uni(-scale, scale), uni(-scale, scale)}; }

  // A clamped spline with random interior knots (some repeated) and optional weights.
  Spline spline(bool rational) {
    Spline s;
    s.degree = static_cast<std::uint64_t>(integer(1, 5));
    // At least degree + 1 control points, which leaves no interior knots; up to eight more add one
    // interior knot each.
    const int n = static_cast<int>(s.degree) + 1 + integer(0, 8);
    // The exponent is drawn evenly, so sizes from 0.01 to 10000 are equally likely per decade.
    const double scale = std::pow(10.0, uni(-2, 4));
    for (int i = 0; i < n; ++i) s.control.push_back(point(scale));
    const double lo = uni(-5, 5), hi = lo + uni(0.1, 20);
    s.knots.assign(s.degree + 1, lo);
    std::vector<double> inner;
    for (int i = 0; i < n - static_cast<int>(s.degree) - 1; ++i) {
      // About one knot in six repeats the previous one, as long as that value occurs fewer than
      // degree times. Degree 1 therefore gets no deliberate repeats.
      if (!inner.empty() && integer(0, 5) == 0 && static_cast<int>(std::count(inner.begin(), inner.end(), inner.back())) < static_cast<int>(s.degree))
        inner.push_back(inner.back());
      else
        inner.push_back(uni(lo, hi));
    }
    std::sort(inner.begin(), inner.end());
    s.knots.insert(s.knots.end(), inner.begin(), inner.end());
    // The knot count comes to n + degree + 1: degree 3 with 6 control points has 4 + 2 + 4 = 10.
    s.knots.insert(s.knots.end(), s.degree + 1, hi);
    // Weights stay strictly positive; a non-rational curve leaves the list empty.
    if (rational)
      for (int i = 0; i < n; ++i) s.weights.push_back(uni(0.3, 3));
    return s;
  }
};

std::string spline_json(const Spline& s) {
  return "{\"degree\":" + std::to_string(s.degree) + ",\"knots\":" + reals(s.knots) + ",\"control\":" + points(s.control) +
         ",\"weights\":" + reals(s.weights) + "}";
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
  // Without a seed argument the fixed default makes repeated runs draw the same cases.
  Gen g{std::mt19937_64(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261219u)};
  std::string out = "{\"splines\":[";
  for (int i = 0; i < count; ++i) {
    // Odd indices are rational, so the two kinds alternate.
    const Spline s = g.spline(i % 2 == 1);
    auto [lo, hi] = spline_domain(s);
    std::vector<double> ts;
    std::vector<Vec2> pts, ders;
    for (int k = 0; k < 6; ++k) {
      // The first and last samples hit the domain's ends exactly; the four between are random and
      // unsorted.
      const double t = k == 0 ? lo : k == 5 ? hi : g.uni(lo, hi);
      ts.push_back(t), pts.push_back(spline_eval(s, t)), ders.push_back(spline_derivative_at(s, t));
    }
    // The two limits are not sorted, so a may exceed b, and the length is recorded for that order.
    const double a = g.uni(lo, hi), b = g.uni(lo, hi);
    std::string rec = spline_json(s);
    rec.pop_back();  // the fields below join the curve's record
    rec += ",\"t\":" + reals(ts) + ",\"points\":" + points(pts) + ",\"derivatives\":" +
                      points(ders) + ",\"length\":[" + num(a) + "," + num(b) + "," + num(spline_length(s, a, b)) + "]";
    const double tk = g.uni(lo, hi);
    // The parameter is drawn whether or not the insertion succeeds, so a missing result does not
    // shift later draws. The field is simply left out.
    if (auto ins = spline_insert_knot(s, tk)) rec += ",\"insert\":[" + num(tk) + "," + spline_json(*ins) + "]";
    const double ts2 = g.uni(lo, hi);
    if (auto parts = spline_split(s, ts2)) {
      std::vector<double> p1, p2;
      std::vector<Vec2> q1, q2;
      for (int k = 0; k <= 4; ++k) {
        // Each half is sampled at five even steps of its own range, both including the split
        // parameter: the first ends at ts2, where the second begins.
        p1.push_back(lo + (ts2 - lo) * k / 4), q1.push_back(spline_eval(parts->first, p1.back()));
        p2.push_back(ts2 + (hi - ts2) * k / 4), q2.push_back(spline_eval(parts->second, p2.back()));
      }
      rec += ",\"split\":{\"t\":" + reals(p1) + ",\"points\":" + points(q1) + ",\"t2\":" + reals(p2) + ",\"points2\":" + points(q2) + "}";
    }
    // Puts back the closing brace that was popped above.
    out += (i ? "," : "") + rec + "}";
  }
  out += "],\"ellipses\":[";
  for (int i = 0; i < count; ++i) {
    const double scale = std::pow(10.0, g.uni(-2, 4));
    const EllipseGeom e{g.point(scale), g.point(scale), g.uni(0.05, 1.0), g.uni(0, kTau), g.uni(0, kTau)};
    std::vector<double> ts;
    std::vector<Vec2> pts;
    for (int k = 0; k < 5; ++k) ts.push_back(g.uni(0, kTau)), pts.push_back(ellipse_point(e, ts.back()));
    const double t0 = g.uni(0, kTau), sweep = g.uni(0.01, kTau);
    const double len = ellipse_arc_length(e, t0, sweep);
    // Asks for the parameter at 37% of the arc just measured, which ties the inverse to the
    // length; no answer is written as null.
    const auto at = ellipse_parameter_at_length(e, t0, len * 0.37);
    out += std::string(i ? "," : "") + "{\"center\":" + pt(e.center) + ",\"major\":" + pt(e.major_axis) + ",\"ratio\":" +
           num(e.ratio) + ",\"t\":" + reals(ts) + ",\"points\":" + points(pts) + ",\"length\":[" + num(t0) + "," +
           num(sweep) + "," + num(len) + "],\"at_length\":" + (at ? num(*at) : "null") + "}";
  }
  out += "],\"lines\":[";
  for (int i = 0; i < count; ++i) {
    const double scale = std::pow(10.0, g.uni(-2, 4));
    const LineGeom a{g.point(scale), g.point(scale)}, b{g.point(scale), g.point(scale)};
    // Both answers are recorded because they can differ: lines may cross outside the segments,
    // leaving only the first null.
    const auto hit = segment_segment_intersection(a, b);
    const auto inf = line_intersection(a.start, a.end, b.start, b.end);
    out += std::string(i ? "," : "") + "{\"a\":" + points({a.start, a.end}) + ",\"b\":" + points({b.start, b.end}) +
           ",\"segment\":" + (hit ? pt(*hit) : "null") + ",\"line\":" + (inf ? pt(inf->point) : "null") + "}";
  }
  out += "],\"circles\":[";
  for (int i = 0; i < count; ++i) {
    const double scale = std::pow(10.0, g.uni(-2, 4));
    // Radii of 0.1 to 1.5 times the scale, with centres within the same scale, let crossing,
    // separate and nested pairs all occur.
    const CircleGeom a{g.point(scale), g.uni(0.1, 1.5) * scale}, b{g.point(scale), g.uni(0.1, 1.5) * scale};
    const LineGeom l{g.point(scale), g.point(scale)};
    std::vector<Vec2> lc;
    for (const CircleHit& h : line_circle_intersections(l, a)) lc.push_back(h.point);
    out += std::string(i ? "," : "") + "{\"a\":[" + pt(a.center) + "," + num(a.radius) + "],\"b\":[" + pt(b.center) + "," +
           num(b.radius) + "],\"line\":" + points({l.start, l.end}) + ",\"circle_circle\":" +
           points(circle_circle_intersections(a, b)) + ",\"line_circle\":" + points(lc) + "}";
  }
  out += "]}\n";
  // The document is built whole in memory and written once.
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
