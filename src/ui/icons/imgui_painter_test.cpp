#include "ui/icons/imgui_painter.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include "ui/icons/command_icon.h"

namespace quodra::ui {
namespace {

// A toolkit frame without a window: enough for a draw list and the default font.
class IconFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // leave no settings file behind
    io.DisplaySize = ImVec2(200, 200);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    ImGui::NewFrame();
    ImGui::Begin("icons");
  }
  void TearDown() override {
    ImGui::End();
    ImGui::EndFrame();
    ImGui::DestroyContext();
  }
};

TEST_F(IconFrame, AddsTheIconsShapesToTheDrawList) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  ImGuiIconPainter painter(list);
  Palette palette{};
  palette[23] = {200, 200, 200, 255};
  palette[24] = {100, 160, 130, 255};
  palette[25] = {240, 120, 60, 255};
  const int before = list->VtxBuffer.Size;
  paint_command_icon(painter, {10, 10, 34, 34}, 62, false, palette);  // lines, arrowheads and a text
  const int after = list->VtxBuffer.Size;
  EXPECT_GT(after, before);
  // Nothing is added for a stroke without width or a fully transparent fill.
  const IconPoint line[2] = {{0, 0}, {10, 10}};
  painter.stroke_path(line, {1, 1, 1, 255}, 0);
  painter.disc({5, 5}, 3, {0, 0, 0, 0});
  EXPECT_EQ(list->VtxBuffer.Size, after);
}

}  // namespace
}  // namespace quodra::ui
