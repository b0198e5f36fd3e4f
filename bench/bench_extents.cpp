// Drawing extents of a large mixed space (what a save writes into the header and zoom
// to extents shows; the goal is under 100 ms for a million entities on 8 cores), and
// the spatial index built over texts, which are measured by their estimated boxes.
#include <benchmark/benchmark.h>

#include <optional>

#include <tbb/global_control.h>

#include "doc/drawing.h"
#include "engine/spatial/spatial_index.h"
#include "render/entity_extents.h"
#include "render/test_drawing.h"

namespace {

using namespace quodra;

// An eighth of each: lines, arcs, circles, bulged polylines, texts, block references,
// hatches and the rest.
const doc::Drawing& mixed_1m() {
  static const doc::Drawing d = render::mixed_drawing(1'000'000);
  return d;
}

// Argument: the most worker threads (0: as many as the machine has).
void BM_SpaceExtentsMixed1M(benchmark::State& state) {
  const doc::Drawing& d = mixed_1m();
  std::optional<tbb::global_control> threads;
  if (state.range(0) > 0) threads.emplace(tbb::global_control::max_allowed_parallelism, std::size_t(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(render::space_extents(d, std::nullopt));
}
BENCHMARK(BM_SpaceExtentsMixed1M)->Arg(8)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SpatialBuildMixed1M(benchmark::State& state) {
  const doc::Drawing& d = mixed_1m();
  for (auto _ : state) benchmark::DoNotOptimize(engine::SpatialIndex::build(d, d.model));
}
BENCHMARK(BM_SpatialBuildMixed1M)->Unit(benchmark::kMillisecond)->UseRealTime();

const doc::Drawing& texts_200k() {
  static const doc::Drawing d = [] {
    doc::Drawing out = doc::new_drawing();
    for (int i = 0; i < 200'000; ++i) {
      doc::Entity e;
      e.handle = doc::Handle{0x100u + static_cast<std::uint64_t>(i)};
      doc::Text t;
      t.insert = {static_cast<double>(i % 500) * 10, static_cast<double>(i / 500) * 2, 0};
      t.height = 1;
      t.value = "ROOM " + std::to_string(i);
      e.kind = t;
      out.model.upsert(std::move(e));
    }
    return out;
  }();
  return d;
}

void BM_SpatialBuildTexts200k(benchmark::State& state) {
  const doc::Drawing& d = texts_200k();
  for (auto _ : state) benchmark::DoNotOptimize(engine::SpatialIndex::build(d, d.model));
}
BENCHMARK(BM_SpatialBuildTexts200k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
