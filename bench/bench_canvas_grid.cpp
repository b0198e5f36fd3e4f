// What the drafting grid and the canvas marks (axis icon, caption) cost a frame: their
// lines and text added to the interface painter for the 100,000-entity bench drawing's
// fitted view on a 1600 × 1000 canvas (about 3 points per unit) and at the densest grid
// (lines 8 points apart), orthogonal and isometric. Whole frames with and without them
// are BM_CanvasRestingFrame (bench_canvas_selection.cpp).
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "ui/canvas/canvas_grid.h"
#include "ui/canvas/canvas_marks.h"
#include "ui/canvas/test_canvas_for_tests.h"

namespace {

using namespace quodra;

void BM_CanvasGridAndMarks(benchmark::State& state) {
  const ui::testing::HeadlessImGui imgui(1600, 1000);
  ImGuiIO& io = ImGui::GetIO();
  ui::CanvasGridSettings grid;
  grid.isodraft = state.range(0) == 1;
  // The generated drawing covers about 0..317 in both directions.
  const ui::CanvasTransform view{0, 0, 1600, 1000, 158, 158, double(state.range(1)) / 2, 0};
  const ui::Palette palette = ui::theme_palette();
  std::size_t vertices = 0;
  for (auto _ : state) {
    io.DeltaTime = 1.0f / 60;
    ImGui::NewFrame();
    ImDrawList& draw = *ImGui::GetBackgroundDrawList();
    ui::draw_canvas_grid(draw, grid, view, palette);
    ui::draw_axis_icon(draw, {0, 0, 1600, 1000}, 0);
    ui::draw_view_label(draw, {0, 0, 1600, 1000});
    vertices = std::size_t(draw.VtxBuffer.Size);
    ImGui::EndFrame();
  }
  state.counters["lines"] = double(ui::canvas_grid_lines(grid, view).size());
  state.counters["vertices"] = double(vertices);
}
// Points per unit × 2: 6 is the fitted view; 32 and 37 put the grid's lines 8 points apart.
BENCHMARK(BM_CanvasGridAndMarks)
    ->ArgNames({"iso", "scale2"})
    ->Args({0, 6})
    ->Args({0, 32})
    ->Args({1, 6})
    ->Args({1, 37})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
