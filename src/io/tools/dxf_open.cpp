// Opens DXF files as the program does and prints what each holds, the time taken and
// the process's peak memory: the whole-process measure of the reader's speed.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "io/dxf_read/dxf_reader.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dxf_open FILE...\n");
    return 2;
  }
  int rc = 0;
  for (int i = 1; i < argc; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    auto d = quodra::io::read_dxf_file(argv[i]);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!d) {
      std::fprintf(stderr, "%s: %s\n", argv[i], d.error().message.c_str());
      rc = 1;
      continue;
    }
    std::size_t paper = 0;
    for (const auto& l : d->layouts) paper += l.entities.count();
    std::printf("%s: %.1f ms, %zu model entities, %zu paper entities, %zu blocks, %zu layers, %zu warnings\n",
                argv[i], ms, d->model.count(), paper, d->blocks.size(), d->layers.size(), d->warnings.size());
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("peak memory: %.1f MB\n", double(ru.ru_maxrss) / 1024.0);
  return rc;
}
