// What the constraint overlay adds to a frame: 1,000 lines on screen, each held
// horizontal and given a length, so 2,000 constraints, 1,000 dynamic dimensions and
// 1,000 bars. The engine's queries are cached after the first frame, so the figure is
// the overlay's own painting. No display needed: the toolkit runs without a window.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <memory>

#include <fmt/format.h>

#include "doc/constraint.h"
#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "ui/canvas/constraint_overlay.h"
#include "ui/shell/app_state.h"

namespace {

using namespace quodra;

void BM_ConstraintOverlayFrame(benchmark::State& state) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGuiContext* imgui = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;  // as the desktop renderer has: large lists split
  io.DisplaySize = ImVec2(1600, 1000);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);

  doc::Drawing d = doc::new_metric_drawing();
  std::uint32_t id = 1;
  for (int i = 0; i < 1000; ++i) {
    const double x = (i % 40) * 40.0, y = (i / 40) * 40.0;
    const doc::Handle line =
        *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{x, y, 0}, {x + 25, y, 0}});
    const doc::GeomRef whole{line, {doc::Sub::Whole{}}};
    d.constraints.push_back({id++, doc::ConstraintKind::Horizontal, {whole}, "", ""});
    d.constraints.push_back({id++, doc::ConstraintKind::distance(doc::DistanceDirection::Aligned), {whole}, fmt::format("d{}", i + 1), "25"});
  }
  std::unique_ptr<ui::AppState> app = ui::new_app_state(engine::new_session());
  engine::add_document(app->session, std::make_shared<const doc::Drawing>(std::move(d)), "bench", std::nullopt);
  const ui::CanvasTransform view{0, 0, 1600, 1000, 790, 470, 1.0, 0};
  ui::ConstraintOverlayState overlay;
  auto frame = [&] {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::Begin("canvas");
    ui::paint_constraint_overlay(*app, overlay, *ImGui::GetWindowDrawList(), view);
    ImGui::End();
    ImGui::Render();
  };
  frame();  // the queries run once
  for (auto _ : state) frame();
  state.counters["constraints"] = double(app->session.current_document()->drawing->constraints.size());
  state.counters["glyphs"] = double(overlay.glyphs.size());
  ImGui::DestroyContext(imgui);
  ImGui::SetCurrentContext(previous);
}
BENCHMARK(BM_ConstraintOverlayFrame)->Unit(benchmark::kMillisecond);

}  // namespace
