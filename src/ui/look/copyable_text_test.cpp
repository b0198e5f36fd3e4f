/*
 * Drives copyable_text through ImGui frames that are laid out but never rendered, with the pointer
 * and mouse button fed in by hand. Each frame opens one undecorated window at a fixed place, runs
 * the given body inside it and closes it. A click takes several frames: one to find where the
 * button lies, then the pointer over it with the mouse button up, down and up again. The size test
 * reads the last item's rectangle right after each call, so the whole block must count as that
 * item.
 */
#include "ui/look/copyable_text.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <string>

namespace quodra::ui {
namespace {

// Frames of the toolkit without a window, the pointer and button as given.
class Frames {
 public:
  Frames() {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(800, 600);
    io.DeltaTime = 1.0f / 60.0f;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  ~Frames() { ImGui::DestroyContext(); }
  void run(ImVec2 pointer, bool down, const std::function<void()>& body) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = pointer;
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 500));
    ImGui::Begin("texts", nullptr, ImGuiWindowFlags_NoDecoration);
    body();
    ImGui::End();
    ImGui::EndFrame();
  }
};

TEST(CopyableText, TheButtonCopiesTheWholeTextEvenWhenEmpty) {
  for (std::string text : {std::string("line 0,0 10,10\ncircle 5,5 2"), std::string()}) {
    Frames frames;
    ImGui::SetClipboardText("before");
    ImVec2 button_centre;
    bool pressed = false;
    // The call stands left of ||, so the block is still drawn in every frame after a press was
    // seen.
    auto body = [&] { pressed = copyable_text(text, 0xffffffff, std::nullopt, 0.0f) || pressed; };
    // The button sits at the right end of the first row.
    frames.run(ImVec2(-1, -1), false, [&] {
      const ImVec2 origin = ImGui::GetCursorScreenPos();
      const float width = ImGui::GetContentRegionAvail().x;
      body();
      // With ImGui's default 8-pixel padding the row starts at (8, 8) and is 384 wide, which gives
      // (386, 14).
      button_centre = ImVec2(origin.x + width - 6, origin.y + 6);
    });
    frames.run(button_centre, false, body);
    frames.run(button_centre, true, body);
    frames.run(button_centre, false, body);
    EXPECT_TRUE(pressed) << text;
    EXPECT_EQ(std::string(ImGui::GetClipboardText()), text);
  }
}

TEST(CopyableText, LongTextsGrowTheBlockUnlessAHeightLimitApplies) {
  std::string long_text;
  for (int i = 0; i < 60; ++i) long_text += "line " + std::to_string(i) + "\n";
  Frames frames;
  float grown = 0, scrolled_by_id = 0, scrolled_fixed = 0, short_block = 0;
  frames.run(ImVec2(-1, -1), false, [&] {
    // No id is given, so the 120 sets no limit and the block grows.
    copyable_text(long_text, 0xffffffff, std::nullopt, 120.0f);
    grown = ImGui::GetItemRectSize().y;
    copyable_text(long_text, 0xffffffff, "details", 120.0f);
    scrolled_by_id = ImGui::GetItemRectSize().y;
    copyable_text(120.0f, 0xffffffff, long_text);
    scrolled_fixed = ImGui::GetItemRectSize().y;
    copyable_text(std::nullopt, 0xffffffff, "one line");
    short_block = ImGui::GetItemRectSize().y;
  });
  EXPECT_GT(grown, 60 * 12.0f);
  EXPECT_LT(scrolled_by_id, 160.0f);
  EXPECT_GT(scrolled_by_id, 120.0f);
  EXPECT_EQ(scrolled_fixed, scrolled_by_id);
  EXPECT_LT(short_block, 50.0f);
}

}  // namespace
}  // namespace quodra::ui
