// Scripts: a script of N LINE lines run as the command line runs it, on a new drawing,
// for N of 10,000 to 80,000. A line should cost the same however long the script is, so
// that the time grows with N alone; the complexity reported shows how near that is.
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/session/operations.h"

namespace {

using namespace quodra;

std::string line_script(std::int64_t lines) {
  std::string text;
  for (std::int64_t i = 0; i < lines; ++i) text += "LINE " + std::to_string(i) + ",0 " + std::to_string(i) + ",1\n\n";
  return text;
}

void BM_ScriptOfLines(benchmark::State& state) {
  const std::string script = line_script(state.range(0));
  std::optional<engine::Session> s;
  for (auto _ : state) {
    state.PauseTiming();
    s.emplace(engine::new_session());  // the last run's drawing and undo steps go here, untimed
    engine::new_drawing_document(*s, false);
    state.ResumeTiming();
    if (!engine::run_script(*s, script)) state.SkipWithError("the script failed");
    benchmark::DoNotOptimize(s->current_document());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ScriptOfLines)->Arg(10000)->Arg(20000)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
