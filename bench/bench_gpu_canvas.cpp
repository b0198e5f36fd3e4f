// GPU canvas benchmarks on drawings like the shared performance files (100,000 mixed
// entities, 1,000,000 lines): building the vertex batches, uploading them, and a pan
// frame drawn from the uploaded batches (finished on the GPU). The GL ones need a
// display: run under xvfb-run, where Mesa's llvmpipe draws.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <utility>

#include "io/dxf_write/sample_drawings.h"
#include "render/render_view.h"
#include "ui/gpu/gpu_canvas.h"

namespace {

using namespace quodra;
using ui::gpu::GpuCanvas;

constexpr int kWidth = 1600, kHeight = 1000;

// The drawings span 10,000 units. At zoom z the view shows 1/z of that height, and the
// list holds what the canvas covers then: the view grown by half a view on every side,
// curves to half a pixel.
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
  return render::render_view(d, std::nullopt, o, false);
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
  GLFWwindow* window = nullptr;
  std::unique_ptr<GpuCanvas> canvas;
  GlTarget() {
    if (!glfwInit()) return;
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    window = glfwCreateWindow(64, 64, "gpu canvas bench", nullptr, nullptr);
    if (!window) return;
    glfwMakeContextCurrent(window);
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
    ->ArgsProduct({{0, 1}, {1, 8}, {0, 1}})
    ->ArgNames({"lines1m", "zoom", "picture"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
