// Picking, area selection and object snap on a 200,000-entity drawing: the first pick
// (which builds the index), repeated picks, a pick after one edit (which patches the
// changed chunk), window and crossing selections, and running object snap.
#include <benchmark/benchmark.h>

#include <random>

#include "doc/block_definition.h"
#include "doc/drawing.h"
#include "engine/pick/area_select.h"
#include "engine/pick/picking.h"
#include "engine/snap/osnap_cursor.h"

namespace {

using namespace quodra;

// Fills drawings from seeded random generators, then times picks, box selections and object snaps
// on them, so every run of the program meets the same geometry. Benchmarks that only query share a
// drawing kept in a function-local static, while those that edit a drawing, or need one the cache
// has not met, build their own. Where the cost of building the index is not the subject, one
// untimed query before the loop puts it in the cache. The index for object snap is instead fetched
// by hand and passed to each call.
doc::Drawing mixed_drawing(int n) {
  doc::Drawing d = doc::new_drawing();
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> pos(0, 20000), len(0, 20);
  for (int i = 0; i < n; ++i) {
    doc::Entity e;
    // Entity i gets handle 0x100 + i; BM_PickAfterOneEdit counts on this to name an entity without
    // looking it up.
    e.handle = doc::Handle{0x100u + static_cast<std::uint64_t>(i)};
    const double x = pos(rng), y = pos(rng);
    // Every fourth entity is a circle. The added 0.1 keeps the radius above zero: a draw of 0
    // gives 0.1, and one near 20 gives almost 10.1.
    if (i % 4 == 0) e.kind = doc::Circle{{x, y, 0}, len(rng) / 2 + 0.1};
    else e.kind = doc::Line{{x, y, 0}, {x + len(rng), y + len(rng), 0}};
    d.model.upsert(std::move(e));
  }
  return d;
}

std::vector<geom::Vec2> cursor_points(int n) {
  // The seed differs from the drawing's, so the cursor does not simply retrace the entities' own
  // positions; the range is the same, so the points fall within the drawing.
  std::mt19937_64 rng(9);
  std::uniform_real_distribution<double> pos(0, 20000);
  std::vector<geom::Vec2> out;
  for (int i = 0; i < n; ++i) out.push_back({pos(rng), pos(rng)});
  return out;
}

// Each iteration picks in a drawing the cache has never seen, made outside the timing.
void BM_PickFirstWithIndexBuild(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    doc::Drawing d = mixed_drawing(200000);
    state.ResumeTiming();
    benchmark::DoNotOptimize(engine::pick_at_point_prefer_outlines(d, std::nullopt, 10000, 10000, 2));
  }
}
BENCHMARK(BM_PickFirstWithIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

const doc::Drawing& big() {
  // Built at the first call and then shared by later benchmarks in the same process. It is const
  // because an edit by one of them would change what the others measure.
  static const doc::Drawing d = mixed_drawing(200000);
  return d;
}

void BM_Pick1000(benchmark::State& state) {
  const doc::Drawing& d = big();
  const auto pts = cursor_points(1000);
  engine::pick_at_point_prefer_outlines(d, std::nullopt, 0, 0, 2);  // index in the cache
  for (auto _ : state)
    for (geom::Vec2 p : pts) benchmark::DoNotOptimize(engine::pick_at_point_prefer_outlines(d, std::nullopt, p.x, p.y, 2));
}
BENCHMARK(BM_Pick1000)->Unit(benchmark::kMillisecond);

void BM_PickAfterOneEdit(benchmark::State& state) {
  // A drawing of its own, since the loop edits it and big() must stay as built.
  doc::Drawing d = mixed_drawing(200000);
  engine::pick_at_point_prefer_outlines(d, std::nullopt, 0, 0, 2);
  double shift = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A new position each time makes every replacement a real change.
    shift += 1;
    d.model.replace([&] {
      doc::Entity e;
      // Entity 12345 of mixed_drawing, so replace finds an existing record. At shift 1 the new
      // line runs from (1, 0) to (2, 1); the pick at (1, 0.5) is about 0.35 from it, inside the
      // aperture of 2.
      e.handle = doc::Handle{0x100 + 12345};
      e.kind = doc::Line{{shift, 0, 0}, {shift + 1, 1, 0}};
      return e;
    }());
    state.ResumeTiming();
    benchmark::DoNotOptimize(engine::pick_at_point_prefer_outlines(d, std::nullopt, shift, 0.5, 2));
  }
}
BENCHMARK(BM_PickAfterOneEdit)->Unit(benchmark::kMillisecond);

void BM_WindowAndCrossing20(benchmark::State& state) {
  const doc::Drawing& d = big();
  const auto pts = cursor_points(20);
  engine::select_entities_in_box(d, std::nullopt, {{0, 0}, {1, 1}}, false);
  for (auto _ : state)
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const geom::Vec2 p = pts[i];
      // The last argument alternates: even boxes are window selections and odd ones crossings, ten
      // of each per iteration.
      benchmark::DoNotOptimize(
          engine::select_entities_in_box(d, std::nullopt, {{p.x, p.y}, {p.x + 500, p.y + 400}}, i % 2 == 1));
    }
}
BENCHMARK(BM_WindowAndCrossing20)->Unit(benchmark::kMillisecond);

void BM_Osnap1000Osmode55(benchmark::State& state) {
  const doc::Drawing& d = big();
  const auto pts = cursor_points(1000);
  // The shared pointer is held for the whole loop, because the snap call receives only the raw
  // pointer from it.
  engine::SharedSpatialIndex index = engine::spatial_index_for_space(d, std::nullopt);
  const engine::SnapViewContext ctx;
  for (auto _ : state)
    for (geom::Vec2 p : pts)
      benchmark::DoNotOptimize(engine::osnap_at_cursor(d, ctx, index.get(), p.x, p.y, 10, 55, std::nullopt, false));
}
BENCHMARK(BM_Osnap1000Osmode55)->Unit(benchmark::kMillisecond);

}  // namespace

// Picks and crossings over many references to a large block: the references' pick
// boxes let a pick look only at the block members near the cursor.
const doc::Drawing& many_references() {
  // One definition of 2,000 lines is shared by 10,000 references, which would be 20 million lines
  // if each reference were expanded.
  static const doc::Drawing d = [] {
    doc::Drawing out = doc::new_drawing();
    auto block = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("PART"));
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> pos(0, 100), len(0, 5);
    for (int i = 0; i < 2000; ++i) {
      doc::Entity e;
      // Block members start at 0x10000, well above the last reference handle, 0x100 + 9999, so the
      // two ranges cannot collide.
      e.handle = doc::Handle{0x10000u + static_cast<std::uint64_t>(i)};
      const double x = pos(rng), y = pos(rng);
      e.kind = doc::Line{{x, y, 0}, {x + len(rng), y + len(rng), 0}};
      block->entities.upsert(std::move(e));
    }
    out.blocks["PART"] = block;
    for (int i = 0; i < 10000; ++i) {
      doc::Insert ins;
      ins.block = "PART";
      ins.insert = {(i % 100) * 80.0, (i / 100) * 80.0, 0};  // references overlap their neighbours
      ins.rotation = (i % 7) * 0.3;
      doc::Entity e;
      e.handle = doc::Handle{0x100u + static_cast<std::uint64_t>(i)};
      e.kind = ins;
      out.model.upsert(std::move(e));
    }
    return out;
  }();
  return d;
}

void BM_PickThroughBlockReferences1000(benchmark::State& state) {
  const doc::Drawing& d = many_references();
  std::mt19937_64 rng(9);
  // The references stand on a 100 × 100 grid with a step of 80, so 0 to 8000 covers the grid.
  std::uniform_real_distribution<double> pos(0, 8000);
  std::vector<geom::Vec2> pts;
  for (int i = 0; i < 1000; ++i) pts.push_back({pos(rng), pos(rng)});
  engine::pick_at_point_prefer_outlines(d, std::nullopt, 0, 0, 0.5);  // index in the cache
  for (auto _ : state)
    for (geom::Vec2 p : pts) benchmark::DoNotOptimize(engine::pick_at_point_prefer_outlines(d, std::nullopt, p.x, p.y, 0.5));
}
BENCHMARK(BM_PickThroughBlockReferences1000)->Unit(benchmark::kMillisecond);

void BM_CrossingThroughBlockReferences100(benchmark::State& state) {
  const doc::Drawing& d = many_references();
  // The generator lives outside the loop, so each iteration goes on to new boxes instead of
  // repeating the first hundred.
  std::mt19937_64 rng(4);
  std::uniform_real_distribution<double> pos(0, 8000);
  engine::select_entities_in_box(d, std::nullopt, {{0, 0}, {1, 1}}, true);
  for (auto _ : state)
    for (int i = 0; i < 100; ++i) {
      const double x = pos(rng), y = pos(rng);
      benchmark::DoNotOptimize(engine::select_entities_in_box(d, std::nullopt, {{x, y}, {x + 2, y + 2}}, true));
    }
}
BENCHMARK(BM_CrossingThroughBlockReferences100)->Unit(benchmark::kMillisecond);
