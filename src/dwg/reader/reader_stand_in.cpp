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
// The start of a reply: no unreadable records, no warnings, `blocks` blocks of pairs.
std::string head(std::uint64_t blocks) { return "O" + u64(0) + u64(0) + u64(blocks); }
// A block of `pairs` pairs in these bytes.
std::string block(std::uint64_t pairs, const std::string& bytes) { return u64(pairs) + u64(bytes.size()) + bytes; }
// A text pair of group 1.
std::string text_pair(std::string_view text) {
  return u32(1) + std::string(1, '\0') + u32(std::uint32_t(text.size())) + std::string(text);
}

Result behave(std::string_view what, std::uint64_t, std::uint64_t) {
  if (what == "reply cut inside a pair") reply(head(1) + block(1, u32(1) + std::string(1, '\0') + u32(10) + "abc"));
  if (what == "reply counting more pairs than it holds") reply(head(1) + block(std::uint64_t(1) << 40, text_pair("a")));
  if (what == "reply of a value of no kind") reply(head(1) + block(1, u32(1) + std::string(1, '\x09') + u64(0)));
  if (what == "reply of a text that is not UTF-8") reply(head(1) + block(1, text_pair("\xff\xfe")));
  if (what == "reply with bytes after its pairs") reply(head(1) + block(1, text_pair("a") + "x"));
  if (what == "reply with bytes after its blocks") reply(head(1) + block(1, text_pair("a")) + "x");
  if (what == "reply of no kind") reply("Q");
  if (what == "reply mapped for writing in another process") {
    // A sound reply, and a reader that ends well, but a process it started keeps the
    // reply's memory mapped for writing: what the parent checked could change after.
    const std::string r = head(1) + block(1, text_pair("a"));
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
    // Every kind of value, and a long text.
    r.pairs = {quodra::dxf::DxfPair::text(0, "SECTION"), quodra::dxf::DxfPair::text(1, std::string(200'000, 'x')),
               quodra::dxf::DxfPair::real(10, -0.5),     quodra::dxf::DxfPair::integer(90, -7),
               quodra::dxf::DxfPair::flag(290, true),    quodra::dxf::DxfPair::raw(310, "0A1B"),
               quodra::dxf::DxfPair::text(0, "EOF")};
    r.warnings = {"first", "", "third \u00d7"};
    r.unreadable_records = 7;
    return r;
  }
  if (what == "many") {
    // More pairs than one block of the reply holds.
    DwgImport r;
    for (std::int64_t i = 0; i < 200'000; ++i) r.pairs.push_back(quodra::dxf::DxfPair::integer(90, i));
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
    r.pairs.push_back(quodra::dxf::DxfPair::text(1, std::string(2u << 20, 'x')));
    return r;
  }
  return DwgImport{};
}

}  // namespace

int main(int argc, char** argv) { return quodra::dwg::reader_program_main(argc, argv, behave); }
