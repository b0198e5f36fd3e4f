#include "update/process.h"

#include <gtest/gtest.h>

namespace quodra::update {
namespace {

TEST(ChildProcess, CapturedOutputIsCappedWithoutBlockingTheChild) {
  // 10 MiB on the output: the first 8 MiB are kept, the child still ends normally.
  auto r = run_with_time_limit({"/bin/sh", {"-c", "head -c 10485760 /dev/zero; echo boom >&2"}, std::nullopt},
                               "test run", std::chrono::seconds(30));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->exit_code, 0);
  EXPECT_EQ(r->output.size(), 8388608u);
  EXPECT_EQ(r->errors, "boom\n");
  auto slow = run_with_time_limit({"/bin/sh", {"-c", "sleep 30"}, std::nullopt}, "test run",
                                  std::chrono::milliseconds(1500));
  ASSERT_FALSE(slow);
  EXPECT_EQ(slow.error(), "test run didn't finish within 1 seconds");
}

}  // namespace
}  // namespace quodra::update
