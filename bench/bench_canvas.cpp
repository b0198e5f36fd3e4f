// Canvas display-list rebuilds of a large drawing: the background rebuild after a zoom
// (started, rendered on its thread and installed), and what starting it costs the UI
// thread. QUODRA_BENCH_DRAWING names a DXF file to use (mixed100k.dxf, lines1m.dxf);
// without it a generated drawing of 100,000 mixed entities stands in.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <memory>
#include <thread>

#include "engine/session/operations.h"
#include "engine/views/view_requests.h"
#include "io/dxf_read/dxf_reader.h"
#include "render/render_view.h"
#include "render/test_drawing.h"
#include "ui/canvas/display_rebuild.h"

namespace {

using namespace quodra;

engine::Session& bench_session() {
  static engine::Session* s = [] {
    auto* session = new engine::Session(engine::new_session());
    std::shared_ptr<const doc::Drawing> d;
    if (const char* path = std::getenv("QUODRA_BENCH_DRAWING")) {
      if (auto read = io::read_dxf_file(path)) d = std::make_shared<const doc::Drawing>(std::move(*read));
    }
    if (!d) d = std::make_shared<const doc::Drawing>(render::mixed_drawing(100000));
    session->canvas_width = 1600;
    session->canvas_height = 1000;
    engine::add_document(*session, d, "bench", std::nullopt);
    (void)engine::zoom_extents_view(*session);
    return session;
  }();
  return *s;
}

// The canvas as it shows the current view zoomed by a factor about its centre.
ui::CanvasTransform zoomed(const engine::Session& s, double zoom) {
  const engine::SpaceView v = engine::current_view(*s.current_document());
  return {0, 0, 1600, 1000, v.center.x, v.center.y, 1000.0 / v.height * zoom, 0};
}

void frame(ui::CanvasDisplayState& state, const engine::Session& s, const ui::CanvasTransform& t) {
  // The rebuild thread also makes the GPU batches, as it does while the renderer paints.
  state.prepare = [view = ui::gpu::ViewTransform{t.center_x, t.center_y, t.scale, t.twist},
                   rect = ui::gpu::PixelRect{t.min_x, t.min_y, t.max_x, t.max_y}](const render::DisplayList& list,
                                                                                  std::uint64_t serial) {
    return ui::gpu::prepare_drawing(list, serial, view, rect, ui::gpu::PaintOptions{});
  };
  const render::Rect r = ui::visible_world_rect(t);
  const ui::ViewRegion region{r.min_x, r.min_y, r.max_x, r.max_y, 1 / t.scale};
  ui::rebuild_canvas_display_list(state, s, t, std::span(&region, 1), {});
}

// Zooming in and out by four: each step crosses zoom levels, so each is a background
// rebuild of the same content. Timed from the zoom until the new list and its GPU
// batches are installed.
void BM_CanvasRebuildAfterZoom(benchmark::State& state) {
  engine::Session& s = bench_session();
  ui::CanvasDisplayState display;
  frame(display, s, zoomed(s, 1));
  bool in = false;
  for (auto _ : state) {
    in = !in;
    const ui::CanvasTransform t = zoomed(s, in ? 4 : 1);
    const std::uint64_t before = display.generation;
    frame(display, s, t);
    while (display.generation == before) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      frame(display, s, t);
    }
    state.counters["primitives"] = double(display.list->primitives.size());
  }
}
BENCHMARK(BM_CanvasRebuildAfterZoom)->Unit(benchmark::kMillisecond)->UseRealTime();

// The UI thread's share: the frame that starts the background rebuild after a zoom.
void BM_CanvasRebuildStartOnUiThread(benchmark::State& state) {
  engine::Session& s = bench_session();
  ui::CanvasDisplayState display;
  frame(display, s, zoomed(s, 1));
  bool in = false;
  for (auto _ : state) {
    in = !in;
    frame(display, s, zoomed(s, in ? 4 : 1));
    state.PauseTiming();
    display.job->cancel->store(true);  // cancelled, not awaited
    display.job.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CanvasRebuildStartOnUiThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

// An edit's rebuild, on the UI thread within its frame.
void BM_CanvasRebuildAfterEdit(benchmark::State& state) {
  engine::Session& s = bench_session();
  ui::CanvasDisplayState display;
  for (auto _ : state) {
    ++s.current_document()->change_counter;
    frame(display, s, zoomed(s, 1));
  }
}
BENCHMARK(BM_CanvasRebuildAfterEdit)->Unit(benchmark::kMillisecond)->UseRealTime();

// The list the canvas builds for a view zoomed in by a factor from the whole drawing
// (the frame after an edit builds it). Arg culled 1 is the canvas as it is, drawing
// only what its spatial index finds in the window the list covers; 0 draws every
// entity of the drawing, as the canvas did before.
void BM_CanvasListAtZoom(benchmark::State& state) {
  engine::Session& s = bench_session();
  ui::CanvasDisplayState display;
  if (state.range(1) == 0)
    display.render = [](const doc::Drawing& d, std::optional<std::string_view> layout, const render::RenderOptions& o) {
      return render::render_view(d, layout, o, false);
    };
  const ui::CanvasTransform t = zoomed(s, double(state.range(0)));
  frame(display, s, t);  // the spatial index is made once, as the first pick also makes it
  for (auto _ : state) {
    ++s.current_document()->change_counter;
    frame(display, s, t);
  }
  state.counters["primitives"] = double(display.list->primitives.size());
}
BENCHMARK(BM_CanvasListAtZoom)
    ->ArgsProduct({{1, 16, 256}, {0, 1}})
    ->ArgNames({"zoom", "culled"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Freezing one layer of 100: the bench drawing's objects spread over layers L0 … L99 in
// turn, the edit's frame timed. Arg 1 is the canvas as it is: after the first change of
// layers (made before the timing) only the frozen layer's list is drawn again; arg 0
// renders the whole drawing for every change, as the canvas did before.
void BM_CanvasFreezeOneLayerOf100(benchmark::State& state) {
  static engine::Session* layered = [] {
    auto* session = new engine::Session(engine::new_session());
    doc::Drawing d = *bench_session().current_document()->drawing;
    for (int i = 0; i < 100; ++i) d.layers.push_back(doc::new_layer("L" + std::to_string(i)));
    std::vector<doc::Handle> handles;
    d.model.for_each([&](const doc::Entity& e) { handles.push_back(e.handle); });
    for (std::size_t i = 0; i < handles.size(); ++i)
      doc::store_edit_entity(d.model, handles[i], [&](doc::Entity& e) { e.common.layer = "L" + std::to_string(i % 100); });
    session->canvas_width = 1600;
    session->canvas_height = 1000;
    engine::add_document(*session, std::make_shared<const doc::Drawing>(std::move(d)), "layers", std::nullopt);
    (void)engine::zoom_extents_view(*session);
    return session;
  }();
  engine::Session& s = *layered;
  engine::DocumentSlot& slot = *s.current_document();
  ui::CanvasDisplayState display;
  if (state.range(0) == 0)
    display.render = [](const doc::Drawing& d, std::optional<std::string_view> layout, const render::RenderOptions& o) {
      return render::render_view(d, layout, o, false);
    };
  auto set_frozen = [&](bool frozen) {
    doc::Drawing& d = doc::drawing_make_mut(slot.drawing);
    for (doc::Layer& l : d.layers)
      if (l.name == "L38") l.frozen = frozen;
    ++slot.change_counter;
  };
  frame(display, s, zoomed(s, 1));
  for (auto _ : state) {
    state.PauseTiming();
    set_frozen(false);
    frame(display, s, zoomed(s, 1));
    set_frozen(true);
    state.ResumeTiming();
    frame(display, s, zoomed(s, 1));
  }
  state.counters["primitives"] = double(display.list->primitives.size());
  if (auto drawn = ui::layer_groups_drawn(display)) state.counters["groups_drawn"] = double(*drawn);
}
BENCHMARK(BM_CanvasFreezeOneLayerOf100)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
