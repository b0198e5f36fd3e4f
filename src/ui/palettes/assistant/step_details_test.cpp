#include "ui/palettes/assistant/step_details.h"

#include <gtest/gtest.h>

namespace quodra::ui {
namespace {

TEST(StepDetails, CodeIsCutAtACharacterAndItsLineEndsAreLineFeeds) {
  const std::string whole(kStepCodeBytes, 'a');
  EXPECT_EQ(step_code_text(whole), whole);
  // One byte over, where a two-byte character starts at the last byte kept: it goes whole.
  const std::string over = std::string(kStepCodeBytes - 1, 'a') + "\xC3\xA9";
  EXPECT_EQ(step_code_text(over), std::string(kStepCodeBytes - 1, 'a'));
  EXPECT_EQ(step_code_text("(a)\r\n(b)\r(c)\n\r\n"), "(a)\n(b)\n(c)\n\n");
  EXPECT_EQ(step_code_text("\r\r\n"), "\n\n");
  EXPECT_EQ(step_code_text(""), "");
}

}  // namespace
}  // namespace quodra::ui
