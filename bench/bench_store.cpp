// Entity store: appending, copying and looking up a million lines, and the heap bytes
// a line costs in a store (record, counts, malloc overhead, chunk slot, handle index).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <random>
#include <vector>

#include "doc/drawing.h"
#include "doc/entity_store.h"

namespace {

using namespace quodra;

constexpr std::size_t kMillion = 1'000'000;

doc::Entity store_line(std::uint64_t i) {
  doc::Entity e;
  e.handle = doc::Handle{0x100 + i};
  double x = double(i);
  e.kind = doc::Line{{x, 0, 0}, {x + 1, 1, 0}};
  return e;
}

doc::EntityStore million_lines() {
  doc::EntityStore s;
  for (std::size_t i = 0; i < kMillion; ++i) doc::store_upsert_entity(s, store_line(i));
  return s;
}

void BM_StoreAppendMillionLines(benchmark::State& state) {
  for (auto _ : state) {
    doc::EntityStore s = million_lines();
    benchmark::DoNotOptimize(s.count());
    state.PauseTiming();
    { doc::EntityStore gone = std::move(s); }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(kMillion));
}
BENCHMARK(BM_StoreAppendMillionLines)->Unit(benchmark::kMillisecond);

// Copying a drawing of a million entities copies chunk and shard references only.
void BM_DrawingCopyMillionEntities(benchmark::State& state) {
  doc::Drawing d = doc::new_drawing();
  d.model = million_lines();
  for (auto _ : state) {
    doc::Drawing copy = d;
    benchmark::DoNotOptimize(copy.model.count());
  }
  state.counters["chunks"] = double(d.model.chunks().size());
}
BENCHMARK(BM_DrawingCopyMillionEntities)->Unit(benchmark::kMicrosecond);

void BM_StoreLookupMillionByHandle(benchmark::State& state) {
  doc::EntityStore s = million_lines();
  std::vector<doc::Handle> order;
  order.reserve(kMillion);
  for (std::size_t i = 0; i < kMillion; ++i) order.push_back(doc::Handle{0x100 + i});
  std::shuffle(order.begin(), order.end(), std::mt19937_64(3));
  for (auto _ : state) {
    std::size_t found = 0;
    for (doc::Handle h : order) found += doc::store_entity_by_handle(s, h) != nullptr;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(kMillion));
}
BENCHMARK(BM_StoreLookupMillionByHandle)->Unit(benchmark::kMillisecond);

// Heap bytes per line held in a store: "actual" once built, "peak" the most in use
// while appending (growing vectors and tables hold old and new arrays for a moment).
void BM_StoreBytesPerLine(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t before = mallinfo2().uordblks;
    std::size_t peak = before;
    doc::EntityStore s;
    for (std::size_t i = 0; i < kMillion; ++i) {
      doc::store_upsert_entity(s, store_line(i));
      if ((i & 4095) == 0) peak = std::max(peak, std::size_t(mallinfo2().uordblks));
    }
    std::size_t after = mallinfo2().uordblks;
    peak = std::max(peak, after);
    std::size_t index = 0;
    for (unsigned i = 0; i < doc::kShardCount; ++i) index += s.shard(i)->heap_bytes();
    state.counters["bytes_per_line"] = double(after - before) / double(kMillion);
    state.counters["peak_bytes_per_line"] = double(peak - before) / double(kMillion);
    state.counters["index_bytes_per_line"] = double(index) / double(kMillion);
    benchmark::DoNotOptimize(s.count());
  }
}
BENCHMARK(BM_StoreBytesPerLine)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
