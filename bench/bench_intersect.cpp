// All crossings of n random line pieces through the box index, at n = 10⁴, 10⁵ and 10⁶.
// Piece lengths shrink as 1/√n so the crossings grow in proportion to n; the time per
// n·log₂n piece then stays flat where the search grows as n log n, and would grow
// tenfold per step were it to test all pairs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "geom/intersect.h"

namespace {

using namespace quodra::geom;

std::vector<Segment> random_pieces(std::size_t n) {
  std::mt19937_64 rng(29);
  std::uniform_real_distribution<double> pos(0.0, 1.0), turn(0.0, kTau);
  const double len = 2.0 / std::sqrt(static_cast<double>(n));
  std::vector<Segment> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a{pos(rng), pos(rng)};
    const double angle = turn(rng);
    out.emplace_back(LineGeom{a, a + Vec2{std::cos(angle), std::sin(angle)} * len});
  }
  return out;
}

void BM_PieceCrossings(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::vector<Segment> pieces = random_pieces(n);
  std::size_t found = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto crossings = piece_crossings(pieces, 100 * n);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    found = crossings ? crossings->size() : 0;
    benchmark::DoNotOptimize(crossings);
  }
  const double nlogn = static_cast<double>(n) * std::log2(static_cast<double>(n));
  state.counters["crossings"] = static_cast<double>(found);
  state.counters["ns_per_nlogn"] = seconds * 1e9 / static_cast<double>(state.iterations()) / nlogn;
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PieceCrossings)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace
