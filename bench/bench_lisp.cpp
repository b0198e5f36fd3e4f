// LISP: a counting loop of a million iterations (goal under 0.5 s) and 100,000 lines made
// with ENTMAKE (goal under 1 s), both run as typed LISP on a new drawing.
#include <benchmark/benchmark.h>

#include "engine/lisp/session_lisp.h"
#include "engine/session/operations.h"

namespace {

using namespace quodra;

void run_lisp(benchmark::State& state, const char* code) {
  for (auto _ : state) {
    state.PauseTiming();
    engine::Session s = engine::new_session();
    engine::new_drawing_document(s, false);
    state.ResumeTiming();
    auto r = lisp::eval_lisp_with_inputs(s, code, {});
    if (!r || r->error || r->yielded) state.SkipWithError("the routine failed");
    benchmark::DoNotOptimize(r);
  }
}

void BM_LispCountingLoop(benchmark::State& state) { run_lisp(state, "(setq i 0) (repeat 1000000 (setq i (1+ i)))"); }
BENCHMARK(BM_LispCountingLoop)->Unit(benchmark::kMillisecond);

void BM_LispEntmakeLines(benchmark::State& state) {
  run_lisp(state,
           "(setq i 0) (repeat 100000 (entmake (list '(0 . \"LINE\") (list 10 i 0.0 0.0) (list 11 i 1.0 0.0))) "
           "(setq i (1+ i)))");
}
BENCHMARK(BM_LispEntmakeLines)->Unit(benchmark::kMillisecond);

}  // namespace
