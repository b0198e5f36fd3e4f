// The LZ77 code of one page of the paged DWG files (2004 to 2018); whole files are timed
// in bench_dwg_file.cpp.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "dwg/codec/r2004/lz77.h"

namespace {

// A page of record-like bytes: short repeats at varying distances among noise.
std::vector<std::uint8_t> page_bytes() {
  std::mt19937 rng(3);
  std::vector<std::uint8_t> b;
  b.reserve(0x7400);
  while (b.size() < 0x7400) {
    if (b.size() > 64 && rng() % 3 != 0) {
      const std::size_t d = 1 + rng() % 600, n = 3 + rng() % 20;
      for (std::size_t i = 0; i < n; ++i) b.push_back(b[b.size() - d]);
    } else {
      for (int i = 0; i < 6; ++i) b.push_back(std::uint8_t(rng()));
    }
  }
  b.resize(0x7400);
  return b;
}

void BM_Lz77CompressPage(benchmark::State& state) {
  const auto page = page_bytes();
  for (auto _ : state) benchmark::DoNotOptimize(quodra::dwg::r2004::lz77_compress(page));
  state.SetBytesProcessed(state.iterations() * std::int64_t(page.size()));
}
BENCHMARK(BM_Lz77CompressPage);

void BM_Lz77DecompressPage(benchmark::State& state) {
  const auto page = page_bytes();
  const auto packed = quodra::dwg::r2004::lz77_compress(page);
  for (auto _ : state) benchmark::DoNotOptimize(quodra::dwg::r2004::lz77_decompress(packed, page.size()));
  state.SetBytesProcessed(state.iterations() * std::int64_t(page.size()));
}
BENCHMARK(BM_Lz77DecompressPage);

}  // namespace
