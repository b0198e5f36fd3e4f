// quodra-dwg-reader: opens one DWG file for the program that started it, in a process of
// its own, so that a fault of the decoder on a hostile file ends only this process.
#include "dwg/bridge/reader_process.h"

int main(int argc, char** argv) {
  return quodra::dwg::reader_program_main(argc, argv, [](std::string_view bytes, std::uint64_t max_dwg_bytes,
                                                         std::uint64_t max_dxf_bytes) {
    return quodra::dwg::import_dwg(bytes, max_dwg_bytes, max_dxf_bytes);
  });
}
