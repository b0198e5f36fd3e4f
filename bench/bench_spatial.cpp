// The spatial index over a large space: full build, a window query, and the patch
// after editing one entity (which must cost far less than the build).
#include <benchmark/benchmark.h>

#include <random>

#include "doc/block_definition.h"
#include "doc/drawing.h"
#include "engine/spatial/spatial_index.h"

namespace {

using namespace quodra;

// Fills the model with n short lines from a fixed seed, so each build of the same n gives the same
// lines within one standard library. Handles are assigned here, consecutively from 0x100, and
// BM_SpatialPatchOneEdit relies on that to name a line by its position.
doc::Drawing lines_drawing(int n) {
  doc::Drawing d = doc::new_drawing();
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> pos(0, 10000), len(0, 20);
  for (int i = 0; i < n; ++i) {
    doc::Entity e;
    e.handle = doc::Handle{0x100u + static_cast<std::uint64_t>(i)};
    const double x = pos(rng), y = pos(rng);
    // Braced initialisers are evaluated left to right, so the two draws from rng keep a fixed
    // order. As plain function arguments their order would be unspecified.
    e.kind = doc::Line{{x, y, 0}, {x + len(rng), y + len(rng), 0}};
    d.model.upsert(std::move(e));
  }
  return d;
}

// The drawing is built on the first call and then shared by the benchmarks below. Each calls this
// before its timed loop, so the build is not measured. The reference is const because an edit
// would change the input of the others.
const doc::Drawing& lines200k() {
  static const doc::Drawing d = lines_drawing(200000);
  return d;
}

void BM_SpatialBuild200k(benchmark::State& state) {
  const doc::Drawing& d = lines200k();
  for (auto _ : state) benchmark::DoNotOptimize(engine::SpatialIndex::build(d, d.model));
}
BENCHMARK(BM_SpatialBuild200k)->Unit(benchmark::kMillisecond);

void BM_SpatialWindowQuery(benchmark::State& state) {
  const doc::Drawing& d = lines200k();
  engine::SpatialIndex index = engine::SpatialIndex::build(d, d.model);
  std::size_t found = 0;
  for (auto _ : state) {
    // The window is 500 by 500 in an area of 10000 by 10000, or 1/400 of it, so about 500 of the
    // 200,000 lines start inside.
    auto r = engine::spatial_query_positions(index, engine::IndexBox{4000, 4000, 4500, 4500}, true);
    found = r->size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_SpatialWindowQuery)->Unit(benchmark::kMicrosecond);

void BM_SpatialPatchOneEdit(benchmark::State& state) {
  // A copy of its own, since the loop edits a line and the shared drawing must stay as it was.
  doc::Drawing d = lines200k();
  engine::SpatialIndex index = engine::SpatialIndex::build(d, d.model);
  double x = 0;
  for (auto _ : state) {
    // Moving the line on each time gives every update a real change to file; setting the same
    // geometry again would not.
    x += 1;
    // This is the line made at i = 77777. The result of edit is dereferenced unchecked, so the
    // handle has to exist in the model. The edit itself is inside the timed part.
    d.model.edit(doc::Handle{0x100u + 77777})->kind = doc::Line{{x, x, 0}, {x + 1, x + 1, 0}};
    benchmark::DoNotOptimize(index.update(d, d.model));
  }
}
BENCHMARK(BM_SpatialPatchOneEdit)->Unit(benchmark::kMicrosecond);

}  // namespace

// The index of 100,000 block references with one attribute each: each reference is
// filed with the reach of its texts, measured from the laid-out attribute.
void BM_SpatialBuildBlockReferences100k(benchmark::State& state) {
  doc::Drawing d = doc::new_drawing();
  auto block = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("TAGGED"));
  block->entities.upsert({doc::Handle{0x10}, doc::Common{}, doc::Line{{0, 0, 0}, {4, 2, 0}}});
  d.blocks["TAGGED"] = block;
  for (int i = 0; i < 100000; ++i) {
    doc::Insert ins;
    ins.block = "TAGGED";
    // Rows of 300 with a step of 10: i = 301 gives (10, 10). The 100,000 references fill 333 rows
    // and part of one more.
    ins.insert = {(i % 300) * 10.0, (i / 300) * 10.0, 0};
    doc::Attrib a;
    a.tag = "NO";
    a.text.insert = ins.insert;
    // The number makes every text different, from D-0 to D-99999, so no two references carry the
    // same contents.
    a.text.value = "D-" + std::to_string(i);
    ins.attribs.push_back(std::move(a));
    d.model.upsert({doc::Handle{0x100u + static_cast<std::uint64_t>(i)}, doc::Common{}, std::move(ins)});
  }
  for (auto _ : state) benchmark::DoNotOptimize(engine::SpatialIndex::build(d, d.model));
}
BENCHMARK(BM_SpatialBuildBlockReferences100k)->Unit(benchmark::kMillisecond);
