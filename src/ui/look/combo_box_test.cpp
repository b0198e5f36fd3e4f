/*
 * Runs a combo box through simulated frames and checks where its popup lands. draw plays one whole
 * frame with the given mouse state and returns the rectangles seen in it. The frames build on each
 * other: an idle one finds the button, a press and a release open the popup, and the following
 * ones follow its position as its size becomes known.
 */
#include "ui/look/combo_box.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <imgui.h>

namespace quodra::ui {
namespace {

struct Frame {
  std::optional<ImVec2> popup_pos, popup_size;
  ImVec2 button_min, button_max;
};

// One frame of a window low on the screen holding a combo box with a tall list.
Frame draw(bool mouse_down, ImVec2 mouse) {
  ImGuiIO& io = ImGui::GetIO();
  io.DeltaTime = 1.0f / 60;
  io.MousePos = mouse;
  io.MouseDown[0] = mouse_down;
  ImGui::NewFrame();
  Frame f;
  // The host window spans 650 to 750 on a screen 800 high. Forty entries don't fit in the room
  // below the button, and there is far more above.
  ImGui::SetNextWindowPos({100, 650});
  ImGui::SetNextWindowSize({300, 100});
  ImGui::Begin("combo host", nullptr, ImGuiWindowFlags_NoDecoration);
  const bool shown = begin_combo_box("pick", "One", {200.0f, 400.0f});
  if (!shown) {
    // With no popup begun, the button is still the last item, so its rectangle can be read here.
    f.button_min = ImGui::GetItemRectMin();
    f.button_max = ImGui::GetItemRectMax();
  } else {
    for (int i = 0; i < 40; ++i) ImGui::Selectable(("a rather long entry that must not wrap " + std::to_string(i)).c_str());
    f.popup_pos = ImGui::GetWindowPos();
    f.popup_size = ImGui::GetWindowSize();
    end_combo_box();
  }
  ImGui::End();
  ImGui::EndFrame();
  return f;
}

TEST(ComboBox, TallListsMoveAboveTheButtonOnceMeasured) {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(1200, 800);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // Fetching the pixels builds the font atlas, which NewFrame needs and no renderer does here.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);

  Frame idle = draw(false, {0, 0});
  ASSERT_FALSE(idle.popup_pos);
  const ImVec2 on_button{(idle.button_min.x + idle.button_max.x) / 2, (idle.button_min.y + idle.button_max.y) / 2};
  draw(true, on_button);
  draw(false, on_button);  // the click opens the popup
  // The release frame only measured the popup, hidden. This one records the real size after the
  // position is set, so the move upward shows one frame later.
  Frame first = draw(false, on_button);
  ASSERT_TRUE(first.popup_pos);
  EXPECT_FLOAT_EQ(first.popup_pos->y, idle.button_max.y);  // below, before its size is known
  Frame second = draw(false, on_button);
  ASSERT_TRUE(second.popup_pos);
  EXPECT_FLOAT_EQ(second.popup_pos->y + second.popup_size->y, idle.button_min.y);  // above from then on
  EXPECT_LE(second.popup_size->y, 400.0f + 2 * ImGui::GetStyle().WindowPadding.y + 2 * ImGui::GetStyle().PopupBorderSize + 0.5f);
  EXPECT_GT(second.popup_size->x, 200.0f);  // the labels widen the popup instead of wrapping
  Frame third = draw(false, on_button);
  EXPECT_FLOAT_EQ(third.popup_pos->y + third.popup_size->y, idle.button_min.y);

  ImGui::DestroyContext();
}

}  // namespace
}  // namespace quodra::ui
