#include "ui/shell/frame_settle.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace quodra::ui {
namespace {

// SettleFrames of one toolkit context without a window, each built by `build`.
struct SettleFrames {
  SettleFrames() {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(800, 600);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  ~SettleFrames() { ImGui::DestroyContext(); }
  SettleFrames(const SettleFrames&) = delete;
  SettleFrames& operator=(const SettleFrames&) = delete;

  /// One frame; whether the settle asks for another after it.
  bool frame(const std::function<void()>& build, bool asked = false) {
    ImGui::GetIO().DeltaTime = 1.0f / 60;
    ImGui::NewFrame();
    build();
    ImGui::Render();
    return settle.another_frame(*ImGui::GetDrawData(), asked);
  }

  FrameSettle settle;
};

void settle_status_bar(const char* text) {
  ImGui::SetNextWindowPos(ImVec2(0, 560));
  ImGui::SetNextWindowSize(ImVec2(800, 40));
  ImGui::Begin("##status", nullptr, ImGuiWindowFlags_NoDecoration);
  ImGui::TextUnformatted(text);
  ImGui::End();
}

TEST(FrameSettle, AFrameFollowsUntilThePictureStaysTheSame) {
  SettleFrames f;
  auto idle = [] { settle_status_bar("Ready"); };
  EXPECT_TRUE(f.frame(idle, true));  // the first picture differs from none
  EXPECT_FALSE(f.frame(idle));
  EXPECT_FALSE(f.frame(idle, true));  // woken, but nothing changed

  // A text changed without input: one more frame, then quiet.
  auto saved = [] { settle_status_bar("Saved plan.dxf"); };
  EXPECT_TRUE(f.frame(saved, true));
  EXPECT_FALSE(f.frame(saved));
}

TEST(FrameSettle, APromptThatOpensIsShownWithoutFurtherInput) {
  SettleFrames f;
  bool asking = false;
  auto build = [&] {
    settle_status_bar("Ready");
    if (!asking) return;
    ImGui::Begin("Quodra###prompt", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::TextUnformatted("Save changes to plan.dxf before closing?");
    ImGui::Button("Save");
    ImGui::End();
  };
  f.frame(build, true);
  ASSERT_FALSE(f.frame(build));
  asking = true;
  // Its first frame only measures it: the picture is the one before, yet a frame is owed.
  int frames = 0;
  while (f.frame(build, frames == 0)) ASSERT_LE(++frames, FrameSettle::kMaxSettleFrames);
  EXPECT_GE(frames, 1);
  ImGuiWindow* prompt = ImGui::FindWindowByName("Quodra###prompt");
  ASSERT_NE(prompt, nullptr);
  EXPECT_FALSE(prompt->Hidden);
}

TEST(FrameSettle, AMenuClosedWhileItWasDrawnIsDrawnAway) {
  SettleFrames f;
  bool open = true, close = false;
  auto build = [&] {
    if (std::exchange(open, false)) ImGui::OpenPopup("menu");
    if (ImGui::BeginPopup("menu")) {
      ImGui::MenuItem("Undo");
      if (std::exchange(close, false)) ImGui::CloseCurrentPopup();
      ImGui::EndPopup();
    }
  };
  for (int i = 0; f.frame(build, i == 0); ++i) ASSERT_LE(i, FrameSettle::kMaxSettleFrames);
  ASSERT_TRUE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId));
  close = true;  // as a choice made without a click would
  EXPECT_TRUE(f.frame(build, true));
  EXPECT_FALSE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId));
  EXPECT_TRUE(f.frame(build));  // the picture without the menu
  EXPECT_FALSE(f.frame(build));
}

TEST(FrameSettle, APictureThatChangesEveryFrameStopsAfterTheLimit) {
  SettleFrames f;
  int n = 0;
  auto ticking = [&] { settle_status_bar(std::to_string(n++).c_str()); };
  EXPECT_TRUE(f.frame(ticking, true));
  for (int i = 1; i < FrameSettle::kMaxSettleFrames; ++i) EXPECT_TRUE(f.frame(ticking)) << i;
  EXPECT_FALSE(f.frame(ticking));
  EXPECT_FALSE(f.frame(ticking));
  EXPECT_TRUE(f.frame(ticking, true));  // a request starts the count again
}

}  // namespace
}  // namespace quodra::ui
