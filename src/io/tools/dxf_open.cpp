// Opens DXF files as the program does and prints what each holds, the time taken and
// the process's peak memory: the whole-process measure of the reader's speed. With
// --save DIR it also saves each drawing as 2018 text DXF into DIR and times that.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_write/dxf_writer.h"

int main(int argc, char** argv) {
  int first = 1;
  std::filesystem::path save_dir;
  if (argc > 2 && std::string_view(argv[1]) == "--save") {
    save_dir = argv[2];
    first = 3;
  }
  if (argc <= first) {
    std::fprintf(stderr, "usage: dxf_open [--save DIR] FILE...\n");
    return 2;
  }
  auto ms_since = [](auto t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  };
  int rc = 0;
  for (int i = first; i < argc; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    auto d = quodra::io::read_dxf_file(argv[i]);
    double ms = ms_since(t0);
    if (!d) {
      std::fprintf(stderr, "%s: %s\n", argv[i], d.error().message.c_str());
      rc = 1;
      continue;
    }
    std::size_t paper = 0;
    for (const auto& l : d->layouts) paper += l.entities.count();
    std::printf("%s: %.1f ms, %zu model entities, %zu paper entities, %zu blocks, %zu layers, %zu warnings\n",
                argv[i], ms, d->model.count(), paper, d->blocks.size(), d->layers.size(), d->warnings.size());
    if (!save_dir.empty()) {
      auto out = save_dir / std::filesystem::path(argv[i]).filename();
      auto t1 = std::chrono::steady_clock::now();
      auto saved = quodra::io::save_dxf_file(*d, out, {quodra::dxf::DrawingVersion::R2018, false});
      double save_ms = ms_since(t1);
      if (!saved) {
        std::fprintf(stderr, "%s: %s\n", out.c_str(), saved.error().c_str());
        rc = 1;
        continue;
      }
      std::printf("save %s: %.1f ms\n", out.c_str(), save_ms);
    }
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("peak memory: %.1f MB\n", double(ru.ru_maxrss) / 1024.0);
  return rc;
}
