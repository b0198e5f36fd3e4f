// Renderer kinds at volume: dimension records of every kind, and a patterned hatch in a
// block drawn through many references (prepared once, crossings reused).
#include <benchmark/benchmark.h>

#include <memory>

#include "doc/block_definition.h"
#include "doc/drawing.h"
#include "render/dimension_graphics.h"
#include "render/render_view.h"

namespace {

using namespace quodra;

// Builds 1000 dimension records, 250 of each of four kinds, and times render::dimension_graphics
// over the whole list. The records stay in the vector and are not added to d, which is passed only
// for the call to read from. One iteration is therefore 1000 calls, and the time reported is for
// the batch.
void BM_DimensionGraphics(benchmark::State& state) {
  doc::Drawing d = doc::new_drawing();
  std::vector<doc::Dimension> dims;
  for (int i = 0; i < 1000; ++i) {
    doc::Dimension dim;
    const double x = i * 3.0;
    switch (i % 4) {
      // At i = 4, x is 12, so p13 is (12, 0), p14 is (14, 0) and defpt is (12, 1), one unit off
      // the line through the other two.
      case 0: dim.kind.v = doc::DimKind::Linear{0.0}; dim.p13 = {x, 0, 0}; dim.p14 = {x + 2, 0, 0}; dim.defpt = {x, 1, 0}; break;
      case 1: dim.kind.v = doc::DimKind::Radius{}; dim.defpt = {x, 0, 0}; dim.p15 = {x + 1, 0.5, 0}; break;
      case 2:
        dim.kind.v = doc::DimKind::Angular3P{};
        // p13 and p14 lie one unit from p15 along x and y, a right angle. defpt is about 0.99 from
        // p15, so it falls almost on the circle through them.
        dim.p15 = {x, 0, 0}; dim.p13 = {x + 1, 0, 0}; dim.p14 = {x, 1, 0}; dim.defpt = {x + 0.7, 0.7, 0};
        break;
      default:
        dim.kind.v = doc::DimKind::ArcLength{};
        dim.p15 = {x, 0, 0}; dim.p13 = {x + 1, 0, 0}; dim.p14 = {x, 1, 0}; dim.defpt = {x + 1, 1, 0};
    }
    dims.push_back(dim);
  }
  // Argument 1 lays the text out as well, as drawing does; 0 skips it, as picking does.
  const auto geometry = state.range(0) ? render::DimTextGeometry::Laid : render::DimTextGeometry::Skipped;
  for (auto _ : state)
    for (const auto& dim : dims) benchmark::DoNotOptimize(render::dimension_graphics(d, dim, nullptr, geometry));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(dims.size()));
}
BENCHMARK(BM_DimensionGraphics)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Dimensions without blocks, drawn from their records: lines, arrowheads and the text.
void BM_DimensionsDrawn10000(benchmark::State& state) {
  doc::Drawing d = doc::new_drawing();
  for (int i = 0; i < 10000; ++i) {
    doc::Dimension dim;
    // A grid of 100 by 100 with a step of 3: i = 257 gives column 57, row 2, so x = 171 and y = 6.
    // The two measured points are 2 apart, which leaves a gap of 1 before the next column.
    const double x = 3.0 * (i % 100), y = 3.0 * (i / 100);
    dim.kind.v = doc::DimKind::Linear{0.0};
    dim.p13 = {x, y, 0};
    dim.p14 = {x + 2, y, 0};
    dim.defpt = {x, y + 1, 0};
    (void)doc::add_entity(d, doc::Space::model(), {}, dim);
  }
  for (auto _ : state) benchmark::DoNotOptimize(render::render_view_serial(d, std::nullopt, {}, false));
  // The factor must match the loop bound above, or the rate per dimension comes out wrong.
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_DimensionsDrawn10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HatchInBlock1000References(benchmark::State& state) {
  doc::Drawing d = doc::new_drawing();
  auto blk = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("H"));
  doc::Hatch h;
  h.solid = false;
  h.pattern = "ANSI37";
  h.scale = 1.0;
  doc::HatchLoop outer, hole;
  outer.vertices = {{{0, 0}, 0.3}, {{10, 0}}, {{10, 10}}, {{0, 10}}};
  hole.vertices = {{{3, 3}}, {{7, 3}}, {{7, 7}}, {{3, 7}}};
  h.loops = {outer, hole};
  blk->entities.upsert({doc::Handle{0x100}, doc::Common{}, h});
  // The key must equal the name set in ins.block below, since the references find the hatch by
  // that name.
  d.blocks["H"] = blk;
  for (int i = 0; i < 1000; ++i) {
    doc::Insert ins;
    ins.block = "H";
    // Rows of 40: i = 85 gives column 5, row 2, so (60, 24). The step of 12 is wider than the 10
    // units between the outline's corners, which keeps neighbouring hatches apart.
    ins.insert = {12.0 * (i % 40), 12.0 * (i / 40), 0};
    (void)doc::add_entity(d, doc::Space::model(), {}, ins);
  }
  for (auto _ : state) benchmark::DoNotOptimize(render::render_view_serial(d, std::nullopt, {}, false));
}
BENCHMARK(BM_HatchInBlock1000References)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
