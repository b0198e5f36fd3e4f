// Whole DWG files: writing, reading and turning into DXF text a drawing of many lines,
// as a DWG save and open do, in the 2000 container, the 2007 one (whose error-correcting
// code covers every page byte) and the paged one of 2018.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/object_codec.h"

namespace {

using quodra::dwg::DwgDocument;
using quodra::dwg::DwgFileVersion;
using quodra::dwg::DwgObject;
using quodra::dxf::DxfPair;

// Takes its base objects from an empty document written and read back, so that the lines have a
// *Model_Space record to belong to. The version defaults to 2000, which the DXF benchmark relies
// on.
DwgDocument lines(std::size_t n, DwgFileVersion version = DwgFileVersion::R2000) {
  DwgDocument doc = quodra::dwg::read_dwg(*quodra::dwg::write_dwg(DwgDocument{}))->document;
  // Applied after the round trip, so the base objects come about the same way for every version
  // and only the caller's write differs.
  doc.version = version;
  std::uint64_t model = 0;
  for (const auto& o : doc.objects)
    if (o.type == "BLOCK_RECORD" && quodra::dwg::record_name(o) == "*Model_Space") model = o.handle;
  for (std::size_t i = 0; i < n; ++i) {
    DwgObject o;
    o.type = "LINE";
    o.is_entity = true;
    // Must name the same record as the 330 pair below.
    o.owner = model;
    const double x = double(i);
    o.pairs = {quodra::dwg::handle_pair(330, model), DxfPair::text(100, "AcDbEntity"), DxfPair::text(8, "0"),
               DxfPair::text(100, "AcDbLine"), DxfPair::real(10, x), DxfPair::real(20, 0), DxfPair::real(30, 0),
               DxfPair::real(11, x + 1), DxfPair::real(21, 2), DxfPair::real(31, 0)};
    doc.objects.push_back(std::move(o));
  }
  return doc;
}

// Arguments: the number of lines and the version.
void BM_DwgWriteLines(benchmark::State& state) {
  // Benchmark arguments are plain integers, so the version travels as its enum value and is cast
  // back here; versions() does the opposite cast.
  const DwgDocument doc = lines(std::size_t(state.range(0)), DwgFileVersion(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(quodra::dwg::write_dwg(doc));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DwgReadLines(benchmark::State& state) {
  // The file is made once, before the timing; the loop reads the same bytes each time.
  const auto bytes = *quodra::dwg::write_dwg(lines(std::size_t(state.range(0)), DwgFileVersion(state.range(1))));
  for (auto _ : state) benchmark::DoNotOptimize(quodra::dwg::read_dwg(bytes));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
}

// Registers one run for each container, all with 100,000 lines. Both the write and the read
// benchmark apply it, so their results can be compared version by version.
void versions(benchmark::internal::Benchmark* b) {
  for (DwgFileVersion v : {DwgFileVersion::R2000, DwgFileVersion::R2007, DwgFileVersion::R2018})
    b->Args({100000, std::int64_t(v)});
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_DwgWriteLines)->Apply(versions);
BENCHMARK(BM_DwgReadLines)->Apply(versions);

// Building, writing and reading the file come before the loop; only turning the document into DXF
// text is timed.
void BM_DwgDocumentToDxf(benchmark::State& state) {
  const auto read = quodra::dwg::read_dwg(*quodra::dwg::write_dwg(lines(std::size_t(state.range(0)))));
  for (auto _ : state) {
    std::size_t total = 0;
    // The callback only adds up the length of each piece and returns true. No text is kept, so the
    // cost of gathering it in memory stays out of the figure.
    auto r = quodra::dwg::write_document_dxf(read->document, [&](std::string_view s) {
      total += s.size();
      return true;
    });
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(total);
  }
  // The rate is in lines of the drawing, not in bytes of DXF text.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DwgDocumentToDxf)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
