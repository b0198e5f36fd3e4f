// Spline and curve-pair services of the geometry kernel: length, closest parameter,
// nearest parameter, knot insertion with splitting, ellipse arc length,
// and fillet contacts. Curves of n and 10n control points show how each grows; 20, a
// typical drawn spline, sits between.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "geom/curve_contacts.h"
#include "geom/ellipse.h"
#include "geom/spline_construction.h"
#include "geom/spline_edit.h"
#include "geom/spline_length.h"
#include "geom/spline_nearest.h"
#include "geom/spline_sampling.h"

namespace {

using namespace quodra::geom;

// A cubic wave of n control points, one unit apart.
Spline wave(std::size_t n) {
  std::vector<Vec2> pts;
  pts.reserve(n);
  // The sine repeats about every 9 points (2π / 0.7), so 8 points make just under one wave and 80
  // nearly nine. A larger n thus gives a longer curve of the same shape, not a finer one.
  for (std::size_t i = 0; i < n; ++i) pts.push_back({double(i), std::sin(double(i) * 0.7) * 2});
  return spline_from_control_points(std::move(pts), 3);
}

void BM_SplineLength(benchmark::State& state) {
  const Spline s = wave(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(spline_length(s, 0, 1));
  // Complexity() fits the times against this value, so it must be the control count the curve was
  // built with.
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SplineLength)->Arg(8)->Arg(20)->Arg(80)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_SplineParameterAtDistance(benchmark::State& state) {
  const Spline s = wave(static_cast<std::size_t>(state.range(0)));
  // Measured once, outside the loop, so only the search for the parameter is timed. Half the
  // curve's own length keeps the target on the curve for every n.
  const double half = spline_length(s, 0, 1) / 2;
  for (auto _ : state) benchmark::DoNotOptimize(spline_parameter_at_distance(s, 0, half));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SplineParameterAtDistance)->Arg(8)->Arg(80)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_SplineClosestParameter(benchmark::State& state) {
  const Spline s = wave(static_cast<std::size_t>(state.range(0)));
  // The query point moves with the curve's size: (2.96, 1.5) for 8 points and (29.6, 1.5) for 80.
  // It stays about the same fraction of the way along, and its height is within the control
  // points' range of -2 to 2.
  const Vec2 q{double(state.range(0)) * 0.37, 1.5};
  for (auto _ : state) benchmark::DoNotOptimize(spline_closest_parameter(s, q));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SplineClosestParameter)->Arg(8)->Arg(20)->Arg(80)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_SplineNearestParam(benchmark::State& state) {
  const Spline s = wave(static_cast<std::size_t>(state.range(0)));
  // The same curve and point as in BM_SplineClosestParameter, so the times of the two searches can
  // be compared for equal n.
  const Vec2 q{double(state.range(0)) * 0.37, 1.5};
  for (auto _ : state) benchmark::DoNotOptimize(spline_nearest_param(s, q));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SplineNearestParam)->Arg(8)->Arg(20)->Arg(80)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_SplineSplit(benchmark::State& state) {
  const Spline s = wave(static_cast<std::size_t>(state.range(0)));
  // The result is built and destroyed in every iteration, so its allocations count in the time. s
  // is const and is split afresh each time.
  for (auto _ : state) benchmark::DoNotOptimize(spline_split(s, 0.4321));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SplineSplit)->Arg(8)->Arg(80)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_EllipseArcLength(benchmark::State& state) {
  const EllipseGeom e{{0, 0}, {10, 3}, 0.3, 0, 0};
  // The parameters span 4.8, less than a full turn of about 6.28, so this measures a partial arc.
  for (auto _ : state) benchmark::DoNotOptimize(ellipse_arc_length(e, 0.2, 5.0));
}
BENCHMARK(BM_EllipseArcLength)->Unit(benchmark::kMicrosecond);

// Fillet centres between two crossing waves: the sampled runs grow with the control count.
void BM_CurveContactsFillet(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const ContactCurve a = wave(n);
  Spline other = wave(n);
  // Mirrors the control points about y = 0.25: 2 becomes -1.5, and 0.25 stays. The curve follows
  // its control points, so it is mirrored too, and the waves meet wherever the first one passes
  // through y = 0.25.
  for (Vec2& p : other.control) p.y = -p.y + 0.5;
  const ContactCurve b = other;
  std::size_t found = 0;
  for (auto _ : state) {
    auto contacts = curve_contacts(a, b, 0.25, {});
    // Each iteration finds the contacts of the same two curves, so the last count stands for the
    // run and is reported as a counter. A changed count means the times no longer compare the same
    // work.
    found = contacts.size();
    benchmark::DoNotOptimize(contacts.data());
  }
  state.counters["contacts"] = double(found);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CurveContactsFillet)->Arg(16)->Arg(160)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
