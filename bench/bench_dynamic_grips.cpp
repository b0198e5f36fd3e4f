// Dragging a dynamic block's distance arrow: what the canvas asks for on every cursor
// move (the grip edit's preview, which evaluates the reference again on a copy of the
// drawing) and the drag itself, for a block of 500 objects.
#include <benchmark/benchmark.h>

#include "doc/drawing_lookup.h"
#include "doc/dynamic/dynamic_block_fixture.h"
#include "doc/dynamic/dynamic_blocks.h"
#include "engine/cmd/dynblock/dynamic_grip_command.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/session/session_preview.h"

namespace {

using namespace quodra;

constexpr doc::Handle kBenchDoor{0x60};

// The door block with extra lines up to `objects` entities in all.
doc::Drawing door_of(int objects) {
  doc::Drawing d = doc::testing::door_drawing();
  doc::BlockDefinition b = *doc::block_by_name(d, "DOOR");
  for (int i = 3; i < objects; ++i)
    b.entities.upsert(doc::testing::line(0x1000u + std::uint64_t(i), {0, 0.01 * i, 0}, {1, 0.01 * i, 0}, 1000 + i));
  d.blocks["DOOR"] = std::make_shared<const doc::BlockDefinition>(std::move(b));
  d.handle_seed = 0x10000;
  return d;
}

void BM_DynamicGripDragPreview(benchmark::State& state) {
  engine::Session s = engine::new_session();
  engine::add_document(s, std::make_shared<const doc::Drawing>(door_of(int(state.range(0)))), "Door", std::nullopt);
  const std::vector<doc::DynamicGrip> grips = doc::dynamic_block_grips(*s.current_document()->drawing, kBenchDoor);
  const doc::DynamicGrip& arrow = grips.back();
  if (!engine::start_grip_drag(s, kBenchDoor, std::uint32_t(arrow.node), engine::dynamic_grip_point_index(arrow))) {
    state.SkipWithError("the grip edit did not start");
    return;
  }
  double x = 102;
  for (auto _ : state) {
    x = x > 104 ? 102 : x + 0.01;
    benchmark::DoNotOptimize(engine::session_preview(s, {x, 1}));
  }
}
BENCHMARK(BM_DynamicGripDragPreview)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_DynamicGripDragCommit(benchmark::State& state) {
  const doc::Drawing d = door_of(int(state.range(0)));
  for (auto _ : state) {
    doc::Drawing copy = d;
    benchmark::DoNotOptimize(doc::drag_dynamic_block_grip(copy, kBenchDoor, 4, doc::GripPart::End, 103, 1));
  }
}
BENCHMARK(BM_DynamicGripDragCommit)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
