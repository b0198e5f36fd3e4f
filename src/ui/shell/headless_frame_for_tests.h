// One frame of the interface toolkit without a window, for tests of code that draws:
// the frame begins when it is made and ends when it goes.
#pragma once

#include <imgui.h>

namespace quodra::ui::testing {

struct HeadlessFrame {
  HeadlessFrame() {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1200, 800);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    ImGui::NewFrame();
  }
  ~HeadlessFrame() {
    ImGui::EndFrame();
    ImGui::DestroyContext();
  }
  HeadlessFrame(const HeadlessFrame&) = delete;
  HeadlessFrame& operator=(const HeadlessFrame&) = delete;
};

}  // namespace quodra::ui::testing
