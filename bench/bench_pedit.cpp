// PEDIT join of 100,000 end-to-end pieces through the structured call: the pieces are
// listed in shuffled order, so a scan from the front would be quadratic; the endpoint
// grid keeps the whole join (lookups, chaining, the rebuilt polyline and the removal
// of the absorbed pieces) well under a second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/session/operations.h"

namespace {

using namespace quodra;

void BM_PeditJoinManyPieces(benchmark::State& state) {
  engine::Session s = engine::new_session();
  engine::new_drawing_document(s, false);
  engine::DocumentSlot& doc = *s.current_document();
  const int n = static_cast<int>(state.range(0));
  doc::Drawing& d = doc::drawing_make_mut(doc.drawing);
  const doc::Common common = doc::default_common();
  auto at = [](int i) { return geom::Vec3{static_cast<double>(i), (i % 2) * 0.5, 0}; };
  const doc::Handle target = *doc::add_entity(d, doc::Space::model(), common, doc::LwPolyline{{{{0, 0}}, {{1, 0.5}}}});
  std::vector<doc::Handle> pieces;
  pieces.reserve(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    // Every third piece runs backwards, so that the join reverses some.
    doc::Line l = i % 3 ? doc::Line{at(i), at(i + 1)} : doc::Line{at(i + 1), at(i)};
    pieces.push_back(*doc::add_entity(d, doc::Space::model(), common, l));
  }
  std::shuffle(pieces.begin(), pieces.end(), std::mt19937(7));
  nlohmann::json list = nlohmann::json::array();
  for (doc::Handle h : pieces) list.push_back(doc::handle_hex(h));
  const nlohmann::json args{{"handle", doc::handle_hex(target)}, {"option", "join"}, {"handles2", std::move(list)}};
  const engine::DrawingPtr original = doc.drawing;
  for (auto _ : state) {
    auto r = engine::run_command_handler(s, "pedit", args);
    if (!r || (*r)["joined"] != n) state.SkipWithError(r ? "not every piece joined" : r.error().text().c_str());
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    doc.drawing = original;
    doc.undo = {};
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PeditJoinManyPieces)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
