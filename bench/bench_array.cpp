// Arrays by structured call: a 1,000 × 1,000 rectangular array of one line made as
// plain copies (goal: under 1 s and 400 MB), and the column count of an associative
// 100 × 100 array changed (goal: under 100 ms).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace {

using namespace quodra;

// Times two array commands run through engine::run_command_handler on a session whose drawing
// holds one line. The constructor keeps the drawing as it stands once the line is in it, and
// reset() goes back to that. The plain benchmark resets after each pass, while the associative one
// makes its array once and then keeps editing it.
struct OneLine {
  engine::Session s = engine::new_session();
  engine::DrawingPtr original;
  std::string line;
  OneLine() {
    engine::new_drawing_document(s, false);
    s.settings.maxarray = 2'000'000;
    doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
    line = doc::handle_hex(*doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {1, 1, 0}}));
    original = s.current_document()->drawing;
  }
  void reset() {
    s.current_document()->drawing = original;
    s.current_document()->undo = {};
  }
};

void BM_PlainRectangularArray(benchmark::State& state) {
  OneLine f;
  const nlohmann::json args{{"handles", {f.line}}, {"rows", 1000},       {"cols", 1000},
                            {"colSpacing", 2},     {"rowSpacing", 2},    {"associative", false}};
  for (auto _ : state) {
    auto r = engine::run_command_handler(f.s, "arrayrect", args);
    // 1,000 × 1,000 gives 1,000,000 cells; the source line fills one, leaving 999,999 created.
    if (!r || (*r)["created"] != 999'999) state.SkipWithError("array failed");
    state.PauseTiming();
    f.reset();
    state.ResumeTiming();
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  // On Linux ru_maxrss is in kilobytes, hence the division. It is the peak of the whole process,
  // so benchmarks run earlier count too.
  state.counters["peak_MB"] = double(ru.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_PlainRectangularArray)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AssociativeArrayEdit(benchmark::State& state) {
  OneLine f;
  auto made = engine::run_command_handler(
      f.s, "arrayrect", {{"handles", {f.line}}, {"rows", 100}, {"cols", 100}, {"associative", true}});
  if (!made) {
    state.SkipWithError("array failed");
    return;
  }
  const std::string handle = (*made)["handle"];
  f.original = f.s.current_document()->drawing;
  int cols = 101;
  for (auto _ : state) {
    auto r = engine::run_command_handler(f.s, "arrayedit", {{"handle", handle}, {"cols", cols}});
    if (!r) state.SkipWithError("edit failed");
    // Goes 100 to 101, then 99, then 101, so no edit asks for the column count already there.
    cols = cols == 101 ? 99 : 101;
  }
}
BENCHMARK(BM_AssociativeArrayEdit)->Unit(benchmark::kMillisecond);

}  // namespace
