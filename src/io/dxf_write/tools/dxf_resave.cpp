// Reads each DXF file given and writes it again into a folder, as 2018 text and one
// other version in binary: the input of the corpus interop check.
#include <cstdio>
#include <string>

#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_write/dxf_writer.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: dxf_resave OUTPUT_FOLDER FILE...\n");
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  int failed = 0;
  for (int i = 2; i < argc; ++i) {
    auto d = quodra::io::read_dxf_file(argv[i]);
    std::string stem = std::to_string(i - 1) + "_" + std::filesystem::path(argv[i]).stem().string();
    if (!d) {
      std::printf("unreadable %s: %s\n", argv[i], d.error().message.c_str());
      continue;
    }
    auto a = quodra::io::save_dxf_file(*d, dir / (stem + "_2018.dxf"), {quodra::dxf::DrawingVersion::R2018, false});
    auto b = quodra::io::save_dxf_file(*d, dir / (stem + "_2004_bin.dxf"), {quodra::dxf::DrawingVersion::R2004, true});
    if (!a || !b) {
      std::fprintf(stderr, "cannot write %s\n", stem.c_str());
      ++failed;
    }
  }
  return failed ? 1 : 0;
}
