// A reader program for the tests of the reader's process: the file it is given names how
// it behaves, so that every way a reader can end is seen by the parent as a real one.
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <stdexcept>
#include <vector>

#include "dwg/bridge/reader_process.h"

namespace {

using quodra::dwg::DwgImport;
using Result = std::expected<DwgImport, std::string>;

// A reply written by hand, then the end a reader that sent its reply makes.
[[noreturn]] void reply(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t n = ::write(3, bytes.data() + at, bytes.size() - at);
    if (n <= 0) ::_exit(71);
    at += std::size_t(n);
  }
  ::_exit(0);
}

std::string u32(std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); }
std::string u64(std::uint64_t v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); }
// A reply of no unreadable records, no warnings and this text.
std::string text_reply(std::string_view text) { return "O" + u64(0) + u64(0) + u64(text.size()) + std::string(text); }

Result behave(std::string_view what, std::uint64_t, std::uint64_t) {
  if (what == "reply cut inside its text") reply(text_reply("  0\r\nEOF\r\n").substr(0, 30));
  if (what == "reply with bytes after its text") reply(text_reply("  0\r\nEOF\r\n") + "x");
  if (what == "reply counting more warnings than it holds") reply("O" + u64(0) + u64(std::uint64_t(1) << 40) + u32(1) + "w");
  if (what == "reply of no kind") reply("Q");
  if (what == "reply mapped for writing in another process") {
    // A sound reply, and a reader that ends well, but a process it started keeps the
    // reply's memory mapped for writing: what the parent checked could change after.
    const std::string r = text_reply("  0\r\nEOF\r\n");
    if (::ftruncate(3, off_t(r.size())) != 0) ::_exit(71);
    void* m = ::mmap(nullptr, r.size(), PROT_READ | PROT_WRITE, MAP_SHARED, 3, 0);
    if (m == MAP_FAILED) ::_exit(71);
    std::memcpy(m, r.data(), r.size());
    if (::fork() == 0) {
      ::close(3);
      ::close(4);
      ::sleep(2);
    }
    ::_exit(0);
  }
  if (what == "whole") {
    DwgImport r;
    // A long text, bytes of every kind and a line that is no pair.
    r.dxf_text = "  0\r\nSECTION\r\n  1\r\n" + std::string(200'000, 'x') + std::string("\r\n\xff\0\r\n", 6);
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
    auto r = quodra::dwg::run_reader_program("/proc/self/exe", "sleep", 1 << 20, 1 << 20, limits);
    if (!r) return std::unexpected(r.error());
    return DwgImport{};
  }
  if (what == "allocate") {
    std::vector<std::vector<char>> blocks;
    while (true) blocks.emplace_back(std::size_t(1) << 20, 'x');
  }
  if (what == "oversized reply") {
    DwgImport r;
    r.dxf_text = std::string(2u << 20, 'x');
    return r;
  }
  return DwgImport{};
}

}  // namespace

int main(int argc, char** argv) { return quodra::dwg::reader_program_main(argc, argv, behave); }
