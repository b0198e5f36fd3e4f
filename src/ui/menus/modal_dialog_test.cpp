// A modal dialog stands over a dimmed window from its first painted frame (the frame that
// opens it is built twice, the first build only measuring it), and goes when its question
// goes unanswered, so that it never keeps the window's input.
#include "ui/menus/modal_dialog.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

TEST(ModalDialog, FirstBuildOnlyMeasuresAndAsksForTheFrameAgainThenShownDimmedUntilDropped) {
  testing::HeadlessFrame frame;
  constexpr const char* kName = "Question###test_modal";
  auto show = [&](bool answered) {
    const bool open = new_modal(kName);
    ImGuiWindow* window = open ? ImGui::GetCurrentWindow() : nullptr;
    if (open) {
      ImGui::TextUnformatted("Keep it?");
      end_modal_dialog(answered);
    }
    return window;
  };
  auto next_frame = [] {
    ImGui::Render();
    ImGui::NewFrame();
  };
  EXPECT_FALSE(frame_again_requested());
  ImGuiWindow* first = show(false);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->Hidden);  // the first build only measures it
  EXPECT_TRUE(frame_again_requested());
  EXPECT_EQ(ImGui::GetCurrentContext()->DimBgRatio, 1.0f);
  // The frame built again, its first build dropped: the dialog is shown sized.
  ImGui::EndFrame();
  ImGui::NewFrame();
  EXPECT_FALSE(frame_again_requested());  // the request was the earlier build's
  ImGuiWindow* second = show(false);
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->Hidden);
  EXPECT_GT(second->Size.x, 0);
  EXPECT_EQ(ImGui::GetTopMostPopupModal(), second);
  EXPECT_EQ(ImGui::GetStyleColorVec4(ImGuiCol_ModalWindowDimBg).w, kModalBackdropAlpha / 255.0f);
  next_frame();
  ASSERT_TRUE(show(false));
  EXPECT_FALSE(frame_again_requested());  // shown before: nothing to measure
  next_frame();

  drop_modal_dialog(kName);
  EXPECT_FALSE(ImGui::IsPopupOpen(kName));
  EXPECT_FALSE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId));
  drop_modal_dialog(kName);  // nothing open: nothing to do

  // Opened again, it is measured again; an answer closes it with its frame.
  ASSERT_TRUE(show(false));
  EXPECT_TRUE(frame_again_requested());
  next_frame();
  ASSERT_TRUE(show(true));
  next_frame();
  EXPECT_FALSE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId));
}

}  // namespace
}  // namespace quodra::ui
