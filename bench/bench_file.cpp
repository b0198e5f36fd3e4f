// File commands: OVERKILL over many lines with duplicates and overlaps, and a save of
// a large drawing through the atomic write.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "doc/drawing.h"
#include "engine/cmd/file/drawing_codec.h"
#include "engine/cmd/file/file_ops.h"
#include "engine/cmd/file/overkill.h"
#include "engine/session/operations.h"

namespace {

using namespace quodra;

// Both benchmarks work on a session whose new document is filled with horizontal lines, 10 units
// long, in rows of four. OVERKILL gets a newly built session for each pass, so that a pass meets
// the full set of duplicates and not what an earlier one left. The save benchmark builds its
// session once and writes the same path over and over, so passes after the first find a file
// already there.
engine::Session session_with_lines(std::int64_t n) {
  engine::Session s = engine::new_session();
  engine::new_drawing_document(s, true);
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  for (std::int64_t i = 0; i < n; ++i) {
    // Integer division groups the lines into rows: i = 4 to 7 all get y = 1, with x spans 0 to 10
    // twice, 5 to 15 and 40 to 50.
    const double y = double(i / 4);
    // Per row: a line, its duplicate, one overlapping it and one elsewhere.
    const double x = double(i % 4 == 2 ? 5 : i % 4 == 3 ? 40 : 0);
    (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{x, y, 0}, {x + 10, y, 0}});
  }
  return s;
}

void BM_OverkillLines(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    engine::Session s = session_with_lines(state.range(0));
    state.ResumeTiming();
    auto counts = engine::run_overkill(s, std::nullopt, engine::OverkillOptions{});
    benchmark::DoNotOptimize(counts);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OverkillLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SaveDxf(benchmark::State& state) {
  engine::install_drawing_hooks();
  engine::Session s = session_with_lines(state.range(0));
  // The process id keeps benchmark runs going on at the same time from writing to one another's
  // file.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("quodra_bench_save_" + std::to_string(::getpid()) + ".dxf")).string();
  for (auto _ : state) {
    auto bytes = engine::save_drawing_to_path(s, "saveas", path, engine::FormatOptions{});
    benchmark::DoNotOptimize(bytes);
  }
  // With an error code, `remove` reports problems there instead of throwing, so an absent backup
  // file does no harm.
  std::error_code ec;
  std::filesystem::remove(path, ec);
  std::filesystem::remove(path + ".bak", ec);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveDxf)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
