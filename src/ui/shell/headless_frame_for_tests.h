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

  /// Ends the frame and begins the next, a sixtieth of a second later, with the pointer
  /// at `mouse` and its first button held while `down`.
  void next(ImVec2 mouse = {-1, -1}, bool down = false) {
    ImGui::Render();
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    io.MousePos = mouse;
    io.MouseDown[0] = down;
    ImGui::NewFrame();
  }
};

}  // namespace quodra::ui::testing
