// The Insert dialog over a drawing of 2,000 blocks: opening it, from the first frame to
// the one that has the pictures of every row in view (the budget is 200 ms), and a frame
// of the open dialog scrolling its list.
#include <benchmark/benchmark.h>

#include <fmt/format.h>
#include <imgui.h>

#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/dialogs/blocks/block_dialogs.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"

namespace {

using namespace quodra;

std::unique_ptr<ui::AppState> app_with_blocks(int count) {
  std::unique_ptr<ui::AppState> app = ui::new_app_state(engine::new_session());
  doc::Drawing d = doc::new_drawing();
  for (int i = 0; i < count; ++i) {
    const std::string name = fmt::format("PART-{:04}", i);
    doc::BlockDefinition b = doc::new_block_definition(name);
    for (int k = 0; k < 20; ++k)
      doc::store_upsert_entity(b.entities, doc::Entity{*doc::take_handle(d), doc::default_common(),
                                                       doc::Line{{0, double(k), 0}, {double(10 + i % 7), double(k), 0}}});
    doc::store_upsert_entity(b.entities, doc::Entity{*doc::take_handle(d), doc::default_common(),
                                                     doc::Circle{{5, 5, 0}, 4.0 + i % 3}});
    d.blocks[name] = std::make_shared<const doc::BlockDefinition>(std::move(b));
  }
  engine::add_document(app->session, std::make_shared<const doc::Drawing>(std::move(d)), "Blocks", std::nullopt);
  return app;
}

void BM_InsertDialogOpen2000(benchmark::State& state) {
  ui::testing::HeadlessFrame frame;
  std::unique_ptr<ui::AppState> app = app_with_blocks(2000);
  ui::UiState ui;
  for (auto _ : state) {
    state.PauseTiming();
    app->block_dialogs.reset();  // no pictures kept from the last opening
    state.ResumeTiming();
    ui::prepare_block_dialog(*app, "insert");
    // The first frame lays the window out; the rows in view get their pictures a few a
    // frame after it.
    for (int i = 0; i < 4; ++i) {
      bool keep_open = true;
      ui::show_insert_dialog(*app, ui, keep_open);
      frame.next(ImVec2(600, 300));
    }
  }
  state.counters["pictures"] = double(ui::block_dialogs(*app).row_pictures.by_key.size());
}
BENCHMARK(BM_InsertDialogOpen2000)->Unit(benchmark::kMillisecond);

void BM_InsertDialogScrollFrame2000(benchmark::State& state) {
  ui::testing::HeadlessFrame frame;
  std::unique_ptr<ui::AppState> app = app_with_blocks(2000);
  ui::UiState ui;
  ui::prepare_block_dialog(*app, "insert");
  for (auto _ : state) {
    bool keep_open = true;
    ui::show_insert_dialog(*app, ui, keep_open);
    frame.next(ImVec2(500, 400));
    ImGui::GetIO().MouseWheel = -1;
  }
}
BENCHMARK(BM_InsertDialogScrollFrame2000)->Unit(benchmark::kMillisecond);

}  // namespace
