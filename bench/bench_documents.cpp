// A large drawing opened in the background as the interface opens it: the file is read
// on a worker thread while the UI thread polls once a "frame"; what is timed is the
// longest the UI thread spends in one poll, the adding of the finished drawing as a
// document included (the longest_ui_step_ms counter; a frame must stay under 50 ms).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/cmd/file/drawing_codec.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/documents/documents.h"

namespace {

using namespace quodra;

struct Host : ui::DocumentsHost {
  engine::Session s = engine::new_session();
  std::vector<std::string> recent;
  engine::Session& session() override { return s; }
  std::expected<nlohmann::json, std::string> run_command(std::string_view id, const nlohmann::json& params) override {
    auto r = engine::run_command_handler(s, id, params);
    if (!r) return std::unexpected(r.error().text());
    return std::move(*r);
  }
  void report_message(const std::string&) override {}
  void push_command_log(const std::string&) override {}
  void set_status_message(const std::string&) override {}
  std::vector<std::string>& recent_files() override { return recent; }
};

std::string write_lines_file(std::int64_t n) {
  doc::Drawing d = doc::new_drawing();
  for (std::int64_t i = 0; i < n; ++i) {
    const double x = double(i % 400), y = double(i / 400);
    (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{x, y, 0}, {x + 0.8, y + 0.5, 0}});
  }
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("quodra_bench_open_" + std::to_string(::getpid()) + ".dxf")).string();
  std::ofstream(path, std::ios::binary) << *engine::write_drawing_file(d, path, {});
  return path;
}

void BM_BackgroundOpenLongestUiStep(benchmark::State& state) {
  static const bool hooks = (engine::install_drawing_hooks(), true);
  (void)hooks;
  const std::string path = write_lines_file(state.range(0));
  double longest_ms = 0;
  for (auto _ : state) {
    Host host;
    ui::Documents docs;
    ui::open_path_in_app(docs, host, path);
    while (!docs.loaded_drawings.empty()) {
      const auto t0 = std::chrono::steady_clock::now();
      ui::add_loaded_drawings(docs, host);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      longest_ms = std::max(longest_ms, ms);
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    if (host.s.documents.size() != 1) state.SkipWithError("the drawing did not open");
  }
  state.counters["longest_ui_step_ms"] = longest_ms;
  std::error_code ec;
  std::filesystem::remove(path, ec);
}
BENCHMARK(BM_BackgroundOpenLongestUiStep)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
