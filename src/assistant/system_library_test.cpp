// The libraries the assistant opens on first use: what it takes from them, and the
// sentences that name a library or function the system lacks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "assistant/curl_library.h"
#include "base/system_library.h"

namespace quodra::assistant {
namespace {

using ::testing::HasSubstr;

TEST(SystemLibrary, NamesWhatTheSystemLacks) {
  auto missing = base::open_system_library("libquodra-none.so.0");
  ASSERT_FALSE(missing);
  EXPECT_THAT(missing.error(), HasSubstr("the system library libquodra-none.so.0 could not be loaded: "));
  auto curl = base::open_system_library("libcurl.so.4");
  ASSERT_TRUE(curl) << curl.error();
  auto none = base::library_function(*curl, "libcurl.so.4", "curl_none");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "the system library libcurl.so.4 has no function curl_none");
}

// A function the program's own code calls cannot fail as a value: a library or function
// the system lacks ends the run with the sentence, as the loader would have at its start.
TEST(SystemLibrary, RequiredFunctionEndsTheRunNamingWhatIsMissing) {
  EXPECT_EXIT(base::required_library_function("libquodra-none.so.0", "f"), ::testing::ExitedWithCode(127),
              "quodra: the system library libquodra-none.so.0 could not be loaded: ");
  EXPECT_EXIT(base::required_library_function("libcurl.so.4", "curl_none"), ::testing::ExitedWithCode(127),
              "quodra: the system library libcurl.so.4 has no function curl_none");
  EXPECT_NE(base::required_library_function("libcurl.so.4", "curl_version"), nullptr);
}

// A library missing any function it is taken for is refused as a whole, so a load that
// succeeds has them all; it is loaded once.
TEST(CurlLibrary, LoadsOnce) {
  auto curl = curl_library();
  ASSERT_TRUE(curl) << curl.error();
  EXPECT_NE(*curl, nullptr);
  EXPECT_EQ(*curl_library(), *curl);
}

}  // namespace
}  // namespace quodra::assistant
