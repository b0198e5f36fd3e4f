#include "update/process.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <vector>

namespace quodra::update {
namespace {

ProcessCommand shell(const char* script) { return {"/bin/sh", {"-c", script}, std::nullopt}; }

TEST(ChildProcess, CapturedOutputIsCappedWithoutBlockingTheChild) {
  // 10 MiB on the output: the first 8 MiB are kept, the child still ends normally.
  auto r = run_with_time_limit(shell("head -c 10485760 /dev/zero; echo boom >&2"), "test run", std::chrono::seconds(30));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->size(), 8388608u);
  auto slow = run_with_time_limit(shell("sleep 30"), "Windows installation lookup", std::chrono::milliseconds(1500));
  ASSERT_FALSE(slow);
  EXPECT_EQ(slow.error(), "Windows installation lookup didn't finish within 1 seconds");
}

TEST(ChildProcess, OutcomesOfARun) {
  struct Case { const char* script; bool ok; const char* text; };
  for (const Case& c : {Case{"printf 'a\\377b'", true, "a\xEF\xBF\xBD" "b"},
                        {"printf '  boom\\n' >&2; echo ignored; exit 1", false, "boom"},
                        {"echo ignored; exit 1", false, "Windows installation lookup failed (exit code: 1)"}}) {
    auto r = run_with_time_limit(shell(c.script), "Windows installation lookup", std::chrono::seconds(30));
    ASSERT_EQ(bool(r), c.ok) << c.script;
    EXPECT_EQ(r ? *r : r.error(), c.text) << c.script;
  }
  EXPECT_EQ(exit_code_text(0xC0000005u), "0xc0000005");
  EXPECT_EQ(exit_code_text(255), "255");
}

TEST(ChildProcess, AMissingProgramDoesNotStart) {
  const ProcessCommand missing{"/nonexistent/quodra-no-such-program", {}, std::nullopt};
  auto run = run_with_time_limit(missing, "test run", std::chrono::seconds(5));
  ASSERT_FALSE(run);
  EXPECT_TRUE(run.error().starts_with("couldn't start test run (")) << run.error();
  auto background = start_in_background(missing);
  ASSERT_FALSE(background);
  EXPECT_TRUE(background.error().starts_with("couldn't start it (")) << background.error();
}

TEST(ChildProcess, ARunThatCannotOpenItsSecondPipeLeavesNoDescriptorOpen) {
  rlimit kept{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &kept), 0);
  rlimit low = kept;
  low.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  // Take every free descriptor, then give back two: room for one pipe, not for two.
  std::vector<int> held;
  for (int fd; (fd = ::dup(0)) >= 0;) held.push_back(fd);
  ASSERT_GE(held.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    ::close(held.back());
    held.pop_back();
  }
  EXPECT_FALSE(run_with_time_limit(shell("true"), "test run", std::chrono::seconds(5)));
  int back = 0;
  for (int fd; back < 2 && (fd = ::dup(0)) >= 0; ++back) held.push_back(fd);
  EXPECT_EQ(back, 2);
  for (int fd : held) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &kept);
}

}  // namespace
}  // namespace quodra::update
