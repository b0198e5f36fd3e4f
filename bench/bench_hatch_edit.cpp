// Hatch editing: outer/hole flags worked out again for many loops, and linking a hatch's
// loops to boundary objects in a space of growing size.
#include <benchmark/benchmark.h>

#include <vector>

#include "doc/drawing.h"
#include "engine/cmd/hatch/hatch_loop_edit.h"
#include "engine/session/operations.h"

namespace {

using namespace quodra;

std::vector<geom::PolyVertex> square(double x0, double y0, double x1, double y1) {
  return {{{x0, y0}, 0, 0, 0}, {{x1, y0}, 0, 0, 0}, {{x1, y1}, 0, 0, 0}, {{x0, y1}, 0, 0, 0}};
}

// A hatch of n - 1 squares in a row, each with a hole, gains one more square: every
// loop's flag is worked out again against every other loop.
void BM_HatchEditLoopFlags(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  doc::Hatch start;
  for (int i = 0; i + 1 < n / 2; ++i) {
    start.loops.push_back(doc::HatchLoop{square(12.0 * i, 0, 12.0 * i + 10, 10), true, {}});
    start.loops.push_back(doc::HatchLoop{square(12.0 * i + 2, 2, 12.0 * i + 4, 4), false, {}});
  }
  const std::vector<doc::HatchLoop> added{doc::HatchLoop{square(0, 20, 10, 30), true, {}}};
  for (auto _ : state) {
    doc::Hatch h = start;
    if (!engine::edit_hatch_loops(h, added, {})) state.SkipWithError("edit refused");
    benchmark::DoNotOptimize(h);
  }
}
BENCHMARK(BM_HatchEditLoopFlags)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// One square loop linked to the one polyline of its shape among n lines and n circles.
void BM_HatchEditLinkInSpace(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  engine::Session s = engine::new_session();
  engine::new_drawing_document(s, false);
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  for (int i = 0; i < n; ++i) {
    const double x = 3.0 * (i % 1000), y = 3.0 * (i / 1000);
    (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{x, y, 0}, {x + 1, y + 1, 0}});
    (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Circle{{x, y, 0}, 1});
  }
  doc::LwPolyline p;
  p.vertices = square(-50, -50, -40, -40);
  p.closed = true;
  (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), p);
  doc::Hatch h;
  h.loops = {doc::HatchLoop{square(-50, -50, -40, -40), true, {}}};
  const doc::Handle self = *doc::add_entity(d, doc::Space::model(), doc::default_common(), h);
  const doc::Drawing& drawing = *s.current_document()->drawing;
  for (auto _ : state) {
    doc::Hatch copy = h;
    std::size_t budget = 2000;
    if (engine::link_hatch_loops(drawing, self, copy, std::nullopt, budget) != 0) state.SkipWithError("not linked");
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_HatchEditLinkInSpace)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
