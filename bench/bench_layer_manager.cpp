// The Layer Properties Manager over 5,000 layers: one frame of the open window while its
// grid scrolls, view building and drawing included (the frame budget is 8 ms).
#include <benchmark/benchmark.h>

#include <fmt/format.h>
#include <imgui.h>

#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/managers/layers/layer_manager.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"

namespace {

using namespace quodra;

void BM_LayerManagerScrollFrame5000(benchmark::State& state) {
  ui::testing::HeadlessFrame frame;
  std::unique_ptr<ui::AppState> app = ui::new_app_state(engine::new_session());
  doc::Drawing d = doc::new_drawing();
  for (int i = 0; i < 5000; ++i) {
    doc::Layer l = doc::new_layer(fmt::format("Layer {:04} {}", (i * 7919) % 5000, i % 3 ? "walls" : "Doors"));
    l.color = doc::Color::index(static_cast<std::uint8_t>(1 + i % 255));
    l.description = i % 5 ? "" : "described";
    d.layers.push_back(std::move(l));
  }
  engine::add_document(app->session, std::make_shared<const doc::Drawing>(std::move(d)), "Layers", std::nullopt);
  ui::UiState ui;
  for (auto _ : state) {
    bool keep_open = true;
    ui::show_layer_manager(*app, ui, keep_open);
    frame.next(ImVec2(600, 300));
    ImGui::GetIO().MouseWheel = -1;  // a wheel step over the grid every frame
  }
}
BENCHMARK(BM_LayerManagerScrollFrame5000)->Unit(benchmark::kMillisecond);

}  // namespace
