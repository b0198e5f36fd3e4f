// The size-limited sink: a run that fills it exactly is accepted, a run past the limit is
// refused whole and every later run is refused too.
#include "dwg/bridge/size_limited_sink.h"

#include <gtest/gtest.h>

namespace quodra::dwg {
namespace {

TEST(SizeLimitedSink, FillsExactlyThenRefusesAndStaysRefused) {
  SizeLimitedSink sink(10);
  EXPECT_TRUE(sink.write("abcdef").has_value());
  EXPECT_TRUE(sink.write("ghij").has_value());
  EXPECT_EQ(sink.view(), "abcdefghij");
  EXPECT_FALSE(sink.limit_reached());
  auto refused = sink.write("k");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "DXF size limit reached");
  EXPECT_TRUE(sink.limit_reached());
  EXPECT_TRUE(sink.write("").has_value());
  EXPECT_EQ(sink.view(), "abcdefghij");
}

TEST(SizeLimitedSink, ARefusedRunAppendsNothingAndSmallerRunsStayRefused) {
  SizeLimitedSink sink(10);
  ASSERT_TRUE(sink.write("12345678").has_value());
  EXPECT_FALSE(sink.write("abc").has_value());
  EXPECT_FALSE(sink.write("ab").has_value());
  EXPECT_EQ(sink.view(), "12345678");
  // Taking the buffer keeps the limit and the flag.
  EXPECT_EQ(sink.take(), "12345678");
  EXPECT_TRUE(sink.view().empty());
  EXPECT_TRUE(sink.limit_reached());
  EXPECT_FALSE(sink.write("a").has_value());
}

}  // namespace
}  // namespace quodra::dwg
