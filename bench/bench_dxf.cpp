// DXF pair codec: reading and writing text and binary DXF of a drawing of lines, built
// here so that the benchmark needs no files (bench/dxf_compare.sh times real files as
// whole processes).
#include <benchmark/benchmark.h>

#include <algorithm>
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

// The same text as a drawing of 2000 saved in a code page, with a word of that page's
// letters in one pair of a thousand: the whole file is decoded before it is read. Set
// beside BM_DxfReadText, the cost of the decoding.
void BM_DxfReadTextInCodePage(benchmark::State& state) {
  struct Page { const char* name; const char* word; };
  // Words of eight bytes, written over the eight of a subclass marker.
  static constexpr Page kPages[] = {{"ANSI_1252", "\xE9l\xE9ments"},
                                    {"ANSI_932", "\x93\xFA\x96\x7B\x8C\xEA\x95\xB6"},
                                    {"DOS866", "\x8F\xE0\xA8\xA2\xA5\xE2!!"}};
  const Page& page = kPages[state.range(0)];
  std::vector<DxfPair> pairs = {DxfPair::text(0, "SECTION"), DxfPair::text(2, "HEADER"),
                                DxfPair::text(9, "$ACADVER"), DxfPair::text(1, "AC1015"),
                                DxfPair::text(9, "$DWGCODEPAGE"), DxfPair::text(3, page.name),
                                DxfPair::text(0, "ENDSEC")};
  pairs.insert(pairs.end(), drawing().begin(), drawing().end());
  std::string text = quodra::dxf::dxf_pairs_to_text(pairs, true);
  for (std::size_t at = text.find("\nAcDbLine\r"); at != std::string::npos; at = text.find("\nAcDbLine\r", at + 24'000))
    std::copy_n(page.word, 8, text.begin() + std::ptrdiff_t(at) + 1);
  state.SetLabel(page.name);
  for (auto _ : state) benchmark::DoNotOptimize(quodra::dxf::parse_dxf_text(text, 50'000'000));
  set_counters(state, text.size());
}
BENCHMARK(BM_DxfReadTextInCodePage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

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
