/*
 * Checks the two functions here that decide something: the cap on alias-file warnings and the
 * match of the display word.
 */
#include "engine/session/tool_errors.h"

#include <gtest/gtest.h>

namespace quodra::engine {
namespace {

TEST(ToolErrors, AliasFileWarningsStopAtAHundred) {
  std::vector<std::string> warnings;
  for (std::size_t line = 1; line <= 101; ++line) push_alias_file_warning(warnings, line, "bad");
  ASSERT_EQ(warnings.size(), 100u);
  EXPECT_EQ(warnings.front(), "line 1: bad");
  EXPECT_EQ(warnings.back(), "line 100: bad");
}

TEST(ToolErrors, DisplayWordIsTheWholeWordInAnyCase) {
  EXPECT_TRUE(is_display_word("DISPLAY"));
  EXPECT_TRUE(is_display_word("Display"));
  EXPECT_FALSE(is_display_word("DISPLAYS"));
  EXPECT_FALSE(is_display_word(" display"));
}

}  // namespace
}  // namespace quodra::engine
