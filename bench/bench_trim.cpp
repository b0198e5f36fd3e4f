// TRIM: one pick on a 100,000-entity drawing, of which 10,000 are cutting edges (a list
// of chosen edges, and every object as an edge). The target is under 20 ms a pick.
// Also the trim of a hatch with a thousand circular islands, whose new loops follow
// the islands' arcs.
#include <benchmark/benchmark.h>

#include <vector>

#include "doc/drawing.h"
#include "engine/cmd/trim/trim_entry.h"
#include "engine/cmd/trim/trim_geometry.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace {

using namespace quodra;

struct TrimDrawing {
  engine::Session session = engine::new_session();
  std::vector<doc::Handle> edges;
  doc::Handle target;
};

// A grid of 90,000 short horizontal lines and 10,000 vertical cutting lines across
// rows of them; the target is one horizontal line crossed by an edge.
TrimDrawing& trim_drawing() {
  static TrimDrawing t = [] {
    TrimDrawing t;
    engine::new_drawing_document(t.session, false);
    doc::Drawing& d = doc::drawing_make_mut(t.session.current_document()->drawing);
    const doc::Common c = doc::default_common();
    for (int i = 0; i < 90000; ++i) {
      const double x = (i % 300) * 10.0, y = (i / 300) * 10.0;
      const doc::Handle h = *doc::add_entity(d, doc::Space::model(), c, doc::Line{{x, y, 0}, {x + 8, y, 0}});
      if (i == 45150) t.target = h;
    }
    for (int i = 0; i < 10000; ++i) {
      const double x = (i % 300) * 10.0 + 3, y = (i / 300) * 90.0;
      t.edges.push_back(*doc::add_entity(d, doc::Space::model(), c, doc::Line{{x, y - 1, 0}, {x, y + 95, 0}}));
    }
    return t;
  }();
  return t;
}

void run_picks(benchmark::State& state, bool listed) {
  TrimDrawing& t = trim_drawing();
  engine::DocumentSlot& slot = *t.session.current_document();
  const engine::DrawingPtr before = slot.drawing;
  const engine::TrimEdges edges{listed ? std::optional(t.edges) : std::nullopt, false};
  for (auto _ : state) {
    auto r = engine::trim_object_at_pick(t.session, t.target, {1501, 1500}, edges);
    if (!r || r->size() != 1) state.SkipWithError("the pick did not trim the line at its edge");
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    slot.drawing = before;
    state.ResumeTiming();
  }
}

void BM_TrimPickListedEdges(benchmark::State& state) { run_picks(state, true); }
void BM_TrimPickEveryObject(benchmark::State& state) { run_picks(state, false); }
BENCHMARK(BM_TrimPickListedEdges)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrimPickEveryObject)->Unit(benchmark::kMillisecond);

// A 1000-unit square with 32 × 32 islands of radius 5, cut down the middle.
void BM_TrimHatchWithCircularIslands(benchmark::State& state) {
  doc::Hatch h;
  h.loops.push_back({{{{0, 0}}, {{1000, 0}}, {{1000, 1000}}, {{0, 1000}}}, true, {}});
  for (int i = 0; i < 32; ++i)
    for (int j = 0; j < 32; ++j) {
      const double x = 15.0 + i * 31.0, y = 15.0 + j * 31.0;
      h.loops.push_back({{{{x - 5, y}, 1, 0, 0}, {{x + 5, y}, 1, 0, 0}}, false, {}});
    }
  const engine::EdgeSegments cut{geom::LineGeom{{500, -10}, {500, 1010}}};
  for (auto _ : state) {
    auto r = engine::trim_geometry_at_pick(h, cut, {1, 1});
    if (!r || r->size() != 1) state.SkipWithError("the hatch was not trimmed");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_TrimHatchWithCircularIslands)->Unit(benchmark::kMillisecond);

}  // namespace
