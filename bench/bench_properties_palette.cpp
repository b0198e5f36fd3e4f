// The properties palette over a selection of 100,000 mixed objects: the first frame after
// the selection or the drawing changed, which finds every object and works out the shared
// values (to stay under 50 ms), and a frame with nothing changed (under 16 ms).
#include <benchmark/benchmark.h>

#include <imgui.h>

#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "ui/palettes/properties/properties_palette.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"

namespace {

using namespace quodra;

// Draws the palette in an ImGui context with no window or graphics backend, over a drawing whose
// objects are all selected. One helper builds the application state, and Frames owns the context
// and takes each frame from NewFrame to Render. The first benchmark swaps in a new drawing object
// before every frame; the second draws one frame untimed and then repeats it on unchanged state.
constexpr int kObjects = 100'000;

std::unique_ptr<ui::AppState> app_with_mixed_selection() {
  auto app = ui::new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  engine::DocumentSlot& slot = *app->session.current_document();
  // The edits go to a private copy, which replaces the slot's drawing once it is complete.
  auto d = std::make_shared<doc::Drawing>(*slot.drawing);
  for (const char* layer : {"A", "B", "C"}) doc::ensure_layer(*d, layer);
  std::vector<doc::Handle> selection;
  selection.reserve(kObjects);
  for (int i = 0; i < kObjects; ++i) {
    doc::Common c = doc::default_common();
    // Layer and kind both follow i % 3, so lines are on A, circles on B and arcs on C. The colour
    // follows i % 7, so each kind and layer still holds all seven colours and the selection has
    // differing values to compare.
    c.layer = i % 3 == 0 ? "A" : i % 3 == 1 ? "B" : "C";
    c.color = doc::Color::index(static_cast<std::uint8_t>(1 + i % 7));
    const double x = i % 1000, y = i / 1000;
    doc::EntityKind k = i % 3 == 0   ? doc::EntityKind(doc::Line{{x, y, 0}, {x + 1, y, 0}})
                        : i % 3 == 1 ? doc::EntityKind(doc::Circle{{x, y, 0}, 0.4})
                                     : doc::EntityKind(doc::Arc{{x, y, 0}, 0.3, 0, 1.5});
    selection.push_back(*doc::add_entity(*d, doc::Space::model(), c, std::move(k)));
  }
  slot.drawing = std::move(d);
  slot.selection = std::move(selection);
  return app;
}

struct Frames {
  Frames() {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Without a settings file, a saved window layout can neither affect the run nor be written by
    // it.
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1600, 900);
    io.DeltaTime = 1.0f / 60;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // Asking for the pixels builds the font atlas, which must exist before NewFrame; the pixels
    // themselves are not used.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  ~Frames() { ImGui::DestroyContext(); }
  void frame(ui::AppState& app, const ui::UiState& ui) {
    ImGui::NewFrame();
    // Position and size apply to the next Begin, so they must be set before it.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(320, 900));
    ImGui::Begin("Properties");
    ui::show_properties_palette(app, ui);
    ImGui::End();
    ImGui::Render();
  }
};

void BM_PropertiesPaletteBuilt(benchmark::State& state) {
  auto app = app_with_mixed_selection();
  ui::UiState ui;
  Frames frames;
  engine::DocumentSlot& slot = *app->session.current_document();
  for (auto _ : state) {
    state.PauseTiming();
    // Another drawing object with the same contents: the palette starts afresh.
    slot.drawing = std::make_shared<const doc::Drawing>(*slot.drawing);
    state.ResumeTiming();
    frames.frame(*app, ui);
  }
}
BENCHMARK(BM_PropertiesPaletteBuilt)->Unit(benchmark::kMillisecond);

void BM_PropertiesPaletteFrame(benchmark::State& state) {
  auto app = app_with_mixed_selection();
  ui::UiState ui;
  Frames frames;
  // The first frame does the work that follows a new selection, keeping it out of the timing.
  frames.frame(*app, ui);
  for (auto _ : state) frames.frame(*app, ui);
}
BENCHMARK(BM_PropertiesPaletteFrame)->Unit(benchmark::kMillisecond);

}  // namespace
