// Tables at volume: a 1,000 × 20 table laid out, laid out and drawn, drawn again from
// the renderer's kept layout (as is and after an edit of one cell), recalculated, and
// one cell edited through a kept layout (which places that one text again) against a
// fresh layout of the whole table.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "doc/drawing.h"
#include "doc/table/table_recalc.h"
#include "render/draw_entity.h"
#include "render/table_layout.h"

namespace {

using namespace quodra;

doc::Table big_table() {
  doc::Table t;
  t.col_widths.assign(20, 2.5);
  t.row_heights.assign(1000, 0.5);
  t.cells.assign(1000, std::vector<doc::TableCell>(20));
  for (std::size_t r = 0; r < 1000; ++r)
    for (std::size_t c = 0; c < 20; ++c) t.cells[r][c].text = std::to_string(r * 20 + c);
  t.cells[0][0].merged = std::pair{1u, 20u};
  t.cells[0][0].text = "Schedule";
  return t;
}

void BM_TableLayout1000x20(benchmark::State& state) {
  const doc::Drawing d = doc::new_drawing();
  const doc::Table t = big_table();
  for (auto _ : state) benchmark::DoNotOptimize(render::table_layout(d, t));
}
BENCHMARK(BM_TableLayout1000x20)->Unit(benchmark::kMillisecond);

// The whole road of a table drawn for the first time: layout, fills, borders and every
// cell text's glyphs (each round is another object, so no layout is kept for it).
void BM_TableLayoutAndDraw1000x20(benchmark::State& state) {
  const doc::Drawing d = doc::new_drawing();
  doc::Entity e{doc::Handle{1}, doc::Common{}, big_table()};
  const auto options = std::make_shared<const render::RenderOptions>();
  std::size_t primitives = 0;
  std::uint64_t id = 1000;
  for (auto _ : state) {
    render::RenderContext ctx = render::new_render_context(options, false);
    e.handle = doc::Handle{++id};
    render::draw_entity(ctx, render::top_level_draw_state(d, id), e);
    primitives = ctx.list.primitives.size();
    benchmark::DoNotOptimize(ctx.list);
  }
  state.counters["primitives"] = static_cast<double>(primitives);
}
BENCHMARK(BM_TableLayoutAndDraw1000x20)->Unit(benchmark::kMillisecond);

// The same table drawn again, unchanged (range 0) or after an edit of one cell's text
// (range 1): drawn from the kept layout.
void BM_TableDrawKept1000x20(benchmark::State& state) {
  const doc::Drawing d = doc::new_drawing();
  doc::Entity e{doc::Handle{1}, doc::Common{}, big_table()};
  const auto options = std::make_shared<const render::RenderOptions>();
  std::size_t i = 0;
  for (auto _ : state) {
    if (state.range(0) == 1) e.kind.get_if<doc::Table>()->cells[500][7].text = std::to_string(++i);
    render::RenderContext ctx = render::new_render_context(options, false);
    render::draw_entity(ctx, render::top_level_draw_state(d, 1), e);
    benchmark::DoNotOptimize(ctx.list);
  }
}
BENCHMARK(BM_TableDrawKept1000x20)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One cell's text changed through a kept layout: only that text is placed again.
void BM_TableEditOneCellCached(benchmark::State& state) {
  const doc::Drawing d = doc::new_drawing();
  doc::Table t = big_table();
  render::TableLayoutCache cache;
  cache.layout(d, t);
  std::size_t i = 0;
  for (auto _ : state) {
    t.cells[500][7].text = std::to_string(++i);
    benchmark::DoNotOptimize(cache.layout(d, t));
  }
  state.counters["relaid_texts"] = static_cast<double>(cache.last_relaid_texts());
}
BENCHMARK(BM_TableEditOneCellCached)->Unit(benchmark::kMillisecond);

void BM_TableRecalculate1000x20(benchmark::State& state) {
  doc::Table t = big_table();
  // Each row's last cell sums the row; the last row totals each column.
  for (std::size_t r = 1; r < 999; ++r) t.cells[r][19].formula = "=SUM(A" + std::to_string(r + 1) + ":S" + std::to_string(r + 1) + ")";
  for (std::size_t c = 0; c < 20; ++c) {
    const std::string col(1, static_cast<char>('A' + c));
    t.cells[999][c].formula = "=SUM(" + col + "2:" + col + "999)";
  }
  const doc::TableStyle style = doc::standard_table_style();
  for (auto _ : state) {
    doc::Table copy = t;
    benchmark::DoNotOptimize(doc::recalculate_table_formulas(copy, style));
  }
}
BENCHMARK(BM_TableRecalculate1000x20)->Unit(benchmark::kMillisecond);

}  // namespace
