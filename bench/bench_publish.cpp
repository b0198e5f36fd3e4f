// PUBLISH of 20 layouts of the mixed benchmark drawing (../shared/bench/gen_perf.py,
// found through QUODRA_DXF_BENCH_DATA) to one PDF: each layout an A3 sheet whose
// viewport shows the whole of model space, so every page draws all 100,000 entities;
// the PDF is written to a file in the temporary folder and removed afterwards.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/drawing_lookup.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "io/dxf_read/dxf_reader.h"
#include "render/entity_extents.h"

namespace {

// Reads the drawing, replaces its layouts with twenty sheets framed on the model's extents, and
// times the publish command on the result. The prepared drawing is kept in a static, so reading
// and layout setup happen once and outside the timing. A failed read yields null, which the
// benchmark turns into a skip with a message.
std::shared_ptr<const quodra::doc::Drawing> twenty_sheets() {
  static std::shared_ptr<const quodra::doc::Drawing> d = []() -> std::shared_ptr<const quodra::doc::Drawing> {
    const char* dir = std::getenv("QUODRA_DXF_BENCH_DATA");
    auto path = (std::filesystem::path(dir ? dir : "dxf-bench/data") / "mixed100k.dxf").string();
    auto r = quodra::io::read_dxf_file(path);
    if (!r) return nullptr;
    quodra::doc::Drawing& drawing = *r;
    quodra::geom::Extents box;
    bool any = false;
    drawing.model.for_each([&](const quodra::doc::Entity& e) {
      quodra::geom::Extents x = quodra::render::entity_extents(drawing, e);
      // A maximum below the minimum marks an entity without extents; merging it would distort the
      // box.
      if (x.max.x < x.min.x) return;
      // The first usable extents are taken whole, so the starting value of box never enters the
      // union.
      box = any ? quodra::geom::Extents{{std::min(box.min.x, x.min.x), std::min(box.min.y, x.min.y)},
                                        {std::max(box.max.x, x.max.x), std::max(box.max.y, x.max.y)}}
                : x;
      any = true;
    });
    drawing.layouts.clear();
    for (int i = 1; i <= 20; ++i) {
      const std::string name = fmt::format("Sheet {}", i);
      quodra::doc::DrawingLayout layout = quodra::doc::new_layout(name, i);
      layout.plot_settings.paper = "ISO A3 (297.00 x 420.00 MM)";
      layout.plot_settings.width_mm = 297;
      layout.plot_settings.height_mm = 420;
      layout.plot_settings.paper_mm = true;
      drawing.layouts.push_back(std::move(layout));
      quodra::doc::Viewport vp;
      // A window of 400 × 277 about this centre spans 10 to 410 and 10 to 287, leaving a margin of
      // 10 on a 420 × 297 sheet.
      vp.center = {210, 148.5, 0};
      vp.width = 400;
      vp.height = 277;
      vp.id = 2;
      vp.view_center = {(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2};
      // Takes the larger of the model's height and the height its width needs at the viewport's
      // proportions. A model 1000 wide and 500 high needs 1000 * 277 / 400 = 692.5, so 692.5 is
      // used and the full width fits.
      vp.view_height = std::max(box.max.y - box.min.y, (box.max.x - box.min.x) * 277 / 400);
      (void)quodra::doc::add_entity(drawing, quodra::doc::Space::paper(name), quodra::doc::Common{}, vp);
    }
    return std::make_shared<const quodra::doc::Drawing>(std::move(drawing));
  }();
  return d;
}

void BM_Publish20LayoutsMixed100k(benchmark::State& state) {
  auto drawing = twenty_sheets();
  if (!drawing) {
    state.SkipWithError("missing mixed100k.dxf: generate it with gen_perf.py");
    return;
  }
  quodra::engine::Session session = quodra::engine::new_session();
  session.documents.push_back(quodra::engine::new_document_slot(drawing, "mixed100k.dxf", std::nullopt));
  // The command works on the session's current document, so the slot added by hand must be made
  // current.
  session.current = 0;
  const std::string path = (std::filesystem::temp_directory_path() / "quodra_bench_publish.pdf").string();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto r = quodra::engine::run_command_handler(session, "publish", {{"single", true}, {"path", path}});
    if (!r) {
      state.SkipWithError(r.error().text().c_str());
      return;
    }
    bytes = (*r)["bytes"].get<std::size_t>();
    benchmark::DoNotOptimize(bytes);
  }
  // With an error code, a failed removal does not throw and the result is still reported.
  std::error_code ec;
  std::filesystem::remove(path, ec);
  state.counters["bytes"] = double(bytes);
}
// One pass is enough work to time: twenty pages of 100,000 entities make two million drawn.
BENCHMARK(BM_Publish20LayoutsMixed100k)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
