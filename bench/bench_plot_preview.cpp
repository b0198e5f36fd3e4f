// The plot preview of the mixed 100,000-entity drawing: the frame that opens it (the
// engine plots the sheet to a PNG with the Plot dialog's settings, the window decodes
// it) must stay under 1 s; a frame that pans the shown sheet under 33 ms, since a pan
// moves the picture and renders nothing again.
#include <benchmark/benchmark.h>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "render/test_drawing.h"
#include "ui/dialogs/plot/plot_form.h"
#include "ui/dialogs/plot/plot_preview.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"

namespace {

using namespace quodra;

struct PreviewBench {
  ui::testing::HeadlessFrame frame;
  std::unique_ptr<ui::AppState> app = ui::new_app_state(engine::new_session());
  ui::UiState ui;
  nlohmann::json args;
  std::string caption;

  PreviewBench() {
    auto drawing = std::make_shared<const doc::Drawing>(render::mixed_drawing(100000));
    engine::add_document(app->session, drawing, "Mixed", std::nullopt);
    const ui::PlotDialogState s = ui::fresh_plot_state(*drawing, "Model", 0);
    args = ui::plot_command_params(s, ui::PlotMode::Preview, ui::preview_resolution(s.settings), {});
    caption = ui::preview_caption(s.target, s.settings);
  }
  void draw(ImVec2 mouse = {-1, -1}, bool down = false) {
    bool keep_open = true;
    ui::show_plot_preview(*app, ui, keep_open);
    frame.next(mouse, down);
  }
};

void BM_PlotPreviewOpenMixed100k(benchmark::State& state) {
  PreviewBench b;
  for (auto _ : state) {
    ui::preview_from_plot(b.ui, b.args, b.caption);
    b.draw();
  }
  state.counters["dpi"] = b.args["resolution"].get<double>();
}
BENCHMARK(BM_PlotPreviewOpenMixed100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlotPreviewPanMixed100k(benchmark::State& state) {
  PreviewBench b;
  ui::preview_from_plot(b.ui, b.args, b.caption);
  b.draw();
  b.draw({800, 400}, false);
  float x = 800;
  for (auto _ : state) {
    x += 3;
    b.draw({x, 400}, true);
  }
}
BENCHMARK(BM_PlotPreviewPanMixed100k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
