// A modal dialog stands over a dimmed window from its first painted frame, and goes when
// its question goes unanswered, so that it never keeps the window's input.
#include "ui/menus/modal_dialog.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

TEST(ModalDialog, MeasuredFirstThenShownOverADimmedWindowUntilDropped) {
  testing::HeadlessFrame frame;
  constexpr const char* kName = "Question###test_modal";
  auto show = [&](bool answered) {
    const bool open = begin_modal_dialog(kName);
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
  ImGuiWindow* first = show(false);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->Hidden);  // the first frame only measures it
  EXPECT_EQ(ImGui::GetCurrentContext()->DimBgRatio, 1.0f);
  next_frame();
  ImGuiWindow* second = show(false);
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->Hidden);
  EXPECT_GT(second->Size.x, 0);
  EXPECT_EQ(ImGui::GetTopMostPopupModal(), second);
  EXPECT_EQ(ImGui::GetStyleColorVec4(ImGuiCol_ModalWindowDimBg).w, kModalBackdropAlpha / 255.0f);
  next_frame();

  drop_modal_dialog(kName);
  EXPECT_FALSE(ImGui::IsPopupOpen(kName));
  EXPECT_FALSE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId));
  drop_modal_dialog(kName);  // nothing open: nothing to do

  // An answer closes it with its frame.
  ASSERT_TRUE(show(false));
  next_frame();
  ASSERT_TRUE(show(true));
  next_frame();
  EXPECT_FALSE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId));
}

}  // namespace
}  // namespace quodra::ui
