// Prompt button rows: their order, main buttons, sizes and enable rules, and the answer
// a click records.
#include "ui/look/prompt_rows.h"

#include <imgui.h>

#include <gtest/gtest.h>

#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

// The buttons are temporaries, but their labels view string literals, so the collected views stay
// valid.
std::vector<std::string_view> labels(PromptRow row, const PromptRowInputs& in = {}) {
  std::vector<std::string_view> out;
  for (const PromptButton& b : prompt_row_buttons(row, in)) out.push_back(b.label);
  return out;
}

TEST(PromptRows, ButtonsInTheirOrderWithTheMainOneFirstWhereItLeads) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(labels(PromptRow::SaveChanges), (V{"Save", "Cancel", "Don't Save"}));
  EXPECT_EQ(labels(PromptRow::LispLoad), (V{"Don't Load", "Load"}));
  EXPECT_EQ(labels(PromptRow::SaveLoss), (V{"Save As...", "Cancel", "Save Anyway"}));
  EXPECT_EQ(labels(PromptRow::OkCancel), (V{"Cancel", "OK"}));
  const std::vector<PromptButton> load = prompt_row_buttons(PromptRow::LispLoad);
  EXPECT_TRUE(load[0].main);
  EXPECT_FALSE(load[1].main);
  EXPECT_EQ(load[1].answer, RowAnswer::Load);
  const PromptButton save = prompt_row_buttons(PromptRow::SaveChanges)[0];
  EXPECT_EQ(save.min_width, 84);
  EXPECT_EQ(save.min_height, 22);
}

TEST(PromptRows, MainButtonsWaitForWhatTheirPromptNeeds) {
  // The block name is not trimmed here: a blank is a name.
  EXPECT_TRUE(prompt_row_buttons(PromptRow::BlockNameOkCancel, {" "})[1].enabled);
  // Cancel comes first in this row, so index 1 is OK.
  EXPECT_FALSE(prompt_row_buttons(PromptRow::BlockNameOkCancel, {""})[1].enabled);
  for (PromptRow row : {PromptRow::SurveyImport, PromptRow::SurveyExport, PromptRow::SurveySymbols}) {
    // Index 1 is the accent button of all three rows; the name stays empty to show that only
    // `ready` matters to them.
    EXPECT_TRUE(prompt_row_buttons(row, {{}, true})[1].enabled);
    EXPECT_FALSE(prompt_row_buttons(row, {{}, false})[1].enabled);
  }
}

TEST(PromptRows, AClickRecordsItsButtonsAnswerOnlyInThatFrame) {
  testing::HeadlessFrame f;
  ImVec2 cancel{-1, -1};
  auto row = [&] {
    ImGui::SetNextWindowPos({10, 10});
    ImGui::Begin("prompt", nullptr, ImGuiWindowFlags_NoDecoration);
    std::optional<RowAnswer> answer = show_prompt_row(PromptRow::SaveChanges);
    ImGui::End();
    return answer;
  };
  // The middle button is Cancel: find it by laying the row out once.
  row();
  // Horizontally: window position 10, padding 8, Save 84, spacing 8 and half of Cancel, 42, make
  // 152. Vertically: 10, 8 and half of the least height of 22 make 29. A change to the row's sizes
  // or order moves the target and needs new numbers here.
  cancel = {10 + 8 + 84 + 8 + 42, 10 + 8 + 11};
  std::vector<std::optional<RowAnswer>> answers;
  // The frames are pointer in, press, release and rest. The answer belongs to the release frame,
  // and the last frame shows that it is not repeated.
  for (bool down : {false, true, false, false}) {
    f.next(cancel, down);
    answers.push_back(row());
  }
  EXPECT_EQ(answers, (std::vector<std::optional<RowAnswer>>{std::nullopt, std::nullopt, RowAnswer::Cancel, std::nullopt}));
}

}  // namespace
}  // namespace quodra::ui
