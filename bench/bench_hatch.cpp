// Hatching: the boundary search around a picked point in drawings of growing size, and
// reading a large pattern file.
#include <benchmark/benchmark.h>

#include <string>

#include "doc/drawing.h"
#include "doc/pat_file.h"
#include "engine/cmd/hatch/hatch_boundary.h"
#include "engine/session/operations.h"

namespace {

using namespace quodra;

// n × n closed squares, each with a circle island; the pick lands in the last square.
engine::Session grid_session(int n) {
  engine::Session s = engine::new_session();
  engine::new_drawing_document(s, false);
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // A pitch of 12 for squares 10 wide leaves gaps of 2, so no outline touches its neighbour.
      double x = 12.0 * i, y = 12.0 * j;
      doc::LwPolyline p;
      p.vertices = {{{x, y}, 0, 0, 0}, {{x + 10, y}, 0, 0, 0}, {{x + 10, y + 10}, 0, 0, 0}, {{x, y + 10}, 0, 0, 0}};
      p.closed = true;
      (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), p);
      (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Circle{{x + 5, y + 5, 0}, 2});
    }
  return s;
}

void BM_HatchBoundaryAtPoint(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  engine::Session s = grid_session(n);
  // One unit in from the last square's lower left corner: n = 4 gives (37, 37) in the square from
  // 36 to 46. Its circle, radius 2 around (41, 41), is about 5.7 away from centre to pick, so the
  // pick falls between outline and island.
  const geom::Vec2 pick{12.0 * (n - 1) + 1, 12.0 * (n - 1) + 1};
  for (auto _ : state) {
    auto loops = engine::hatch_boundaries_at_point(s, pick);
    // Outline plus island make two loops; any other result ends the run as an error.
    if (!loops || loops->size() != 2) state.SkipWithError("unexpected boundary");
    benchmark::DoNotOptimize(loops);
  }
  // Two entities per cell, so n = 32 counts 2048 items per search.
  state.SetItemsProcessed(state.iterations() * 2 * n * n);
}
BENCHMARK(BM_HatchBoundaryAtPoint)->Arg(4)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_ParsePatFile(benchmark::State& state) {
  std::string text;
  // Built before timing starts; each pattern pairs a dashed line family with an undashed one.
  for (int i = 0; i < 4000; ++i)
    text += "*P" + std::to_string(i) + ",a pattern\n45, 0,0, 0,.125, .25,-.125\n135, 0,0, 0,.125\n";
  for (auto _ : state) benchmark::DoNotOptimize(doc::parse_pat_file(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParsePatFile)->Unit(benchmark::kMillisecond);

}  // namespace
