// The canvas as the user sees it select and erase most of a large drawing: whole frames
// of the canvas widget (input, selection, highlight, grips, display list) drawn through
// the interface toolkit's OpenGL backend and finished on the GPU. One figure is the time
// from the frame of the second click of a crossing window until the frame that shows the
// selection has been drawn; the other from the Delete key until the canvas shows the
// drawing without those objects. A third is what the grid and the axis icon add to a
// frame of the resting canvas. QUODRA_BENCH_DRAWING names a DXF file to use
// (mixed100k.dxf); without it a generated drawing of 100,000 mixed entities stands in.
// Needs a display: run under xvfb-run, where Mesa's llvmpipe draws.
#include <GL/gl.h>
#include <backends/imgui_impl_opengl3.h>
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/session/operations.h"
#include "io/dxf_read/dxf_reader.h"
#include "render/test_drawing.h"
#include "ui/canvas/canvas.h"
#include "ui/cmdline/command_line.h"
#include "ui/frame/frame_logic.h"
#include "ui/frame/frame_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/hidden_gl_window.h"
#include "ui/shell/keys.h"
#include "ui/shell/run_commands.h"

namespace {

using namespace quodra;

constexpr int kWidth = 1600, kHeight = 1000;

// A hidden window with its own GL context and toolkit context, and the application on
// the bench drawing. Each benchmark makes the window's context current while it runs
// and gives the previous one back afterwards.
struct SelectionDesk {
  std::unique_ptr<ui::HiddenGlWindow> window;
  ImGuiContext* imgui = nullptr;
  std::unique_ptr<ui::AppState> app;

  SelectionDesk() {
    ui::HiddenGlWindow::Current before;
    window = std::make_unique<ui::HiddenGlWindow>(kWidth, kHeight, "canvas selection bench");
    if (!window->ok()) {
      window.reset();
      return;
    }
    ImGuiContext* previous = ImGui::GetCurrentContext();
    imgui = ImGui::CreateContext();
    ImGui::SetCurrentContext(imgui);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(kWidth, kHeight);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    app = ui::new_app_state(engine::new_session());
    std::shared_ptr<const doc::Drawing> d;
    if (const char* path = std::getenv("QUODRA_BENCH_DRAWING"))
      if (auto read = io::read_dxf_file(path)) d = std::make_shared<const doc::Drawing>(std::move(*read));
    if (!d) d = std::make_shared<const doc::Drawing>(render::mixed_drawing(100000));
    engine::add_document(app->session, d, "bench", std::nullopt);
    move(kWidth / 2.0f, kHeight / 2.0f);
    for (int i = 0; i < 3; ++i) frame();  // laid out, fitted, the drawing's list built
    ImGui::SetCurrentContext(previous);
  }

  engine::DocumentSlot& doc() { return *app->session.current_document(); }

  void frame() {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ui::app_logic_frame(*app);
    ui::app_ui_frame(*app);
    ImGui::Render();
    glViewport(0, 0, kWidth, kHeight);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    glFinish();
  }
  void move(float x, float y) { ImGui::GetIO().MousePos = {x, y}; }
  void button(bool down) {
    ImGui::GetIO().MouseDown[0] = down;
    frame();
  }
  void rest() {
    ImGui::GetIO().DeltaTime = 1.0f;  // past the double-click time before the next click
    frame();
  }
  // The first corner of a crossing window at the lower right, the pointer taken to
  // near the upper left: the window then holds almost the whole drawing.
  void open_crossing() {
    const ui::CanvasTransform& t = *ui::canvas_state(*app).transform;
    const float w = t.max_x - t.min_x, h = t.max_y - t.min_y;
    move(t.min_x + w * 0.95f, t.min_y + h * 0.95f);
    frame();
    button(true);
    button(false);
    rest();
    move(t.min_x + w * 0.05f, t.min_y + h * 0.05f);
    frame();
  }
  // The second click; frames until one has drawn the selection.
  void close_crossing() {
    button(true);
    while (doc().selection.empty() && app->session.window_corner) button(false);
  }
};

SelectionDesk* desk() {
  static SelectionDesk* d = new SelectionDesk;
  return d->app ? d : nullptr;
}

// Runs the body with the bench window's contexts current.
template <class F>
void with_desk(benchmark::State& state, F&& body) {
  SelectionDesk* d = desk();
  if (!d) {
    state.SkipWithError("no GL 3.3 context: run under xvfb-run");
    return;
  }
  ui::HiddenGlWindow::Current before;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  d->window->make_current();
  ImGui::SetCurrentContext(d->imgui);
  body(*d);
  ImGui::SetCurrentContext(previous);
}

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Timed from the frame of the second click until the frame that shows the selection has
// been drawn; "nextFrameMs" is a frame after it, with the selection still shown.
void BM_CanvasCrossingWindowShown(benchmark::State& state) {
  with_desk(state, [&](SelectionDesk& d) {
    double next = 0;
    for (auto _ : state) {
      d.doc().selection.clear();
      d.rest();
      d.open_crossing();
      const auto t0 = std::chrono::steady_clock::now();
      d.close_crossing();
      state.SetIterationTime(ms_since(t0) / 1000);
      const auto t1 = std::chrono::steady_clock::now();
      d.frame();
      next = ms_since(t1);
      state.counters["selected"] = double(d.doc().selection.size());
    }
    state.counters["nextFrameMs"] = next;
    if (const auto& list = ui::canvas_state(*d.app).display.list) {
      state.counters["primitives"] = double(list->primitives.size());
      state.counters["vertices"] = double(list->vertices.size());
    }
    d.doc().selection.clear();
    d.rest();
  });
}
BENCHMARK(BM_CanvasCrossingWindowShown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Timed from the frame that takes the Delete key until the frame that shows the drawing
// without the erased objects has been drawn. Each round selects them first and undoes
// the erase afterwards, outside the timing.
void BM_CanvasEraseShown(benchmark::State& state) {
  with_desk(state, [&](SelectionDesk& d) {
    for (auto _ : state) {
      d.open_crossing();
      d.close_crossing();
      d.frame();
      const std::size_t before = d.doc().drawing->model.count();
      const std::size_t selected = d.doc().selection.size();
      const auto t0 = std::chrono::steady_clock::now();
      ui::command_line_state(*d.app).frame_events.push_back(ui::KeyEvent{ui::kKeyDelete, 0, ui::KeyRole::Other, true});
      d.frame();  // the command line takes the key after the canvas has painted: the erase runs
      const auto t1 = std::chrono::steady_clock::now();
      d.frame();  // shows the result
      state.SetIterationTime(ms_since(t0) / 1000);
      state.counters["keyFrameMs"] = std::chrono::duration<double, std::milli>(t1 - t0).count();
      state.counters["shownFrameMs"] = ms_since(t1);
      state.counters["erased"] = double(before - d.doc().drawing->model.count());
      if (before - d.doc().drawing->model.count() != selected) state.SkipWithError("the erase did not take the selection");
      (void)ui::run_command_from_ui(*d.app, "undo", nlohmann::json::object());
      d.rest();
    }
  });
}
BENCHMARK(BM_CanvasEraseShown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Frames of the canvas at rest, the pointer over it, taken in pairs: one with the grid and
// the axis icon off, one with them on, so that a changing load on the machine weighs on
// both alike. Counters: each kind's median frame and the median of the pairs' differences.
// Argument: the orthogonal (0) or the isometric grid (1).
void BM_CanvasRestingFrame(benchmark::State& state) {
  with_desk(state, [&](SelectionDesk& d) {
    d.app->session.settings.isodraft = state.range(0) == 1;
    auto timed_frame = [&](bool on) {
      d.app->session.settings.gridmode = on;
      d.app->flags.show_ucs_icon = on;
      const auto t0 = std::chrono::steady_clock::now();
      d.frame();
      return ms_since(t0);
    };
    d.move(kWidth / 2.0f, kHeight / 2.0f);
    for (int i = 0; i < 3; ++i) timed_frame(true);
    std::vector<double> off, on, added;
    for (auto _ : state) {
      off.push_back(timed_frame(false));
      on.push_back(timed_frame(true));
      added.push_back(on.back() - off.back());
      state.SetIterationTime((off.back() + on.back()) / 2000);
    }
    auto median = [](std::vector<double> v) {
      std::ranges::sort(v);
      return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["offMs"] = median(off);
    state.counters["onMs"] = median(on);
    state.counters["addedMs"] = median(added);
    d.app->session.settings.isodraft = false;
  });
}
BENCHMARK(BM_CanvasRestingFrame)
    ->ArgName("iso")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(60);

}  // namespace
