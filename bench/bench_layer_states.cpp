// Layer-state files: importing N states, up to a million, into a drawing that already
// holds N states, every other one of a name the file brings again. Each imported state
// replaces the drawing's state of its name, so the time should grow with N alone.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include "doc/drawing.h"
#include "engine/session/operations.h"

namespace {

using namespace quodra;

std::filesystem::path state_file(std::int64_t states) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("quodra-bench-layerstates-" + std::to_string(::getpid()) + "-" + std::to_string(states) + ".json");
  std::ofstream out(path);
  out << R"({"version":1,"states":[)";
  for (std::int64_t i = 0; i < states; ++i) out << (i ? "," : "") << R"({"name":"S)" << i << R"(","layers":[]})";
  out << "]}\n";
  return path;
}

void BM_ImportLayerStates(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  const std::filesystem::path file = state_file(n);
  std::optional<engine::Session> s;
  for (auto _ : state) {
    state.PauseTiming();
    s.emplace(engine::new_session());
    engine::new_drawing_document(*s, false);
    doc::Drawing& d = doc::drawing_make_mut(s->current_document()->drawing);
    for (std::int64_t i = 0; i < n; ++i)
      d.layer_states.push_back(doc::LayerState{"S" + std::to_string(i % 2 ? i : n + i), {}});
    state.ResumeTiming();
    auto r = engine::run_command_handler(*s, "layerstate.import", nlohmann::json{{"path", file.string()}});
    if (!r) state.SkipWithError(r.error().text().c_str());
    benchmark::DoNotOptimize(s->current_document());
  }
  state.counters["states"] = static_cast<double>(s->current_document()->drawing->layer_states.size());
  state.SetComplexityN(n);
  std::filesystem::remove(file);
}
BENCHMARK(BM_ImportLayerStates)
    ->Arg(125000)
    ->Arg(250000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity(benchmark::oN);

}  // namespace
