// Renderer benchmarks: display-list builds of large drawings (also with plot styles
// shown), views at several zooms on the serial and parallel roads, and PNG output.
#include <benchmark/benchmark.h>

#include "doc/drawing.h"
#include "render/raster_output.h"
#include "render/render_view.h"
#include "render/test_drawing.h"

namespace {

using namespace quodra;

const doc::Drawing& mixed() {
  static const doc::Drawing d = render::mixed_drawing(200000);
  return d;
}

void BM_DisplayListMixed200k(benchmark::State& state) {
  const doc::Drawing& d = mixed();
  for (auto _ : state) {
    render::DisplayList l = render::render_view(d, std::nullopt, render::RenderOptions{}, false);
    benchmark::DoNotOptimize(l.primitives.data());
    state.counters["primitives"] = static_cast<double>(l.primitives.size());
  }
}
BENCHMARK(BM_DisplayListMixed200k)->Unit(benchmark::kMillisecond)->UseRealTime();

// Model space shown with a built-in colour-dependent table: the table is resolved once
// per list, and the styled list is drawn on one thread.
void BM_DisplayListMixed200kPlotStylesShown(benchmark::State& state) {
  static const doc::Drawing d = [] {
    doc::Drawing styled = mixed();
    styled.model_page_setup.emplace();
    styled.model_page_setup->plot_style_table = "monochrome.ctb";
    styled.model_page_setup->show_plot_styles = true;
    return styled;
  }();
  for (auto _ : state) {
    render::DisplayList l = render::render_view(d, std::nullopt, render::RenderOptions{}, false);
    benchmark::DoNotOptimize(l.primitives.data());
    state.counters["primitives"] = static_cast<double>(l.primitives.size());
  }
}
BENCHMARK(BM_DisplayListMixed200kPlotStylesShown)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DisplayListDenseHatches1000(benchmark::State& state) {
  static const doc::Drawing d = render::dense_hatch_drawing(1000);
  render::RenderOptions o;
  o.pixel_size = state.range(0) ? 0.5 : 0.0;  // a far canvas zoom (dense: one fill each) or export
  for (auto _ : state) {
    render::DisplayList l = render::render_view(d, std::nullopt, o, false);
    benchmark::DoNotOptimize(l.primitives.data());
    state.counters["primitives"] = static_cast<double>(l.primitives.size());
  }
}
BENCHMARK(BM_DisplayListDenseHatches1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Solid hatches with round boundaries and holes, at a close zoom: their fills, not
// their patterns, are the work.
void BM_DisplayListRoundSolidHatches1000(benchmark::State& state) {
  static const doc::Drawing d = render::round_hatch_drawing(1000);
  const render::RenderOptions o;
  for (auto _ : state) {
    render::DisplayList l = render::render_view(d, std::nullopt, o, false);
    benchmark::DoNotOptimize(l.primitives.data());
    state.counters["fill_points"] = static_cast<double>(l.fill_vertices.size());
  }
}
BENCHMARK(BM_DisplayListRoundSolidHatches1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ten thousand single-line texts in an outline font, their glyphs filled from the
// shared glyph cache.
void BM_DisplayListOutlineTexts10k(benchmark::State& state) {
  static const doc::Drawing d = [] {
    doc::Drawing out = doc::new_drawing();
    doc::TextStyle style;
    style.name = "Outline";
    style.font = "DejaVu Sans";
    out.text_styles.push_back(style);
    for (int i = 0; i < 10000; ++i) {
      doc::Text t;
      t.style = "Outline";
      t.height = 2.5;
      t.insert = {static_cast<double>(i % 100) * 40, static_cast<double>(i / 100) * 4, 0};
      t.value = "Room " + std::to_string(i) + " AREA=12.5m";
      (void)doc::add_entity(out, doc::Space::model(), doc::default_common(), t);
    }
    return out;
  }();
  render::RenderOptions o;
  o.pixel_size = 0.05;
  for (auto _ : state) {
    render::DisplayList l = render::render_view(d, std::nullopt, o, false);
    benchmark::DoNotOptimize(l.primitives.data());
    state.counters["fill_points"] = static_cast<double>(l.fill_vertices.size());
  }
}
BENCHMARK(BM_DisplayListOutlineTexts10k)->Unit(benchmark::kMillisecond)->UseRealTime();

// Zoom z: the curve tolerance and pixel size shrink by z, as the canvas sets them.
void BM_RenderViewZoom(benchmark::State& state) {
  const doc::Drawing& d = mixed();
  const double zoom = static_cast<double>(state.range(0));
  const bool parallel = state.range(1) != 0;
  render::RenderOptions o;
  o.pixel_size = 0.5 / zoom;
  o.curve_tolerance = 0.125 / zoom;
  for (auto _ : state) {
    render::DisplayList l = parallel ? render::render_view(d, std::nullopt, o, false)
                                     : render::render_view_serial(d, std::nullopt, o, false);
    benchmark::DoNotOptimize(l.primitives.data());
    state.counters["points"] = static_cast<double>(l.vertices.size() + l.fill_vertices.size());
  }
}
BENCHMARK(BM_RenderViewZoom)
    ->ArgsProduct({{1, 16, 256}, {0, 1}})
    ->ArgNames({"zoom", "parallel"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Png4000x3000(benchmark::State& state) {
  static const doc::Drawing d = render::mixed_drawing(20000);
  static const render::DisplayList l = render::render_view(d, std::nullopt, render::RenderOptions{}, false);
  render::ImageView v = render::fit_view_to_image(l.extents, 4000, 3000, 0.02);
  render::RasterStyle s;
  for (auto _ : state) {
    auto png = render::render_png(l, v, s);
    benchmark::DoNotOptimize(png);
    state.counters["bytes"] = png ? static_cast<double>(png->size()) : 0;
  }
}
BENCHMARK(BM_Png4000x3000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
