// MOVE of a large selection through the structured call, as scripts and agents run it:
// one undo step, the undo holding only the moved records and their chunks, and the
// spatial index asked for again afterwards.
#include <benchmark/benchmark.h>

#include <unordered_set>

#include <nlohmann/json.hpp>
#include <tbb/global_control.h>

#include "doc/drawing.h"
#include "engine/grips/transform_entities.h"
#include "engine/session/associative_index.h"
#include "engine/session/operations.h"
#include "engine/spatial/spatial_cache.h"

namespace {

using namespace quodra;

struct MoveSetup {
  engine::Session s = engine::new_session();
  engine::DrawingPtr original;
  std::size_t moved_bytes = 0;

  // n lines, the first `selected` of them selected.
  MoveSetup(int n, int selected) {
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
    handles.resize(selected);
    doc.selection = std::move(handles);
    original = doc.drawing;
  }

  // The document as the last command left it: the original drawing current, and the
  // after-edit walks' cache describing it (as the walk that ended that command left it).
  void reset() {
    engine::DocumentSlot& doc = *s.current_document();
    doc.drawing = original;
    doc.undo = {};
    (void)engine::associative_objects(*original);
  }
};

// Bytes the newest undo step holds that the current drawing does not share: the chunk
// lists and records it alone keeps alive.
std::size_t undo_only_bytes(const engine::DocumentSlot& doc) {
  const doc::Drawing& before = *doc.undo.steps.back().drawing;
  const doc::Drawing& after = *doc.drawing;
  std::unordered_set<const void*> live;
  for (const doc::SharedChunk& c : after.model.chunks()) live.insert(c.get());
  std::size_t bytes = 0;
  for (const doc::SharedChunk& c : before.model.chunks()) {
    if (live.contains(c.get())) continue;
    bytes += sizeof(doc::EntityChunk) + c->entities.capacity() * sizeof(doc::SharedEntity);
    for (const doc::SharedEntity& e : c->entities)
      if (e.use_count() == 1) bytes += sizeof(doc::Entity);
  }
  return bytes;
}

void BM_MoveSelectedLines(benchmark::State& state) {
  tbb::global_control cores(tbb::global_control::max_allowed_parallelism, state.range(1));
  MoveSetup setup(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
  const nlohmann::json args = {{"delta", {3.5, -2.25}}};
  std::size_t steps = 0, held = 0;
  for (auto _ : state) {
    state.PauseTiming();
    setup.reset();
    state.ResumeTiming();
    auto r = engine::run_command_handler(setup.s, "move", args);
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    const engine::DocumentSlot& doc = *setup.s.current_document();
    steps = doc.undo.steps.size();
    held = undo_only_bytes(doc);
    state.ResumeTiming();
  }
  state.counters["undo_steps"] = double(steps);
  state.counters["undo_over_moved"] = double(held) / double(state.range(0) * sizeof(doc::Entity));
}
// Arguments: lines, worker threads.
BENCHMARK(BM_MoveSelectedLines)->Args({1000000, 8})->Args({1000000, 1})->Unit(benchmark::kMillisecond)->Iterations(5);

// The transform service alone, without the structured call's after-change check.
void BM_DisplaceService(benchmark::State& state) {
  tbb::global_control cores(tbb::global_control::max_allowed_parallelism, 8);
  MoveSetup setup(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
  const std::vector<doc::Handle> handles = setup.s.current_document()->selection;
  for (auto _ : state) {
    state.PauseTiming();
    setup.reset();
    state.ResumeTiming();
    auto r = engine::displace_entities(setup.s, handles, {3.5, -2.25, 0}, false);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_DisplaceService)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The picking index asked for after a move of some of the lines: the chunks that did
// not change keep their boxes and the tree is patched. (A move of every line rebuilds
// it from the boxes, which bulk loading does faster than a patch of every entry.)
void BM_IndexAfterMove(benchmark::State& state) {
  tbb::global_control cores(tbb::global_control::max_allowed_parallelism, 8);
  MoveSetup setup(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const nlohmann::json args = {{"delta", {3.5, -2.25}}};
  bool patched = false;
  for (auto _ : state) {
    state.PauseTiming();
    setup.reset();
    (void)engine::spatial_index_for_space(*setup.original, std::nullopt);
    (void)engine::run_command_handler(setup.s, "move", args);
    state.ResumeTiming();
    auto index = engine::spatial_index_for_space(*setup.s.current_document()->drawing, std::nullopt);
    patched = index && index->patched;
    benchmark::DoNotOptimize(index);
  }
  state.counters["patched"] = patched ? 1 : 0;
}
BENCHMARK(BM_IndexAfterMove)->Args({1000000, 100000})->Args({1000000, 1000000})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
