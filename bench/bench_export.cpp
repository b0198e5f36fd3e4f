// PDF, PNG and SVG output of the mixed benchmark drawing of ../shared/bench/gen_perf.py
// (100,000 lines, circles, arcs, polylines and texts), read once; found through
// QUODRA_DXF_BENCH_DATA (default: dxf-bench/data under the working directory).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "io/dxf_read/dxf_reader.h"
#include "io/export/export.h"

namespace {

const quodra::doc::Drawing* mixed100k() {
  static std::unique_ptr<quodra::doc::Drawing> d = [] {
    const char* dir = std::getenv("QUODRA_DXF_BENCH_DATA");
    auto path = (std::filesystem::path(dir ? dir : "dxf-bench/data") / "mixed100k.dxf").string();
    auto r = quodra::io::read_dxf_file(path);
    return r ? std::make_unique<quodra::doc::Drawing>(std::move(*r)) : nullptr;
  }();
  return d.get();
}

template <class F>
void run(benchmark::State& state, F&& output) {
  const quodra::doc::Drawing* d = mixed100k();
  if (!d) {
    state.SkipWithError("missing mixed100k.dxf: generate it with gen_perf.py");
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = output(*d);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = double(bytes);
}

void BM_ExportPdfMixed100k(benchmark::State& state) {
  run(state, [](const quodra::doc::Drawing& d) {
    auto pdf = quodra::io::export_pdf_bytes(d, std::nullopt, quodra::io::ExportOptions{});
    return pdf ? pdf->size() : 0;
  });
}
BENCHMARK(BM_ExportPdfMixed100k)->Unit(benchmark::kMillisecond);

void BM_ExportPng1000Mixed100k(benchmark::State& state) {
  run(state, [](const quodra::doc::Drawing& d) {
    auto png = quodra::io::export_png_bytes(d, std::nullopt, 1000, 1000, std::nullopt);
    return png ? png->size() : 0;
  });
}
BENCHMARK(BM_ExportPng1000Mixed100k)->Unit(benchmark::kMillisecond);

void BM_ExportSvgMixed100k(benchmark::State& state) {
  run(state, [](const quodra::doc::Drawing& d) {
    return quodra::io::export_svg_text(d, std::nullopt, std::nullopt, true).size();
  });
}
BENCHMARK(BM_ExportSvgMixed100k)->Unit(benchmark::kMillisecond);

}  // namespace
