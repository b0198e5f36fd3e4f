// Entity model: memory of a plain line and the cost of transforming many lines.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <vector>

#include "doc/entity/entity.h"
#include "doc/entity/transform.h"
#include "geom/types.h"

namespace {

using namespace quodra;

doc::Entity line_entity(std::uint64_t i) {
  doc::Entity e;
  e.handle = doc::Handle{0x100 + i};
  double x = double(i);
  e.kind = doc::Line{{x, 0, 0}, {x + 1, 1, 0}};
  return e;
}

// Heap bytes per line entity held as a shared record, as a store holds it: the record
// with its reference counts, malloc's own overhead and the slot that refers to it.
void BM_LineEntityBytes(benchmark::State& state) {
  const std::size_t n = 100000;
  for (auto _ : state) {
    std::size_t before = mallinfo2().uordblks;
    std::vector<doc::SharedEntity> slots;
    slots.reserve(n);
    for (std::size_t i = 0; i < n; ++i) slots.push_back(doc::make_shared_entity(line_entity(i)));
    std::size_t after = mallinfo2().uordblks;
    state.counters["bytes_per_line"] = double(after - before) / double(n);
    benchmark::DoNotOptimize(slots.data());
  }
  state.counters["sizeof_Entity"] = double(sizeof(doc::Entity));
  state.counters["sizeof_EntityKind"] = double(sizeof(doc::EntityKind));
  state.counters["sizeof_Common"] = double(sizeof(doc::Common));
}
BENCHMARK(BM_LineEntityBytes)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_TransformLines(benchmark::State& state) {
  const std::size_t n = 1000000;
  std::vector<doc::Entity> lines;
  lines.reserve(n);
  for (std::size_t i = 0; i < n; ++i) lines.push_back(line_entity(i));
  geom::Affine2 rot = geom::rotation_about_point({10, 20}, 0.3);
  for (auto _ : state) {
    for (doc::Entity& e : lines) doc::transform_entity(e.kind, rot);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(n));
}
BENCHMARK(BM_TransformLines)->Unit(benchmark::kMillisecond);

}  // namespace
