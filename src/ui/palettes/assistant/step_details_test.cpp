#include "ui/palettes/assistant/step_details.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string_view>

#include "engine/session/session.h"
#include "ui/palettes/assistant/message_text.h"
#include "ui/shell/app_state.h"
#include "ui/shell/pointer_frames_for_tests.h"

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

// A step without code shows its details as selectable text with no Copy row, in a box as
// tall as they are, or 160 points that scroll.
TEST(StepDetails, DetailsAreSelectableInABoxAsTallAsThey) {
  auto app = new_app_state(engine::new_session());
  testing::PointerFrames ui(*app, {600, 800});
  std::string details;
  ui.body = [&] { show_step_details(app->control, {.width = 400, .position = 3, .details = details}); };
  const auto box = [&]() -> const ImGuiWindow* {
    for (const ImGuiWindow* w : GImGui->Windows)
      if (std::string_view(w->Name).find("assistant-detail3") != std::string_view::npos && w->Active) return w;
    return nullptr;
  };
  std::string long_text;
  for (int i = 0; i < 60; ++i) long_text += "line " + std::to_string(i) + "\n";
  for (const std::string& text : {std::string("one line"), long_text}) {
    details = text;
    ui.build();
    ui.build();
    EXPECT_FALSE(ui.find("Copy", "button"));
    const ImGuiWindow* w = box();
    ASSERT_TRUE(w);
    if (text == long_text) {
      EXPECT_FLOAT_EQ(w->Size.y, 160);
      EXPECT_GT(w->ScrollMax.y, 0);
    } else {
      EXPECT_LT(w->Size.y, 40) << "one line needs no four-line box";
      EXPECT_EQ(w->ScrollMax.y, 0);
      EXPECT_TRUE(ui.find("one line", "text")) << "listed as the chat's selectable texts are";
    }
  }
}

}  // namespace
}  // namespace quodra::ui
