// Block benchmarks: 100,000 references of a 1,000-entity block inserted through the
// insertion service, and that model space drawn through block geometry built once and
// as a view draws it.
#include <benchmark/benchmark.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/entity_store.h"
#include "engine/blocks/block_references.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "render/block_instances.h"
#include "render/render_view.h"

namespace {

using namespace quodra;

constexpr int kReferences = 100000;

doc::BlockDefinition thousand_entity_block(doc::Drawing& d) {
  doc::BlockDefinition b = doc::new_block_definition("PART");
  for (int i = 0; i < 1000; ++i) {
    const double x = i % 40, y = i / 40;
    doc::EntityKind k = i % 3 == 0   ? doc::EntityKind(doc::Circle{{x, y, 0}, 0.3})
                        : i % 3 == 1 ? doc::EntityKind(doc::Arc{{x, y, 0}, 0.4, 0.0, 2.0})
                                     : doc::EntityKind(doc::Line{{x, y, 0}, {x + 0.8, y + 0.5, 0}});
    doc::store_upsert_entity(b.entities, doc::Entity{*doc::take_handle(d), doc::default_common(), std::move(k)});
  }
  return b;
}

engine::Session session_with_block() {
  engine::Session s = engine::new_session();
  engine::new_drawing_document(s, false);
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  d.blocks["PART"] = std::make_shared<const doc::BlockDefinition>(thousand_entity_block(d));
  return s;
}

void insert_all(engine::Session& s) {
  const nlohmann::json none = nlohmann::json::object();
  for (int i = 0; i < kReferences; ++i) {
    engine::ReferencePlacement place{{(i % 316) * 50.0, (i / 316) * 30.0}, {1, 1, 1}, (i % 8) * 0.25};
    benchmark::DoNotOptimize(engine::insert_block(s, "PART", place, none));
  }
}

void BM_InsertReferences100k(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    engine::Session s = session_with_block();
    state.ResumeTiming();
    insert_all(s);
    state.counters["entities"] = static_cast<double>(s.current_document()->drawing->model.count());
  }
}
BENCHMARK(BM_InsertReferences100k)->Unit(benchmark::kMillisecond)->UseRealTime();

// The canvas view of the 100,000 references: the block's geometry is built on the first
// view and reused by every later one.
void BM_DrawReferences100k(benchmark::State& state) {
  static engine::Session s = [] {
    engine::Session made = session_with_block();
    insert_all(made);
    return made;
  }();
  const doc::Drawing& d = *s.current_document()->drawing;
  render::BlockGeometryCache cache;
  const bool warm = state.range(0) != 0;
  if (warm) (void)render::render_model_instanced(d, render::RenderOptions{}, cache);
  for (auto _ : state) {
    if (!warm) cache = render::BlockGeometryCache{};
    render::InstancedDisplay view = render::render_model_instanced(d, render::RenderOptions{}, cache);
    benchmark::DoNotOptimize(view.instances.data());
    state.counters["instances"] = static_cast<double>(view.instances.size());
    state.counters["block_primitives"] = static_cast<double>(view.geometry.at(0)->primitives.size());
  }
}
BENCHMARK(BM_DrawReferences100k)->Arg(0)->Arg(1)->ArgNames({"warm"})->Unit(benchmark::kMillisecond)->UseRealTime();

// The same references drawn the way the desktop canvas builds its display list: each
// instance through its block's entities, up to the render's limit of two million
// instances and entities.
void BM_ViewReferences100k(benchmark::State& state) {
  static engine::Session s = [] {
    engine::Session made = session_with_block();
    insert_all(made);
    return made;
  }();
  const doc::Drawing& d = *s.current_document()->drawing;
  // The whole model (about 16,000 units wide) on a canvas some 1,600 points wide: about
  // 10 units a point, so curves are flattened as the canvas does at that zoom.
  render::RenderOptions options;
  options.pixel_size = 4;
  options.curve_tolerance = 4;
  for (auto _ : state) {
    render::DisplayList list = render::render_view(d, std::nullopt, options, false);
    benchmark::DoNotOptimize(list.primitives.data());
    state.counters["primitives"] = static_cast<double>(list.primitives.size());
  }
}
BENCHMARK(BM_ViewReferences100k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
