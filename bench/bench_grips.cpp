// Grip stretching as the hot-grip preview does it on every cursor move: 1000 selected
// lines in a chain, every shared end hot, planned against all of them.
#include <benchmark/benchmark.h>

#include "doc/drawing.h"
#include "engine/cmd/grip/grip_commands.h"
#include "engine/session/operations.h"

namespace {

using namespace quodra;

void BM_PlanGripStretchChain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  engine::Session s = engine::new_session();
  engine::new_drawing_document(s, false);
  engine::DocumentSlot& doc = *s.current_document();
  doc::Drawing& d = doc::drawing_make_mut(doc.drawing);
  std::vector<doc::Handle> handles;
  std::vector<engine::GripRef> grips;
  for (int i = 0; i < n; ++i) {
    auto h = doc::add_entity(d, doc::Space::model(), doc::default_common(),
                             doc::Line{{double(i), 0, 0}, {double(i + 1), 0, 0}});
    handles.push_back(*h);
    grips.emplace_back(*h, 2);
  }
  doc.selection = handles;
  for (auto _ : state) {
    auto plan = engine::plan_grip_stretch(s, grips, handles, {0.5, 0.5});
    benchmark::DoNotOptimize(plan);
  }
}
BENCHMARK(BM_PlanGripStretchChain)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
