// The reader program: results come back whole; a crash, an endless loop, an endless
// allocation, an oversized or a malformed reply, or one the reader could still change,
// end as the one failure sentence; the reader opens
// beside threads that hold locks, and it does not outlive the program that started it.
#include "dwg/bridge/reader_process.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dwg/bridge/dwg_save.h"
#include "dwg/bridge/dxf_pairs_for_tests.h"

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
  using dxf::DxfPair;
  EXPECT_EQ(drained(*ok), (std::vector<DxfPair>{DxfPair::text(0, "SECTION"), DxfPair::text(1, std::string(200'000, 'x')),
                                             DxfPair::real(10, -0.5), DxfPair::integer(90, -7), DxfPair::flag(290, true),
                                             DxfPair::raw(310, "0A1B"), DxfPair::text(0, "EOF")}));
  EXPECT_EQ(ok->warnings, (std::vector<std::string>{"first", "", "third \u00d7"}));
  EXPECT_EQ(ok->unreadable_records, 7u);
  auto many = stand_in("many", [] {
    // Room for the threads that make the reply's blocks, as a reader has.
    ReaderLimits l = test_limits();
    l.extra_address_space = std::uint64_t(2) << 30;
    l.max_reply_bytes = 8 << 20;
    return l;
  }());
  ASSERT_TRUE(many) << many.error();
  const std::vector<DxfPair> pairs = drained(std::move(*many));
  ASSERT_EQ(pairs.size(), 200'000u);
  for (std::size_t i = 0; i < pairs.size(); ++i) ASSERT_EQ(pairs[i], DxfPair::integer(90, std::int64_t(i)));
  EXPECT_EQ(stand_in("refuse").error(), "DWG: bad map");
}

TEST(DwgReaderProcess, AbnormalEndsBecomeTheReaderFailure) {
  for (const char* what : {"crash", "throw", "loop", "sleep", "allocate", "oversized reply", "reply cut inside a pair",
                           "reply counting more pairs than it holds", "reply of a value of no kind",
                           "reply of a text that is not UTF-8", "reply with bytes after its pairs",
                           "reply with bytes after its blocks", "reply of no kind", "reply mapped for writing in another process"}) {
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
    EXPECT_EQ(drained(std::move(*r)), expected->pairs);
  }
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
