// What the canvas's overlays cost a frame of the 100,000-entity bench drawing: the
// assistant's change highlight of 1,000 changed objects painted by the interface
// painter from its cached items, the bars' frame with the Block Editor open, and the
// command preview's cache (its key over every field of each preview entity, taken each
// frame; a render when the preview moved). No display needed: the toolkit runs without
// a window.
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/session/operations.h"
#include "render/test_drawing.h"
#include "ui/canvas/assistant_overlay.h"
#include "ui/canvas/command_preview.h"
#include "ui/canvas/entity_lists.h"
#include "ui/canvas/frame_paint.h"
#include "ui/canvas/overlay_bars.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace {

using namespace quodra;

struct OverlayDesk {
  ImGuiContext* imgui = nullptr;
  std::shared_ptr<const doc::Drawing> drawing = std::make_shared<const doc::Drawing>(render::mixed_drawing(100000));
  render::DisplayList list;
  ui::CanvasTransform view{0, 0, 1600, 1000, 0, 0, 1, 0};

  OverlayDesk() {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    imgui = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1600, 1000);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    // What a frame's start sets up and the highlight's point rings divide by: the
    // segment counts of circles. The bench paints without starting a frame.
    ImGui::GetDrawListSharedData()->SetCircleTessellationMaxError(ImGui::GetStyle().CircleTessellationMaxError);
    list = ui::render_store_entities(*drawing, drawing->model, render::RenderOptions{});
    const geom::Extents& e = list.extents;
    view.center_x = (e.min.x + e.max.x) / 2, view.center_y = (e.min.y + e.max.y) / 2;
    view.scale = 1000.0 / std::max(e.max.y - e.min.y, 1e-9);
    ImGui::SetCurrentContext(previous);
  }
};

OverlayDesk& overlay_desk() {
  static OverlayDesk d;
  return d;
}

void BM_CanvasChangeHighlightFrame(benchmark::State& state) {
  OverlayDesk& d = overlay_desk();
  ImGui::SetCurrentContext(d.imgui);
  ui::AssistantChangeSet changes{1, {}, {}, 1};
  for (std::size_t i = 0; i < d.list.primitives.size() && changes.added.size() < 1000; i += 97)
    changes.added.push_back(d.list.primitives[i].entity);
  ui::HighlightCache cache;
  ui::refresh_change_highlight(cache, changes, d.list, 1);
  ImDrawList draw(ImGui::GetDrawListSharedData());
  for (auto _ : state) {
    draw._ResetForNewFrame();
    draw.PushClipRectFullScreen();
    ui::refresh_change_highlight(cache, changes, d.list, 1);
    const std::vector<std::size_t> shown = ui::visible_highlight_primitives(cache.items, ui::visible_world_rect(d.view));
    ui::paint_primitive_highlight(draw, d.view, d.list, shown, {217, 107, 242, 255}, 2.0f, false);
    benchmark::DoNotOptimize(draw.VtxBuffer.Size);
  }
  state.counters["primitives"] = double(cache.items.size());
}
BENCHMARK(BM_CanvasChangeHighlightFrame)->Unit(benchmark::kMillisecond);

void BM_CanvasBarsFrame(benchmark::State& state) {
  OverlayDesk& d = overlay_desk();
  ImGui::SetCurrentContext(d.imgui);
  std::unique_ptr<ui::AppState> app = ui::new_app_state(engine::new_session());
  engine::add_document(app->session, d.drawing, "bench", std::nullopt);
  (void)ui::run_command_from_ui(*app, "bedit", nlohmann::json{{"name", "<Current Drawing>"}});
  for (auto _ : state) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::Begin("canvas");
    ui::show_canvas_bars(*app, *ImGui::GetWindowDrawList(), d.view);
    ImGui::End();
    ImGui::Render();
  }
  state.counters["blockEditor"] = app->session.current_document()->block_editor_open ? 1 : 0;
}
BENCHMARK(BM_CanvasBarsFrame)->Unit(benchmark::kMillisecond);

// A preview of N entities of the drawing (a copy or an array on the cursor), standing
// still (range(1) 0: only the key is taken) or moved every frame (1: rendered again).
void BM_CommandPreviewFrame(benchmark::State& state) {
  OverlayDesk& d = overlay_desk();
  engine::Session session = engine::new_session();
  engine::add_document(session, d.drawing, "bench", std::nullopt);
  std::vector<doc::Entity> preview;
  d.drawing->model.for_each([&](const doc::Entity& e) {
    if (preview.size() < std::size_t(state.range(0))) preview.push_back(e);
  });
  const bool moving = state.range(1) != 0;
  ui::PreviewCache cache;
  double x = 0;
  for (auto _ : state) {
    if (moving) preview.front().common.set_ltscale(x += 1);
    benchmark::DoNotOptimize(ui::update_preview_cache(cache, session, preview, d.view.scale));
  }
  state.counters["renders"] = double(cache.renders);
}
BENCHMARK(BM_CommandPreviewFrame)
    ->Args({1, 0})
    ->Args({1000, 0})
    ->Args({1, 1})
    ->Args({1000, 1})
    ->ArgNames({"entities", "moving"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
