// The ground surface: a million scattered points triangulated, the survey-sized build
// with its merges and checks, and the indexed surface with its level lookups.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "survey/delaunay.h"
#include "survey/ground_surface.h"

namespace {

using namespace quodra;

std::vector<geom::Vec3> scattered(std::size_t n, double side) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> pos(0, side), level(20, 40);
  std::vector<geom::Vec3> out(n);
  for (geom::Vec3& p : out) p = {500000 + pos(rng), 6000000 + pos(rng), level(rng)};
  return out;
}

// The triangulation alone over a million points: its cost grows as n log n.
void BM_DelaunayMillionPoints(benchmark::State& state) {
  const std::vector<geom::Vec3> points = scattered(1000000, 5000);
  std::vector<geom::Vec2> plan(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) plan[i] = {points[i].x - 500000, points[i].y - 6000000};
  for (auto _ : state) {
    auto faces = survey::delaunay_faces(plan);
    benchmark::DoNotOptimize(faces);
  }
}
BENCHMARK(BM_DelaunayMillionPoints)->Unit(benchmark::kMillisecond);

// The whole build at the most points one surface takes.
void BM_BuildGroundSurface(benchmark::State& state) {
  const std::vector<geom::Vec3> points = scattered(survey::MAX_DISTINCT_POINTS, 1000);
  for (auto _ : state) {
    auto tin = survey::build_ground_surface(points, std::nullopt);
    benchmark::DoNotOptimize(tin);
  }
}
BENCHMARK(BM_BuildGroundSurface)->Unit(benchmark::kMillisecond);

// Indexing the faces read back, then a level at each of 100000 points.
void BM_SurfaceFromFacesAndLevels(benchmark::State& state) {
  const auto tin = survey::build_ground_surface(scattered(survey::MAX_DISTINCT_POINTS, 1000), std::nullopt);
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> pos(0, 1000);
  std::vector<geom::Vec2> probes(100000);
  for (geom::Vec2& p : probes) p = {pos(rng), pos(rng)};
  for (auto _ : state) {
    auto surface = survey::ground_surface_from_triangles(tin->triangles);
    double sum = 0;
    for (geom::Vec2 p : probes) sum += survey::surface_level_at(*surface, p.x, p.y).value_or(0);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_SurfaceFromFacesAndLevels)->Unit(benchmark::kMillisecond);

}  // namespace
