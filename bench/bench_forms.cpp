// Structured data forms: the entity JSON text and value writers, the finite check and
// the property rows of a large selection.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "doc/drawing.h"
#include "engine/forms/entity_json.h"
#include "engine/properties/selection_rows.h"

namespace {

using namespace quodra;

// Each benchmark builds its lines, or a drawing holding them, before the timed loop and only reads
// them inside it, so the passes do equal work. The entities get a shape but no handle here; the
// property benchmark takes its handles from the drawing the lines are added to. Coordinates such
// as a third have no exact binary or short decimal form, which gives the number formatting real
// digits to write.
std::vector<doc::Entity> line_entities(std::size_t n) {
  std::vector<doc::Entity> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    double x = double(i) * 0.1;
    out[i].kind = doc::Line{{x, 0.5, 0}, {x + 1.25, 1.0 / 3.0, 0}};
  }
  return out;
}

void BM_EntityJsonText(benchmark::State& state) {
  auto es = line_entities(10000);
  std::string sink;
  for (auto _ : state) {
    // Clearing normally keeps the string's capacity, so passes after the first append into memory
    // already allocated. Without it the text would grow with every pass.
    sink.clear();
    for (const auto& e : es) (void)engine::write_entity_kind_json(e.kind, sink);
    benchmark::DoNotOptimize(sink.data());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(es.size()));
}
BENCHMARK(BM_EntityJsonText)->Unit(benchmark::kMillisecond);

void BM_EntityJsonValue(benchmark::State& state) {
  auto es = line_entities(10000);
  for (auto _ : state)
    for (const auto& e : es) benchmark::DoNotOptimize(engine::entity_kind_to_json_value(e.kind));
  state.SetItemsProcessed(state.iterations() * std::int64_t(es.size()));
}
BENCHMARK(BM_EntityJsonValue)->Unit(benchmark::kMillisecond);

void BM_EntityIsFinite(benchmark::State& state) {
  auto es = line_entities(100000);
  for (auto _ : state) {
    std::size_t finite = 0;
    // Each true result adds 1, and handing the sum to the library keeps the compiler from dropping
    // the calls.
    for (const auto& e : es) finite += engine::entity_is_finite(e);
    benchmark::DoNotOptimize(finite);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(es.size()));
}
BENCHMARK(BM_EntityIsFinite)->Unit(benchmark::kMillisecond);

void BM_PropertyRowsOfLines(benchmark::State& state) {
  doc::Drawing d = doc::new_drawing();
  std::vector<std::uint64_t> handles;
  // The handles come back in the order the lines were added. The result is dereferenced without a
  // check, so this relies on every add succeeding.
  for (auto& e : line_entities(100000)) handles.push_back(doc::add_entity(d, doc::Space::model(), e.common, e.kind)->value);
  for (auto _ : state) benchmark::DoNotOptimize(engine::property_rows(d, handles));
  state.SetItemsProcessed(state.iterations() * std::int64_t(handles.size()));
}
BENCHMARK(BM_PropertyRowsOfLines)->Unit(benchmark::kMillisecond);

}  // namespace
