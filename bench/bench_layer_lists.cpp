// Per-layer display lists: freezing one layer of 100 in a drawing of a million objects
// redraws from the kept lists of the other 99 layers.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "doc/drawing.h"
#include "render/layer_lists.h"

namespace {

using namespace quodra;

// Lines, circles and arcs in a grid, on layers L0 … L99 in turn.
const doc::Drawing& million_on_100_layers() {
  static const doc::Drawing d = [] {
    doc::Drawing d = doc::new_drawing();
    for (int i = 0; i < 100; ++i) d.layers.push_back(doc::new_layer(fmt::format("L{}", i)));
    for (int i = 0; i < 1'000'000; ++i) {
      doc::Common c;
      c.layer = fmt::format("L{}", i % 100);
      const double x = (i % 1000) * 10.0, y = (i / 1000) * 10.0;
      doc::EntityKind k = i % 3 == 0   ? doc::EntityKind(doc::Line{{x, y, 0}, {x + 8, y + 5, 0}})
                          : i % 3 == 1 ? doc::EntityKind(doc::Circle{{x, y, 0}, 3.0})
                                       : doc::EntityKind(doc::Arc{{x, y, 0}, 4.0, 0.0, 2.0});
      (void)doc::add_entity(d, doc::Space::model(), std::move(c), std::move(k));
    }
    return d;
  }();
  return d;
}

void BM_FreezeOneLayerOf100(benchmark::State& state) {
  doc::Drawing d = million_on_100_layers();
  render::RenderOptions o;
  o.pixel_size = 0.5;
  o.curve_tolerance = 0.125;
  render::LayerDisplayLists lists;
  lists.update(d, o);
  std::size_t redrawn = 0, primitives = 0;
  for (auto _ : state) {
    state.PauseTiming();
    doc::Layer& l = d.layers[38];
    l.frozen = false;
    lists.update(d, o);  // thawed again, outside the timing
    l.frozen = true;
    state.ResumeTiming();
    redrawn = lists.update(d, o);
    const render::DisplayList& shown = lists.shown();
    benchmark::DoNotOptimize(shown.primitives.data());
    primitives = shown.primitives.size();
  }
  state.counters["groups_redrawn"] = static_cast<double>(redrawn);
  state.counters["primitives"] = static_cast<double>(primitives);
}
BENCHMARK(BM_FreezeOneLayerOf100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
