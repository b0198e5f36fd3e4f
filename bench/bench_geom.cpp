// Geometry kernel: flattening and measuring long bulge polylines, offsetting long
// polylines, and finding a hatch region among many boundary curves. Each runs at n and
// 10n so that growth worse than n log n shows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "geom/arc.h"
#include "geom/bulge.h"
#include "geom/hatch/hatch_region.h"
#include "geom/hatch/snap_chain_ends.h"
#include "geom/offset/offset_polyline.h"

namespace {

using namespace quodra::geom;

// A closed wavy ring of n vertices with alternating bulges and pieces about 1 long;
// the radius wobbles by a third of a piece so that corners turn both ways.
BulgePolyline wavy_ring(std::size_t n) {
  BulgePolyline pl;
  pl.closed = true;
  pl.vertices.reserve(n);
  const double radius = double(n) / kTau;
  for (std::size_t i = 0; i < n; ++i) {
    double a = kTau * double(i) / double(n);
    double r = radius + 0.3 * std::sin(double(i % 7));
    pl.vertices.push_back(PolyVertex{{r * std::cos(a), r * std::sin(a)}, (i % 2 == 0) ? 0.2 : -0.1, 0, 0});
  }
  return pl;
}

void BM_FlattenAndMeasureBulgePolyline(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  BulgePolyline pl = wavy_ring(n);
  for (auto _ : state) {
    std::vector<Vec2> pts = polyline_to_points(pl, 0.01);
    double len = polyline_length(pl);
    double area = polyline_area(pl);
    auto centroid = polyline_centroid(pl);
    Extents box = polyline_bounds(pl);
    auto segs = polyline_segments(pl);
    auto cum = segments_cumulative_lengths(segs);
    auto mid = segments_point_at_length(segs, cum, len / 2);
    benchmark::DoNotOptimize(pts.data());
    benchmark::DoNotOptimize(area);
    benchmark::DoNotOptimize(centroid);
    benchmark::DoNotOptimize(box);
    benchmark::DoNotOptimize(mid);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FlattenAndMeasureBulgePolyline)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_OffsetPolyline(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  // The offset is a third of a piece, inwards and outwards.
  BulgePolyline pl = wavy_ring(n);
  std::size_t produced = 0;
  for (auto _ : state) {
    OffsetResult in = offset_polyline(pl, 0.3, OffsetGapType::Extend);
    OffsetResult out = offset_polyline(pl, -0.3, OffsetGapType::Rounded);
    produced = in.polylines.size() + out.polylines.size();
    benchmark::DoNotOptimize(in.polylines.data());
    benchmark::DoNotOptimize(out.polylines.data());
  }
  state.counters["polylines"] = double(produced);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OffsetPolyline)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// An outer rectangle of 4 lines around a grid of small squares, circles and lines:
// n boundary curves in all, the pick in a gap between them.
std::vector<std::vector<Vec2>> hatch_scene(std::size_t n) {
  std::vector<std::vector<Vec2>> chains;
  const std::size_t cells = (n - 4) / 4;
  const auto side = static_cast<std::size_t>(std::ceil(std::sqrt(double(cells))));
  const double extent = double(side) * 10.0;
  chains.push_back({{0, 0}, {extent, 0}});
  chains.push_back({{extent, 0}, {extent, extent}});
  chains.push_back({{extent, extent}, {0, extent}});
  chains.push_back({{0, extent}, {0, 0}});
  for (std::size_t k = 0; chains.size() + 4 <= n; ++k) {
    double x = 10.0 * double(k % side) + 3, y = 10.0 * double(k / side) + 3;
    if (k % 5 == 4) {
      // A circle (one polyline curve) with a cross of two lines inside and a free stroke.
      std::vector<Vec2> c;
      arc_points({{x + 2, y + 2}, 2, 0, 0}, 0.05, c);
      chains.push_back(c);
      chains.push_back({{x + 1, y + 2}, {x + 3, y + 2}});
      chains.push_back({{x + 2, y + 1}, {x + 2, y + 3}});
      chains.push_back({{x + 4.5, y}, {x + 4.5, y + 4}});
    } else {
      chains.push_back({{x, y}, {x + 4, y}});
      chains.push_back({{x + 4, y}, {x + 4, y + 4}});
      chains.push_back({{x + 4, y + 4}, {x, y + 4}});
      chains.push_back({{x, y + 4}, {x, y}});
    }
  }
  return chains;
}

void BM_HatchRegionAtPoint(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  auto chains = hatch_scene(n);
  const double eps = 1e-9;
  std::size_t islands = 0;
  for (auto _ : state) {
    auto snapped = snap_chain_ends(chains, 0.001, eps);
    auto region = hatch_region_at_point(snapped, {1.5, 1.5}, eps, 0.0);
    islands = region ? region->islands.size() : 0;
    benchmark::DoNotOptimize(region);
  }
  state.counters["curves"] = double(chains.size());
  state.counters["islands"] = double(islands);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HatchRegionAtPoint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
