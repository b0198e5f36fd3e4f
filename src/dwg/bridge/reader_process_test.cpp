// The reader program: results come back whole; a crash, an endless loop, an endless
// allocation, an oversized or a malformed reply, or one the reader could still change,
// end as the one failure sentence; the reader opens
// beside threads that hold locks, and it does not outlive the program that started it.
#include "dwg/bridge/reader_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dwg/bridge/dwg_save.h"

namespace quodra::dwg {
namespace {

const std::string kStandIn = QUODRA_DWG_READER_STAND_IN;

ReaderLimits test_limits() {
  ReaderLimits l;
  l.extra_address_space = 256u << 20;
  l.cpu_seconds = 1;
  l.wall_time = std::chrono::milliseconds(1'000);
  l.max_reply_bytes = 1 << 20;
  return l;
}

std::expected<DwgHandOver, std::string> stand_in(std::string_view behaviour, const ReaderLimits& limits = test_limits()) {
  return run_reader_program(kStandIn, behaviour, kMaxDwgBytes, kMaxDxfBytes, limits);
}

TEST(DwgReaderProcess, ResultsAndFailuresComeBackWhole) {
  auto ok = stand_in("whole");
  ASSERT_TRUE(ok) << ok.error();
  // The text comes back byte for byte, whatever it holds: the DXF reader judges it.
  EXPECT_EQ(ok->dxf_text, "  0\r\nSECTION\r\n  1\r\n" + std::string(200'000, 'x') + std::string("\r\n\xff\0\r\n", 6));
  EXPECT_EQ(ok->warnings, (std::vector<std::string>{"first", "", "third \u00d7"}));
  EXPECT_EQ(ok->unreadable_records, 7u);
  EXPECT_EQ(stand_in("refuse").error(), "DWG: bad map");
}

TEST(DwgReaderProcess, AbnormalEndsBecomeTheReaderFailure) {
  for (const char* what : {"crash", "throw", "loop", "sleep", "allocate", "oversized reply", "reply cut inside its text",
                           "reply with bytes after its text", "reply counting more warnings than it holds",
                           "reply of no kind", "reply mapped for writing in another process"}) {
#if defined(__SANITIZE_ADDRESS__)
    // The address-space limit is not set under the address sanitizer, which reserves
    // terabytes of shadow memory; an endless allocation would run until the deadline.
    if (std::string_view(what) == "allocate") continue;
#endif
    const auto start = std::chrono::steady_clock::now();
    auto r = stand_in(what);
    ASSERT_FALSE(r) << what;
    EXPECT_EQ(r.error(), "the DWG reader failed on this file") << what;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << what;
  }
}

TEST(DwgReaderProcess, AReaderThatCannotStartIsNamed) {
  auto r = run_reader_program("/nonexistent/quodra-dwg-reader", "x", kMaxDwgBytes, kMaxDxfBytes, test_limits());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "DWG: couldn't start the DWG reader /nonexistent/quodra-dwg-reader: No such file or directory");
}

TEST(DwgReaderProcess, TheIsolatedOpenGivesTheOpensOwnTexts) {
  EXPECT_EQ(import_dwg_isolated("AC1015", 5, 100).error(), "DWG: the file is 0.0 MB, larger than the 0.0 MB Quodra opens");
  auto r = import_dwg_isolated("not a drawing", 100, 1 << 20);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("DWG: ")) << r.error();
}

// Another thread allocating all the while holds the allocator's locks at random moments;
// a reader that inherited them would wait for ever (and be killed at the deadline).
TEST(DwgReaderProcess, OpensWhileOtherThreadsAllocate) {
  auto dwg = dwg_from_dxf_text("  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n0\r\n 20\r\n0\r\n"
                               " 11\r\n5\r\n 21\r\n5\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n",
                               "AC1015");
  ASSERT_TRUE(dwg) << dwg.error();
  const std::string bytes(dwg->begin(), dwg->end());
  auto expected = import_dwg(bytes, kMaxDwgBytes, kMaxDxfBytes);
  ASSERT_TRUE(expected) << expected.error();
  std::vector<std::jthread> churn;
  for (int t = 0; t < 4; ++t)
    churn.emplace_back([t](std::stop_token stop) {
      std::vector<std::unique_ptr<char[]>> held(64);
      for (std::size_t i = 0; !stop.stop_requested(); ++i)
        held[i % held.size()] = std::make_unique<char[]>(16 + (i * 37 + t) % 4096);
    });
  ReaderLimits limits = reader_limits_for(bytes.size(), kMaxDxfBytes);
  limits.wall_time = std::chrono::milliseconds(20'000);
  for (int i = 0; i < 12; ++i) {
    auto r = run_reader_program(reader_program_path(), bytes, kMaxDwgBytes, kMaxDxfBytes, limits);
    ASSERT_TRUE(r) << "open " << i << ": " << r.error();
    EXPECT_EQ(r->dxf_text, expected->dxf_text);
  }
}

// A drawing whose text passes the DXF limit is refused with the open's own message, and
// the file opened, and the folder it lies in, stay as they were.
TEST(DwgReaderProcess, ATextOverTheLimitRefusesTheOpenAndLeavesTheFile) {
  std::string dxf = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
  for (int i = 0; i < 200; ++i) dxf += "  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n0\r\n 20\r\n0\r\n 11\r\n5\r\n 21\r\n5\r\n";
  auto dwg = dwg_from_dxf_text(dxf + "  0\r\nENDSEC\r\n  0\r\nEOF\r\n", "AC1015");
  ASSERT_TRUE(dwg) << dwg.error();
  char folder[] = "/tmp/quodra_dwg_limit_XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::filesystem::path path = std::filesystem::path(folder) / "lines.dwg";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(dwg->data()), std::streamsize(dwg->size()));
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  auto opened = import_dwg_file_isolated(fd, dwg->size(), kMaxDwgBytes, 20'000);
  ::close(fd);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(),
            "DWG: converting this 0.0 MB file produced more than 0.0 MB of drawing data (the limit); the file is "
            "probably damaged, or uses objects the DWG reader misreads");
  std::ifstream in(path, std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(in)), {});
  EXPECT_TRUE(after == std::string(dwg->begin(), dwg->end()));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
  std::filesystem::remove_all(folder);
}

std::vector<pid_t> children_of(pid_t pid, pid_t thread) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread) + "/children");
  std::vector<pid_t> out;
  for (pid_t c; in >> c;) out.push_back(c);
  return out;
}

// The stand-in started here starts a reader of its own and is then killed: that reader
// must end too, not read on to the end of its file.
TEST(DwgReaderProcess, TheReaderEndsWithTheProgramThatStartedIt) {
  // The orphaned reader comes to this process, which can then wait for it.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  std::atomic<pid_t> starter = 0;
  std::jthread parent([&starter] {
    starter = ::gettid();
    ReaderLimits limits = test_limits();
    limits.wall_time = std::chrono::milliseconds(60'000);
    (void)stand_in("start a sleeper", limits);
  });
  std::vector<pid_t> parents, readers;
  for (int i = 0; i < 500 && readers.empty(); ++i) {
    ::usleep(10'000);
    if (parents.empty() && starter != 0) parents = children_of(::getpid(), starter);
    if (!parents.empty()) readers = children_of(parents[0], parents[0]);
  }
  ASSERT_EQ(parents.size(), 1u);
  ::kill(parents[0], SIGKILL);
  parent.join();
  ASSERT_EQ(readers.size(), 1u);
  bool ended = false;
  for (int i = 0; i < 500 && !ended; ++i) {
    ended = ::waitpid(readers[0], nullptr, WNOHANG) == readers[0];
    if (!ended) ::usleep(10'000);
  }
  if (!ended) {
    ::kill(readers[0], SIGKILL);
    ::waitpid(readers[0], nullptr, 0);
  }
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  EXPECT_TRUE(ended) << "the reader ran on after the program that started it was killed";
}

}  // namespace
}  // namespace quodra::dwg
