// The DXF reader opening the benchmark drawings of ../shared/bench/gen_perf.py into a
// complete drawing. The drawings are generated once into a build directory:
//   mkdir -p BUILD/dxf-bench/data && (cd BUILD/dxf-bench && /usr/bin/python3 ../../../shared/bench/gen_perf.py)
// and found through QUODRA_DXF_BENCH_DATA (default: dxf-bench/data under the working
// directory). Peak memory of a whole process: BUILD/src/io/dxf_open FILE.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "io/dxf_read/dxf_reader.h"

namespace {

std::string bench_file(const char* name) {
  const char* dir = std::getenv("QUODRA_DXF_BENCH_DATA");
  return (std::filesystem::path(dir ? dir : "dxf-bench/data") / name).string();
}

void open_file(benchmark::State& state, const char* name) {
  const std::string path = bench_file(name);
  if (!std::filesystem::exists(path)) {
    state.SkipWithError(("missing " + path + ": generate it with gen_perf.py").c_str());
    return;
  }
  std::size_t entities = 0;
  for (auto _ : state) {
    auto d = quodra::io::read_dxf_file(path);
    if (!d) {
      state.SkipWithError(d.error().message.c_str());
      return;
    }
    entities = d->model.count();
    benchmark::DoNotOptimize(d);
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["entities"] = double(entities);
  state.counters["peak_MB"] = double(ru.ru_maxrss) / 1024.0;
}

void BM_DxfOpenMixed100k(benchmark::State& state) { open_file(state, "mixed100k.dxf"); }
BENCHMARK(BM_DxfOpenMixed100k)->Unit(benchmark::kMillisecond);

void BM_DxfOpenMixed100kBinary(benchmark::State& state) { open_file(state, "mixed100k_bin.dxf"); }
BENCHMARK(BM_DxfOpenMixed100kBinary)->Unit(benchmark::kMillisecond);

void BM_DxfOpenLines1m(benchmark::State& state) { open_file(state, "lines1m.dxf"); }
BENCHMARK(BM_DxfOpenLines1m)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
