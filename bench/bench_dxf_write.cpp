// DXF writer benchmarks: drawings like the shared performance files (100,000 mixed
// entities, 1,000,000 lines), built in memory and written as text and binary DXF.
#include <benchmark/benchmark.h>

#include "io/dxf_write/dxf_writer.h"
#include "io/dxf_write/sample_drawings.h"

namespace {

const quodra::doc::Drawing& mixed100k() {
  static const quodra::doc::Drawing d = quodra::io::sample_mixed_drawing(100'000);
  return d;
}

const quodra::doc::Drawing& lines1m() {
  static const quodra::doc::Drawing d = quodra::io::sample_lines_drawing(1'000'000);
  return d;
}

void run(benchmark::State& state, const quodra::doc::Drawing& d, bool binary) {
  quodra::io::DxfWriteOptions o{quodra::dxf::DrawingVersion::R2018, binary};
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto out = quodra::io::write_dxf(d, o);
    bytes = out->size();
    benchmark::DoNotOptimize(out->data());
  }
  state.counters["MB"] = double(bytes) / 1e6;
}

void BM_DxfWriteMixed100kText(benchmark::State& s) { run(s, mixed100k(), false); }
void BM_DxfWriteMixed100kBinary(benchmark::State& s) { run(s, mixed100k(), true); }
void BM_DxfWriteLines1mText(benchmark::State& s) { run(s, lines1m(), false); }
void BM_DxfWriteLines1mBinary(benchmark::State& s) { run(s, lines1m(), true); }

}  // namespace

BENCHMARK(BM_DxfWriteMixed100kText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DxfWriteMixed100kBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DxfWriteLines1mText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DxfWriteLines1mBinary)->Unit(benchmark::kMillisecond)->Iterations(3);

namespace {
void BM_DxfPairsLines1m(benchmark::State& state) {
  const quodra::doc::Drawing& d = lines1m();
  for (auto _ : state) {
    auto pairs = quodra::io::document_to_dxf_pairs(d, 5);
    benchmark::DoNotOptimize(pairs.data());
  }
}
}  // namespace
BENCHMARK(BM_DxfPairsLines1m)->Unit(benchmark::kMillisecond)->Iterations(3);
