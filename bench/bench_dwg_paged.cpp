// DWG files of the paged family (2004 to 2018): the LZ77 code of one page, and a whole
// drawing of many lines written and read as 2018, as a save and an open in that version do.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/object_codec.h"
#include "dwg/codec/r2004/lz77.h"

namespace {

using quodra::dwg::DwgDocument;
using quodra::dwg::DwgObject;
using quodra::dxf::DxfPair;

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

DwgDocument lines_2018(std::size_t n) {
  DwgDocument doc = quodra::dwg::read_dwg(*quodra::dwg::write_dwg(DwgDocument{}))->document;
  doc.version = quodra::dwg::DwgFileVersion::R2018;
  std::uint64_t model = 0;
  for (const auto& o : doc.objects)
    if (o.type == "BLOCK_RECORD" && quodra::dwg::record_name(o) == "*Model_Space") model = o.handle;
  for (std::size_t i = 0; i < n; ++i) {
    DwgObject o;
    o.type = "LINE";
    o.is_entity = true;
    o.owner = model;
    const double x = double(i);
    o.pairs = {quodra::dwg::handle_pair(330, model), DxfPair::text(100, "AcDbEntity"), DxfPair::text(8, "0"),
               DxfPair::text(100, "AcDbLine"), DxfPair::real(10, x), DxfPair::real(20, 0), DxfPair::real(30, 0),
               DxfPair::real(11, x + 1), DxfPair::real(21, 2), DxfPair::real(31, 0)};
    doc.objects.push_back(std::move(o));
  }
  return doc;
}

void BM_Dwg2018WriteLines(benchmark::State& state) {
  const DwgDocument doc = lines_2018(std::size_t(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(quodra::dwg::write_dwg(doc));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Dwg2018WriteLines)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Dwg2018ReadLines(benchmark::State& state) {
  const auto bytes = *quodra::dwg::write_dwg(lines_2018(std::size_t(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(quodra::dwg::read_dwg(bytes));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Dwg2018ReadLines)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
