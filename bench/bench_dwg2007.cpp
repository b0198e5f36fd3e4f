// DWG 2007 files: writing and reading a drawing of many lines, where the container's
// error-correcting code covers every page byte.
#include <benchmark/benchmark.h>

#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/object_codec.h"

namespace {

using quodra::dwg::DwgDocument;
using quodra::dwg::DwgObject;
using quodra::dxf::DxfPair;

// Writes an empty document and reads it back to get one whose objects include the *Model_Space
// block record, then appends n lines owned by that record.
DwgDocument lines_2007(std::size_t n) {
  DwgDocument doc = quodra::dwg::read_dwg(*quodra::dwg::write_dwg(DwgDocument{}))->document;
  // Set after the round trip, so the 2007 container is used only when the caller writes the
  // finished document.
  doc.version = quodra::dwg::DwgFileVersion::R2007;
  std::uint64_t model = 0;
  for (const auto& o : doc.objects)
    if (o.type == "BLOCK_RECORD" && quodra::dwg::record_name(o) == "*Model_Space") model = o.handle;
  for (std::size_t i = 0; i < n; ++i) {
    DwgObject o;
    o.type = "LINE";
    o.is_entity = true;
    // The owner is given twice, here and in the 330 pair below, and the two must name the same
    // record.
    o.owner = model;
    // Line i runs from (i, 0) to (i + 1, 2), so no two lines have the same coordinates.
    const double x = double(i);
    o.pairs = {quodra::dwg::handle_pair(330, model), DxfPair::text(100, "AcDbEntity"), DxfPair::text(8, "0"),
               DxfPair::text(100, "AcDbLine"), DxfPair::real(10, x), DxfPair::real(20, 0), DxfPair::real(30, 0),
               DxfPair::real(11, x + 1), DxfPair::real(21, 2), DxfPair::real(31, 0)};
    doc.objects.push_back(std::move(o));
  }
  return doc;
}

// The document is built once before the loop, so only the writing is timed.
void BM_Dwg2007WriteLines(benchmark::State& state) {
  const DwgDocument doc = lines_2007(std::size_t(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(quodra::dwg::write_dwg(doc));
  // Counts lines rather than files: 3 iterations over 100,000 lines report 300,000 items.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Dwg2007WriteLines)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Dwg2007ReadLines(benchmark::State& state) {
  // Building and writing happen once, outside the timing; each iteration then reads the same
  // bytes.
  const auto bytes = *quodra::dwg::write_dwg(lines_2007(std::size_t(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(quodra::dwg::read_dwg(bytes));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // The byte rate is measured on the size of the file as written, not on the pairs it unpacks to.
  state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
}
BENCHMARK(BM_Dwg2007ReadLines)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
