// Handle texts as results list them.
#include "doc/handle.h"

#include <gtest/gtest.h>

namespace quodra::doc {
namespace {

TEST(HandleTexts, UpperCaseHexWithoutLeadingZerosInOrder) {
  const std::vector<Handle> made{Handle{42}, Handle{0x10A}, Handle{1}};
  EXPECT_EQ(handles_as_text(made), (std::vector<std::string>{"2A", "10A", "1"}));
  EXPECT_TRUE(handles_as_text({}).empty());
}

}  // namespace
}  // namespace quodra::doc
