// DXF writer benchmarks: drawings like the shared performance files (100,000 mixed
// entities, 1,000,000 lines), built in memory and written as text and binary DXF.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "doc/drawing.h"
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

// The mixed drawing with a text outside ASCII, for the code page of files before 2007.
const quodra::doc::Drawing& mixed100k_with(const std::string& value) {
  static std::map<std::string, quodra::doc::Drawing> made;
  auto [it, added] = made.try_emplace(value, mixed100k());
  if (added) {
    quodra::doc::Text t;
    t.value = value;
    t.height = 2.5;
    (void)quodra::doc::add_entity(it->second, quodra::doc::Space::model(), quodra::doc::default_common(), t);
  }
  return it->second;
}

void run(benchmark::State& state, const quodra::doc::Drawing& d, bool binary,
         quodra::dxf::DrawingVersion version = quodra::dxf::DrawingVersion::R2018) {
  quodra::io::DxfWriteOptions o{version, binary};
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
// In the code page (bytes that are not UTF-8), and in ASCII with escapes where the
// legacy bytes would read as UTF-8.
void BM_DxfWriteMixed100kCodePageText(benchmark::State& s) {
  run(s, mixed100k_with("12 \u00b0C \u00e9"), false, quodra::dxf::DrawingVersion::R2000);
}
void BM_DxfWriteMixed100kEscapedText(benchmark::State& s) {
  run(s, mixed100k_with("\u00c3\u00a9"), false, quodra::dxf::DrawingVersion::R2000);
}
void BM_DxfWriteLines1mBinary(benchmark::State& s) { run(s, lines1m(), true); }

}  // namespace

BENCHMARK(BM_DxfWriteMixed100kText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DxfWriteMixed100kBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DxfWriteMixed100kCodePageText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DxfWriteMixed100kEscapedText)->Unit(benchmark::kMillisecond);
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
