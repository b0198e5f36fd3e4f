// PDF, PNG and SVG output of the mixed benchmark drawing of ../shared/bench/gen_perf.py
// (100,000 lines, circles, arcs, polylines and texts), read once; found through
// QUODRA_DXF_BENCH_DATA (default: dxf-bench/data under the working directory).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "io/dxf_read/dxf_reader.h"
#include "io/export/export.h"
#include "render/entity_extents.h"
#include "render/raster_output.h"
#include "render/render_view.h"

namespace {

// Four benchmarks share one drawing, read from disk on first use and kept for the life of the
// process, so parsing stays outside their timed loops. Three of them hand `run` a lambda that
// produces a complete output and returns its size in bytes; the other prepares a display list
// beforehand and times the last stage alone. A failed read is remembered as null for whatever
// reason it failed, so later callers skip too instead of trying again.
const quodra::doc::Drawing* mixed100k_file() {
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
  const quodra::doc::Drawing* d = mixed100k_file();
  if (!d) {
    state.SkipWithError("missing mixed100k.dxf: generate it with gen_perf.py");
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    // The size of the last pass is what the counter reports. The PDF and PNG lambdas return 0 when
    // the export fails, so a zero there marks a failure that did not stop the run.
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

// The rasteriser and PNG encoder alone, on a display list of the drawing rendered once
// (curves flattened to a quarter pixel, as the picture export does).
void BM_RenderPng1000Mixed100k(benchmark::State& state) {
  const quodra::doc::Drawing* d = mixed100k_file();
  if (!d) {
    state.SkipWithError("missing mixed100k.dxf: generate it with gen_perf.py");
    return;
  }
  // Static because the library may call this function several times while it settles the iteration
  // count; the list is then rendered once. The lambda runs during that first initialisation, so
  // capturing the local `d` by reference is sound.
  static const quodra::render::DisplayList list = [&] {
    const quodra::geom::Extents box = quodra::render::space_extents(*d, std::nullopt);
    quodra::render::RenderOptions o;
    if (!box.is_empty()) {
      const quodra::render::ImageView v = quodra::render::fit_view_to_image(box, 1000, 1000, 0.05);
      // Dividing by the scale turns pixels into drawing units: at 2 pixels per unit, a quarter
      // pixel is 0.125 units. The larger value wins, so a coarser default tolerance is kept. An
      // empty box skips this and leaves the default.
      o.curve_tolerance = std::max(o.curve_tolerance, 0.25 / v.scale);
    }
    return quodra::render::render_view(*d, std::nullopt, o, false);
  }();
  const quodra::render::ImageView view = quodra::render::fit_view_to_image(list.extents, 1000, 1000, 0.05);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto png = quodra::render::render_png(list, view, quodra::render::RasterStyle{});
    bytes = png ? png->size() : 0;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_RenderPng1000Mixed100k)->Unit(benchmark::kMillisecond);

void BM_ExportSvgMixed100k(benchmark::State& state) {
  run(state, [](const quodra::doc::Drawing& d) {
    return quodra::io::export_svg_text(d, std::nullopt, std::nullopt, true).size();
  });
}
BENCHMARK(BM_ExportSvgMixed100k)->Unit(benchmark::kMillisecond);

}  // namespace
