// DXF pair codec: reading and writing text and binary DXF of a drawing of lines, built
// here so that the benchmark needs no files (bench/dxf_compare.sh times real files as
// whole processes).
#include <benchmark/benchmark.h>

#include <random>

#include "dxf/pair.h"
#include "dxf/pair_reader.h"
#include "dxf/pair_writer.h"

namespace {

using quodra::dxf::DxfPair;

// LINE entities as a document writer lays them out, with reals of full precision.
std::vector<DxfPair> line_pairs(int n) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> coord(0, 10000);
  std::vector<DxfPair> pairs = {DxfPair::text(0, "SECTION"), DxfPair::text(2, "ENTITIES")};
  for (int i = 0; i < n; ++i) {
    pairs.push_back(DxfPair::text(0, "LINE"));
    pairs.push_back(DxfPair::text(5, std::to_string(0x100 + i)));
    pairs.push_back(DxfPair::text(330, "1F"));
    pairs.push_back(DxfPair::text(100, "AcDbEntity"));
    pairs.push_back(DxfPair::text(8, "0"));
    pairs.push_back(DxfPair::text(100, "AcDbLine"));
    for (const int code : {10, 20, 30, 11, 21, 31}) pairs.push_back(DxfPair::real(code, code % 10 == 0 ? 0.0 : coord(rng)));
  }
  pairs.push_back(DxfPair::text(0, "ENDSEC"));
  pairs.push_back(DxfPair::text(0, "EOF"));
  return pairs;
}

const std::vector<DxfPair>& drawing() {
  static const auto pairs = line_pairs(100'000);
  return pairs;
}

void set_counters(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
  state.SetItemsProcessed(std::int64_t(state.iterations() * drawing().size()));
}

void BM_DxfReadText(benchmark::State& state) {
  const std::string text = quodra::dxf::dxf_pairs_to_text(drawing(), true);
  for (auto _ : state) benchmark::DoNotOptimize(quodra::dxf::parse_dxf_text(text, 50'000'000));
  set_counters(state, text.size());
}
BENCHMARK(BM_DxfReadText)->Unit(benchmark::kMillisecond);

void BM_DxfReadBinary(benchmark::State& state) {
  const std::string bin = quodra::dxf::dxf_pairs_to_binary(drawing(), quodra::dxf::Utf8{});
  for (auto _ : state) benchmark::DoNotOptimize(quodra::dxf::parse_dxf_text(bin, 50'000'000));
  set_counters(state, bin.size());
}
BENCHMARK(BM_DxfReadBinary)->Unit(benchmark::kMillisecond);

void BM_DxfWriteText(benchmark::State& state) {
  std::size_t size = 0;
  for (auto _ : state) {
    const std::string text = quodra::dxf::dxf_pairs_to_text(drawing(), true);
    size = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  set_counters(state, size);
}
BENCHMARK(BM_DxfWriteText)->Unit(benchmark::kMillisecond);

void BM_DxfWriteBinary(benchmark::State& state) {
  std::size_t size = 0;
  for (auto _ : state) {
    const std::string bin = quodra::dxf::dxf_pairs_to_binary(drawing(), quodra::dxf::Utf8{});
    size = bin.size();
    benchmark::DoNotOptimize(bin.data());
  }
  set_counters(state, size);
}
BENCHMARK(BM_DxfWriteBinary)->Unit(benchmark::kMillisecond);

}  // namespace
