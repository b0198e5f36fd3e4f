// GPU canvas benchmarks on drawings like the shared performance files (100,000 mixed
// entities, 1,000,000 lines): building the vertex batches, uploading them, a pan frame
// drawn from the uploaded batches (finished on the GPU), and what the drafting grid adds
// to a whole frame. The GL ones need a display: run under xvfb-run, where Mesa's
// llvmpipe draws.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <backends/imgui_impl_opengl3.h>
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <thread>
#include <utility>

#include "engine/session/operations.h"
#include "engine/views/view_requests.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_write/sample_drawings.h"
#include "render/render_view.h"
#include "ui/canvas/canvas_grid.h"
#include "ui/canvas/display_rebuild.h"
#include "ui/gpu/gpu_canvas.h"
#include "ui/shell/hidden_gl_window.h"

namespace {

using namespace quodra;
using ui::gpu::GpuCanvas;

constexpr int kWidth = 1600, kHeight = 1000;

// The drawings span 10,000 units. At zoom z the view shows 1/z of that height, and the
// list holds what the canvas covers then: the view grown by half a view on every side,
// curves to half a pixel, drawn as the canvas draws it (only what meets that window).
ui::gpu::ViewTransform view_at(std::int64_t zoom) {
  return {5000, 5000, double(kHeight) / 10000.0 * 0.95 * double(zoom), 0};
}

render::DisplayList canvas_list(const doc::Drawing& d, std::int64_t zoom) {
  const ui::gpu::ViewTransform v = view_at(zoom);
  render::RenderOptions o;
  o.pixel_size = 1 / v.scale;
  o.curve_tolerance = 0.5 / v.scale;
  const double hw = kWidth / v.scale, hh = kHeight / v.scale;
  if (zoom > 1) o.window = render::Rect{v.center_x - hw, v.center_y - hh, v.center_x + hw, v.center_y + hh};
  return ui::render_canvas_view(d, std::nullopt, o);
}

const doc::Drawing& drawing(std::int64_t lines) {
  static const doc::Drawing mixed = io::sample_mixed_drawing(100'000);
  static const doc::Drawing many = io::sample_lines_drawing(1'000'000);
  return lines ? many : mixed;
}

// Keyed by the drawing and the zoom: each list is rendered once.
const render::DisplayList& list_for(std::int64_t lines, std::int64_t zoom = 1) {
  static std::map<std::pair<std::int64_t, std::int64_t>, render::DisplayList> lists;
  auto [it, fresh] = lists.try_emplace({lines, zoom});
  if (fresh) it->second = canvas_list(drawing(lines), zoom);
  return it->second;
}

// A hidden window drawing into a framebuffer object of the canvas's size.
struct GlTarget {
  ui::HiddenGlWindow window{64, 64, "gpu canvas bench"};
  std::unique_ptr<GpuCanvas> canvas;
  GlTarget() {
    if (!window.ok()) return;
    GLuint fbo = 0, colour = 0, stencil = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glGenRenderbuffers(1, &stencil);
    glBindRenderbuffer(GL_RENDERBUFFER, stencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
    if (auto c = GpuCanvas::create()) canvas = std::move(*c);
  }
};

GlTarget& gl_target() {
  static GlTarget t;
  return t;
}

constexpr ui::gpu::PixelRect kRect{0, 0, float(kWidth), float(kHeight)};
constexpr ui::gpu::FramebufferInfo kFramebuffer{kWidth, kHeight, 0, 0, 1};

void BM_GpuBatchBuild(benchmark::State& state) {
  const render::DisplayList& l = list_for(state.range(0));
  const ui::gpu::ViewTransform view = view_at(1);
  std::size_t bytes = 0;
  for (auto _ : state) {
    ui::gpu::PreparedDrawing p = ui::gpu::prepare_drawing(l, 1, view, kRect, {});
    bytes = p.batches.lines.size() + p.batches.fills.size() + p.batches.quads.size();
    benchmark::DoNotOptimize(p.batches.lines.data());
  }
  state.counters["MB"] = double(bytes) / 1e6;
  state.counters["primitives"] = double(l.primitives.size());
  const ui::gpu::PreparedDrawing p = ui::gpu::prepare_drawing(l, 1, view, kRect, {});
  state.counters["lineVertices"] = double(p.batches.line_vertices());
  state.counters["fillVertices"] = double(p.batches.fill_vertices());
  state.counters["segments"] = double(p.batches.segments.size());
}
BENCHMARK(BM_GpuBatchBuild)->Arg(0)->Arg(1)->ArgName("lines1m")->Unit(benchmark::kMillisecond)->UseRealTime();

// A changed key every round: build, upload and draw once, as after a regeneration.
void BM_GpuUploadAndPaint(benchmark::State& state) {
  GlTarget& t = gl_target();
  if (!t.canvas) {
    state.SkipWithError("no GL 3.3 context: run under xvfb-run");
    return;
  }
  const render::DisplayList& l = list_for(state.range(0));
  const ui::gpu::ViewTransform view = view_at(1);
  std::uint64_t key = 1000 * (state.range(0) + 1);  // keys of its own
  const std::uint64_t bytes_before = t.canvas->status().uploaded_bytes;
  for (auto _ : state) {
    t.canvas->draw(t.canvas->drawing_call(l, ++key, view, kRect, {}), kFramebuffer);
    glFinish();
  }
  state.counters["uploadedMB"] = double(t.canvas->status().uploaded_bytes - bytes_before) / 1e6 / double(state.iterations());
}
BENCHMARK(BM_GpuUploadAndPaint)->Arg(0)->Arg(1)->ArgName("lines1m")->Unit(benchmark::kMillisecond)->UseRealTime();

// The frame of a pan or a zoom: the batches are uploaded, only the view moves (by a few
// pixels and by a tenth of the scale). With the picture on, the frames show the
// drawing's picture moved and scaled, as while the view has not rested.
void BM_GpuPanFrameFromCache(benchmark::State& state) {
  GlTarget& t = gl_target();
  if (!t.canvas) {
    state.SkipWithError("no GL 3.3 context: run under xvfb-run");
    return;
  }
  const render::DisplayList& l = list_for(state.range(0), state.range(1));
  ui::gpu::ViewTransform view = view_at(state.range(1));
  const std::uint64_t key = 7 + state.range(0) * 100 + state.range(1) + state.range(2) * 10000;
  t.canvas->set_picture({.enabled = state.range(2) != 0, .settle_ms = 1e9});
  t.canvas->draw(t.canvas->drawing_call(l, key, view, kRect, {}), kFramebuffer);
  glFinish();
  const std::uint64_t uploads = t.canvas->status().uploads, pictures = t.canvas->status().picture_draws;
  int frame = 0;
  for (auto _ : state) {
    view.center_x += (frame % 2 ? -1 : 1) * 5.0 / view.scale;
    view.scale *= frame++ % 3 == 0 ? 1.1 : 1 / 1.1;
    glClear(GL_COLOR_BUFFER_BIT);
    t.canvas->draw(t.canvas->drawing_call(l, key, view, kRect, {}), kFramebuffer);
    glFinish();
  }
  if (t.canvas->status().uploads != uploads) state.SkipWithError("a pan frame uploaded vertices");
  if (t.canvas->status().picture_draws != pictures) state.SkipWithError("a pan frame drew the picture afresh");
  t.canvas->set_picture({});
}
BENCHMARK(BM_GpuPanFrameFromCache)
    ->ArgsProduct({{0, 1}, {1, 8, 256}, {0, 1}})
    ->ArgNames({"lines1m", "zoom", "picture"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What the drafting grid adds to a resting frame of the 100,000-entity drawing at its
// fitted view, drawn as the desktop draws a frame: the toolkit's draw data, holding the
// drawing's GPU callback (its picture, as at rest) and (or not) the grid's lines, rendered by the toolkit's OpenGL
// backend and finished. Frames with and without the grid alternate; `addedMs` is their
// mean difference. Arg spacing 0 is the default grid (lines 30 points apart here), 1
// the densest one drawn (8 points).
void BM_GridAddedToRestingFrame(benchmark::State& state) {
  GlTarget& t = gl_target();
  if (!t.canvas) {
    state.SkipWithError("no GL 3.3 context: run under xvfb-run");
    return;
  }
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(kWidth, kHeight);
  ImGui_ImplOpenGL3_Init("#version 330 core");
  const render::DisplayList& l = list_for(0);
  const ui::gpu::ViewTransform view = view_at(1);
  const ui::CanvasTransform canvas{0, 0, float(kWidth), float(kHeight), view.center_x, view.center_y, view.scale, 0};
  ui::CanvasGridSettings grid;
  if (state.range(0) == 1) grid.gridunit = {8 / view.scale, 8 / view.scale};
  // At rest the canvas shows the drawing's picture, drawn once for the view.
  t.canvas->set_picture(ui::gpu::kCanvasPicture);
  const ui::Palette palette = ui::theme_palette();
  const auto frame = [&](bool with_grid) {
    const auto t0 = std::chrono::steady_clock::now();
    ImGui_ImplOpenGL3_NewFrame();
    io.DeltaTime = 1.0f / 60;
    ImGui::NewFrame();
    ImDrawList& draw = *ImGui::GetBackgroundDrawList();
    if (with_grid) ui::draw_canvas_grid(draw, grid, canvas, palette);
    t.canvas->paint(draw, l, 4242, view, kRect, {});
    ImGui::Render();
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  };
  (void)frame(true);
  double with = 0, without = 0;
  for (auto _ : state) {
    without += frame(false);
    with += frame(true);
  }
  const double n = double(state.iterations());
  state.counters["addedMs"] = (with - without) / n;
  state.counters["frameMs"] = without / n;
  state.counters["lines"] = double(ui::canvas_grid_lines(grid, canvas).size());
  t.canvas->set_picture({});
  ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext(context);
  ImGui::SetCurrentContext(previous);
}
BENCHMARK(BM_GridAddedToRestingFrame)->Arg(0)->Arg(1)->ArgName("spacing")->Unit(benchmark::kMillisecond)->UseRealTime();

// The time from a change of view until the canvas shows the sharp picture of the new
// view: its list rebuilt on the rebuild thread when the view needs one, the batches
// put in place and the picture drawn afresh, with frames run as the desktop's event
// loop runs them (when the rebuild thread or the rest-of-the-view timer asks for one).
// QUODRA_BENCH_DRAWING names a DXF file (mixed100k.dxf); without it the generated
// 100,000 mixed entities stand in. Arg canvas 0 is the canvas as it was (every list of
// the whole drawing, its picture kept always with a fixed 200 ms rest), 1 as it is.
struct SharpRig {
  engine::Session session = engine::new_session();
  ui::CanvasDisplayState display;
  std::atomic<bool> asked{false};

  SharpRig() {
    std::shared_ptr<const doc::Drawing> d;
    if (const char* path = std::getenv("QUODRA_BENCH_DRAWING"))
      if (auto read = io::read_dxf_file(path)) d = std::make_shared<const doc::Drawing>(std::move(*read));
    if (!d) d = std::make_shared<const doc::Drawing>(io::sample_mixed_drawing(100'000));
    session.canvas_width = kWidth;
    session.canvas_height = kHeight;
    engine::add_document(session, d, "bench", std::nullopt);
    (void)engine::zoom_extents_view(session);
  }
  // The whole drawing's view zoomed by a factor about its centre.
  ui::CanvasTransform zoomed(double zoom) const {
    const engine::SpaceView v = engine::current_view(*session.current_document());
    return {0, 0, double(kWidth), double(kHeight), v.center.x, v.center.y, double(kHeight) / v.height * zoom, 0};
  }
  // One frame; true when it showed the view's own list in a picture drawn for it.
  bool frame(GpuCanvas& canvas, const ui::CanvasTransform& t) {
    const ui::gpu::ViewTransform view{t.center_x, t.center_y, t.scale, t.twist};
    display.prepare = [view](const render::DisplayList& list, std::uint64_t serial) {
      return ui::gpu::prepare_drawing(list, serial, view, kRect, {});
    };
    const render::Rect r = ui::visible_world_rect(t);
    const ui::ViewRegion region{r.min_x, r.min_y, r.max_x, r.max_y, 1 / t.scale};
    ui::rebuild_canvas_display_list(display, session, t, std::span(&region, 1), [this] { asked = true; });
    if (display.batches) {
      canvas.install_drawing(std::move(*display.batches));
      display.batches.reset();
    }
    canvas.draw(canvas.drawing_call(*display.list, display.serial, view, kRect, {}), kFramebuffer);
    glFinish();
    const bool current = display.last_way == ui::RebuildWay::UpToDate || display.last_way == ui::RebuildWay::Synchronous;
    return current && !canvas.picture_owed(view, kRect);
  }
  // Frames until the sharp one, each when the event loop would run it.
  double ms_to_sharp(GpuCanvas& canvas, const ui::CanvasTransform& t) {
    const auto start = std::chrono::steady_clock::now();
    while (!frame(canvas, t)) {
      const double rest = canvas.picture_owed({t.center_x, t.center_y, t.scale, t.twist}, kRect)
                              ? canvas.settle_ms() + 10
                              : 1e9;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(std::int64_t(rest * 1000));
      while (!asked.exchange(false) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
};

SharpRig& sharp_rig() {
  static SharpRig* rig = new SharpRig;
  return *rig;
}

// A fresh list for each way; serials go on, so no batches of the other way are reused.
void sharp_canvas(GpuCanvas& canvas, SharpRig& rig, bool now) {
  canvas.set_picture(now ? ui::gpu::kCanvasPicture : ui::gpu::PictureOptions{.enabled = true});
  if (rig.display.job) rig.display.job->cancel->store(true);
  const std::uint64_t serial = rig.display.last_serial;
  rig.display = ui::CanvasDisplayState{};
  rig.display.last_serial = serial;
  if (now)
    rig.display.render = {};  // the canvas's own, culled to the view
  else
    rig.display.render = [](const doc::Drawing& d, std::optional<std::string_view> layout,
                            const render::RenderOptions& o) { return render::render_view(d, layout, o, false); };
}

// One wheel notch in (ZOOMFACTOR 60: 18 %) from a view at zoom z, back and forth.
void BM_SharpPictureAfterWheelNotch(benchmark::State& state) {
  GlTarget& t = gl_target();
  if (!t.canvas) {
    state.SkipWithError("no GL 3.3 context: run under xvfb-run");
    return;
  }
  SharpRig& rig = sharp_rig();
  sharp_canvas(*t.canvas, rig, state.range(1) != 0);
  const double z = double(state.range(0));
  rig.ms_to_sharp(*t.canvas, rig.zoomed(z));
  bool in = false;
  for (auto _ : state) {
    in = !in;
    state.SetIterationTime(rig.ms_to_sharp(*t.canvas, rig.zoomed(in ? z * 1.18 : z)) / 1000);
  }
  state.counters["primitives"] = double(rig.display.list->primitives.size());
  state.counters["drawMs"] = t.canvas->status().last_draw_ms;
}
BENCHMARK(BM_SharpPictureAfterWheelNotch)
    ->ArgsProduct({{1, 16, 256}, {0, 1}})
    ->ArgNames({"zoom", "canvas"})
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// ZOOM E from a close view (zoom 16) and back to it.
void BM_SharpPictureAfterZoomExtents(benchmark::State& state) {
  GlTarget& t = gl_target();
  if (!t.canvas) {
    state.SkipWithError("no GL 3.3 context: run under xvfb-run");
    return;
  }
  SharpRig& rig = sharp_rig();
  sharp_canvas(*t.canvas, rig, state.range(0) != 0);
  for (auto _ : state) {
    state.PauseTiming();
    rig.ms_to_sharp(*t.canvas, rig.zoomed(16));
    state.ResumeTiming();
    state.SetIterationTime(rig.ms_to_sharp(*t.canvas, rig.zoomed(1)) / 1000);
  }
  state.counters["primitives"] = double(rig.display.list->primitives.size());
  state.counters["drawMs"] = t.canvas->status().last_draw_ms;
}
BENCHMARK(BM_SharpPictureAfterZoomExtents)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("canvas")
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
