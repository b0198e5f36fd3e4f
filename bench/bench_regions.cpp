// Region benchmarks: UNION of 1,000 regions that lie apart or nest inside one another,
// which should stay under a second.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace {

using namespace quodra;

doc::HatchLoop square(double x, double y, double size) {
  return doc::HatchLoop{{{{x, y}}, {{x + size, y}}, {{x + size, y + size}}, {{x, y + size}}}, true, {}};
}

// 1,000 squares in a 40 × 25 grid, or 1,000 squares one inside the next.
void BM_UnionThousandRegions(benchmark::State& state) {
  const bool nested = state.range(0) != 0;
  engine::Session s = engine::new_session();
  engine::new_drawing_document(s, false);
  engine::DocumentSlot& slot = *s.current_document();
  doc::Drawing& d = doc::drawing_make_mut(slot.drawing);
  nlohmann::json handles = nlohmann::json::array();
  for (int i = 0; i < 1000; ++i) {
    doc::HatchLoop loop = nested ? square(-i - 1.0, -i - 1.0, 2.0 * i + 2) : square(3.0 * (i % 40), 3.0 * (i / 40), 2);
    handles.push_back(doc::handle_hex(
        *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Region{{std::move(loop)}})));
  }
  const nlohmann::json args{{"handles", handles}};
  const engine::DrawingPtr before = slot.drawing;
  for (auto _ : state) {
    auto r = engine::run_command_handler(s, "union", args);
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    slot.drawing = before;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UnionThousandRegions)->Arg(0)->Arg(1)->ArgNames({"nested"})->Unit(benchmark::kMillisecond);

}  // namespace
