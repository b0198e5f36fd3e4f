// A reader program for the tests of the reader's process: the file it is given names how
// it behaves, so that every way a reader can end is seen by the parent as a real one.
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <vector>

#include "dwg/bridge/reader_process.h"

namespace {

using quodra::dwg::DwgImport;
using Result = std::expected<DwgImport, std::string>;

Result behave(std::string_view what, std::uint64_t, std::uint64_t) {
  if (what == "whole") {
    DwgImport r;
    r.dxf_text.assign(200'010, 'x');
    r.dxf_text.replace(0, 10, "  0\r\nEOF\r\n");
    r.warnings = {"first", "", "third \u00d7"};
    r.unreadable_records = 7;
    return r;
  }
  if (what == "refuse") return std::unexpected("DWG: bad map");
  if (what == "crash") std::raise(SIGSEGV);
  if (what == "throw") throw std::runtime_error("fault");
  if (what == "loop") {
    volatile std::uint64_t n = 0;
    while (true) n = n + 1;
  }
  if (what == "sleep") ::sleep(60);
  if (what == "start a sleeper") {
    // A reader that is itself the parent of a reader, which the tests kill.
    quodra::dwg::ReaderLimits limits;
    limits.wall_time = std::chrono::milliseconds(60'000);
    return quodra::dwg::run_reader_program("/proc/self/exe", "sleep", 1 << 20, 1 << 20, limits);
  }
  if (what == "allocate") {
    std::vector<std::vector<char>> blocks;
    while (true) blocks.emplace_back(std::size_t(1) << 20, 'x');
  }
  if (what == "oversized reply") {
    DwgImport r;
    r.dxf_text.assign(2u << 20, 'x');
    return r;
  }
  return DwgImport{};
}

}  // namespace

int main(int argc, char** argv) { return quodra::dwg::reader_program_main(argc, argv, behave); }
