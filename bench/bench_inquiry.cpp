// Inquiry benchmarks: COUNT's block report over a million entities of model space
// (half of them references of a few nested blocks, half lines), which should stay
// well under 100 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "doc/block_definition.h"
#include "doc/drawing.h"
#include "doc/entity_store.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace {

using namespace quodra;

engine::Session million_entity_session() {
  engine::Session s = engine::new_session();
  engine::new_drawing_document(s, false);
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  for (const char* name : {"Bolt", "Nut", "Plate"}) {
    doc::BlockDefinition b = doc::new_block_definition(name);
    // Only Plate has contents, one reference each to Bolt and Nut, so nesting is one level deep.
    if (std::string_view(name) == "Plate")
      for (const char* inner : {"Bolt", "Nut"})
        doc::store_upsert_entity(b.entities, doc::Entity{*doc::take_handle(d), doc::default_common(),
                                                         doc::Insert{.block = inner}});
    // The map holds the definition as shared const, so its contents must be complete before this
    // step.
    d.blocks[name] = std::make_shared<const doc::BlockDefinition>(std::move(b));
  }
  // "nut" differs in case from the defined "Nut", and "Missing" has no definition, so the count
  // meets both kinds of name.
  static constexpr const char* kNames[] = {"Bolt", "nut", "Plate", "Missing"};
  for (int i = 0; i < 1'000'000; ++i) {
    const double x = i % 1000, y = i / 1000;
    // Odd i gives a line, even i a reference. Halving i first lets the names take turns: i = 0, 2,
    // 4, 6 picks entries 0, 1, 2, 3, or 125,000 references per name; i % 4 alone would reach just
    // entries 0 and 2.
    doc::EntityKind k = i % 2 ? doc::EntityKind(doc::Line{{x, y, 0}, {x + 0.5, y, 0}})
                              : doc::EntityKind(doc::Insert{.block = kNames[(i / 2) % 4], .insert = {x, y, 0}});
    (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), std::move(k));
  }
  return s;
}

void BM_CountMillionEntities(benchmark::State& state) {
  // Built once, outside the timed loop, and reused by every iteration.
  engine::Session s = million_entity_session();
  for (auto _ : state) {
    auto r = engine::run_command_handler(s, "count", nlohmann::json::object());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_CountMillionEntities)->Unit(benchmark::kMillisecond);

}  // namespace
