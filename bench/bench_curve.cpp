// OFFSET of a polyline of 100,000 vertices through the structured call, as scripts and
// agents run it: the side test, the offset with its corner joins, and the one undo step.
#include <benchmark/benchmark.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "geom/offset/offset_polyline.h"

namespace {

using namespace quodra;

// A gently waving line: every corner turns, none folds back within the distance.
doc::LwPolyline waving_line(int n) {
  doc::LwPolyline pl;
  pl.vertices.reserve(n);
  for (int i = 0; i < n; ++i) pl.vertices.push_back({{i * 1.0, 20.0 * std::sin(i * 0.05)}});
  return pl;
}

void BM_OffsetLongPolyline(benchmark::State& state) {
  engine::Session s = engine::new_session();
  engine::new_drawing_document(s, false);
  engine::DocumentSlot& doc = *s.current_document();
  const doc::LwPolyline pl = waving_line(static_cast<int>(state.range(0)));
  const doc::Handle h =
      *doc::add_entity(doc::drawing_make_mut(doc.drawing), doc::Space::model(), doc::default_common(), pl);
  const engine::DrawingPtr original = doc.drawing;
  const nlohmann::json args{{"handle", doc::handle_hex(h)}, {"distance", 0.5}, {"side", {0.0, 30.0}}};
  for (auto _ : state) {
    auto r = engine::run_command_handler(s, "offset", args);
    if (!r) state.SkipWithError(r.error().text().c_str());
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    doc.drawing = original;
    doc.undo = {};
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OffsetLongPolyline)->Arg(100000)->Unit(benchmark::kMillisecond);

// The kernel's offset of the same polyline alone, to tell its share from the command's.
void BM_OffsetLongPolylineKernel(benchmark::State& state) {
  const doc::LwPolyline pl = waving_line(static_cast<int>(state.range(0)));
  const geom::BulgePolyline source{pl.vertices, false};
  for (auto _ : state) benchmark::DoNotOptimize(geom::offset_polyline(source, 0.5, geom::OffsetGapType::Extend));
}
BENCHMARK(BM_OffsetLongPolylineKernel)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
