// Reads one DXF file into pairs and prints how many: the whole-process measure of the
// pair reader that bench/dxf_compare.sh times.
#include <cstdio>
#include <string>

#include "dxf/file_bytes.h"
#include "dxf/pair_reader.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dxf_read FILE\n");
    return 2;
  }
  const auto bytes = quodra::dxf::read_file_bytes(argv[1]);
  if (!bytes) {
    std::fprintf(stderr, "dxf_read: %s\n", bytes.error().c_str());
    return 1;
  }
  const auto pairs = quodra::dxf::parse_dxf_text(bytes->view(), 50'000'000);
  if (!pairs) {
    std::fprintf(stderr, "dxf_read: %s: %s\n", argv[1], pairs.error().message().c_str());
    return 1;
  }
  std::printf("%zu pairs\n", pairs->size());
  return 0;
}
