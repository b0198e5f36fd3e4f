// GPU canvas benchmarks on drawings like the shared performance files (100,000 mixed
// entities, 1,000,000 lines): building the vertex batches, uploading them, and a pan
// frame drawn from the uploaded batches (finished on the GPU). The GL ones need a
// display: run under xvfb-run, where Mesa's llvmpipe draws.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "io/dxf_write/sample_drawings.h"
#include "render/render_view.h"
#include "ui/gpu/gpu_canvas.h"

namespace {

using namespace quodra;
using ui::gpu::GpuCanvas;

constexpr int kWidth = 1600, kHeight = 1000;

const render::DisplayList& mixed100k() {
  static const render::DisplayList l = [] {
    const doc::Drawing d = io::sample_mixed_drawing(100'000);
    return render::render_view(d, std::nullopt, render::RenderOptions{}, false);
  }();
  return l;
}

const render::DisplayList& lines1m() {
  static const render::DisplayList l = [] {
    const doc::Drawing d = io::sample_lines_drawing(1'000'000);
    return render::render_view(d, std::nullopt, render::RenderOptions{}, false);
  }();
  return l;
}

const render::DisplayList& list_for(std::int64_t which) { return which ? lines1m() : mixed100k(); }

ui::gpu::ViewTransform fit(const render::DisplayList& l) {
  const auto& e = l.extents;
  const double scale = std::min(kWidth / (e.max.x - e.min.x), kHeight / (e.max.y - e.min.y)) * 0.95;
  return {(e.min.x + e.max.x) / 2, (e.min.y + e.max.y) / 2, scale, 0};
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
  const ui::gpu::ViewTransform view = fit(l);
  std::size_t bytes = 0;
  for (auto _ : state) {
    ui::gpu::PreparedDrawing p = ui::gpu::prepare_drawing(l, 1, view, kRect, {});
    bytes = p.batches.lines.size() + p.batches.fills.size() + p.batches.quads.size();
    benchmark::DoNotOptimize(p.batches.lines.data());
  }
  state.counters["MB"] = double(bytes) / 1e6;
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
  const ui::gpu::ViewTransform view = fit(l);
  std::uint64_t key = 1000 * (state.range(0) + 1);
  for (auto _ : state) {
    t.canvas->draw(t.canvas->drawing_call(l, ++key, view, kRect, {}), kFramebuffer);
    glFinish();
  }
  state.counters["uploadedMB"] = double(t.canvas->status().uploaded_bytes) / 1e6 / double(state.iterations());
}
BENCHMARK(BM_GpuUploadAndPaint)->Arg(0)->Arg(1)->ArgName("lines1m")->Unit(benchmark::kMillisecond)->UseRealTime();

// The frame of a pan or a zoom: the batches are uploaded, only the view moves.
void BM_GpuPanFrameFromCache(benchmark::State& state) {
  GlTarget& t = gl_target();
  if (!t.canvas) {
    state.SkipWithError("no GL 3.3 context: run under xvfb-run");
    return;
  }
  const render::DisplayList& l = list_for(state.range(0));
  ui::gpu::ViewTransform view = fit(l);
  const std::uint64_t key = 7 + state.range(0);
  t.canvas->draw(t.canvas->drawing_call(l, key, view, kRect, {}), kFramebuffer);
  glFinish();
  const std::uint64_t uploads = t.canvas->status().uploads;
  int frame = 0;
  for (auto _ : state) {
    view.center_x += (frame % 2 ? -1 : 1) * 5.0;
    view.scale *= frame++ % 3 == 0 ? 1.1 : 1 / 1.1;
    glClear(GL_COLOR_BUFFER_BIT);
    t.canvas->draw(t.canvas->drawing_call(l, key, view, kRect, {}), kFramebuffer);
    glFinish();
  }
  if (t.canvas->status().uploads != uploads) state.SkipWithError("a pan frame uploaded vertices");
}
BENCHMARK(BM_GpuPanFrameFromCache)->Arg(0)->Arg(1)->ArgName("lines1m")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
