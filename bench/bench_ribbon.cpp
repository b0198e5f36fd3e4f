// One frame of the window's interface build, headless, with the ribbon and every bar
// (menu bar, file tabs, status bar, command line) and without any of them: the ribbon
// and the bars may cost a frame at most 2 ms more. The ribbon's Home tab is the widest.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include "engine/session/operations.h"
#include "ui/frame/frame_ui.h"
#include "ui/shell/app_state.h"

namespace {

using namespace quodra;

void BM_WindowFrameWithAndWithoutBars(benchmark::State& state) {
  const bool bars = state.range(0) != 0;
  auto app = ui::new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  ui::InterfaceFlags& f = app->flags;
  f.show_ribbon = f.in_window_menu = f.show_file_tabs = f.show_status_bar = f.show_command_line = bars;
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(1600, 900);
  io.DeltaTime = 1.0f / 60;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  for (auto _ : state) {
    ImGui::NewFrame();
    ui::app_ui_frame(*app);
    ImGui::Render();
    benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
  }
  state.counters["vertices"] = ImGui::GetDrawData()->TotalVtxCount;
  ImGui::DestroyContext();
}
BENCHMARK(BM_WindowFrameWithAndWithoutBars)->ArgName("bars")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
