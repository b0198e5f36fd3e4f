// Setting the colour of a large selection through the properties call, as scripts and
// agents run it: one undo step for the whole change.
#include <benchmark/benchmark.h>

#include <chrono>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/session/associative_index.h"
#include "engine/session/operations.h"

namespace {

using namespace quodra;

struct SelectedLines {
  engine::Session s = engine::new_session();
  engine::DrawingPtr original;

  explicit SelectedLines(int n) {
    engine::new_drawing_document(s, false);
    engine::DocumentSlot& doc = *s.current_document();
    doc::Drawing& d = doc::drawing_make_mut(doc.drawing);
    std::vector<doc::Handle> handles;
    handles.reserve(n);
    for (int i = 0; i < n; ++i) {
      const double x = (i % 1000) * 2.0, y = (i / 1000) * 2.0;
      handles.push_back(*doc::add_entity(d, doc::Space::model(), doc::default_common(),
                                         doc::Line{{x, y, 0}, {x + 1, y + 1, 0}}));
    }
    doc.selection = std::move(handles);
    original = doc.drawing;
  }
  // The document as the last command left it: the original drawing current, and the
  // after-edit walks' cache describing it.
  void reset() {
    engine::DocumentSlot& doc = *s.current_document();
    doc.drawing = original;
    doc.undo = {};
    (void)engine::associative_objects(*original);
  }
};

void BM_SetColorOfSelection(benchmark::State& state) {
  SelectedLines setup(static_cast<int>(state.range(0)));
  const nlohmann::json args = {{"color", 1}};
  std::size_t steps = 0;
  // Timed by hand around the call alone: the reset between runs frees a million
  // records, which is no part of the change.
  for (auto _ : state) {
    setup.reset();
    const auto start = std::chrono::steady_clock::now();
    auto r = engine::run_command_handler(setup.s, "properties.set", args);
    benchmark::DoNotOptimize(r);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!r) state.SkipWithError(r.error().text().c_str());
    steps = setup.s.current_document()->undo.steps.size();
  }
  state.counters["undo_steps"] = double(steps);
}
BENCHMARK(BM_SetColorOfSelection)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
