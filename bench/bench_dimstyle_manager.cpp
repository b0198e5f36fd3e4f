// The Dimension Style Manager over a drawing with 200 dimension styles: the frame that
// opens it (list, used names, description and the preview's paint) must stay under
// 100 ms; and a preview paint alone, which an edit repeats whenever a field changes.
#include <benchmark/benchmark.h>

#include <fmt/format.h>
#include <imgui.h>

#include "doc/dim_style.h"
#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/managers/dimstyles/dimstyle_manager.h"
#include "ui/managers/dimstyles/dimstyle_preview.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"

namespace {

using namespace quodra;

doc::Drawing drawing_with_styles(int count) {
  doc::Drawing d = doc::new_drawing();
  for (int i = 0; i < count; ++i) {
    doc::DimStyle s = doc::standard_dim_style();
    s.name = fmt::format("Style {:03}", i);
    s.arrow_size = 0.1 + 0.01 * i;
    d.dim_styles.push_back(std::move(s));
  }
  return d;
}

void BM_DimStyleManagerOpen200(benchmark::State& state) {
  ui::testing::HeadlessFrame frame;
  std::unique_ptr<ui::AppState> app = ui::new_app_state(engine::new_session());
  engine::add_document(app->session, std::make_shared<const doc::Drawing>(drawing_with_styles(200)), "Styles",
                       std::nullopt);
  ui::UiState ui;
  for (auto _ : state) {
    // Opening starts from a fresh state; without a GL context the preview is painted
    // on every frame, as it is on the first frame of a real opening.
    ui::dimstyle_manager_state() = {};
    bool keep_open = true;
    ui::show_dimstyle_manager(*app, ui, keep_open);
    frame.next();
  }
}
BENCHMARK(BM_DimStyleManagerOpen200)->Unit(benchmark::kMillisecond);

void BM_DimStylePreviewPaint(benchmark::State& state) {
  const doc::Drawing d = doc::new_drawing();
  const doc::DimStyle s = doc::standard_dim_style();
  for (auto _ : state) benchmark::DoNotOptimize(ui::paint_dimstyle_preview(d, s, 300, 225, {33, 40, 48, 255}));
}
BENCHMARK(BM_DimStylePreviewPaint)->Unit(benchmark::kMillisecond);

}  // namespace
