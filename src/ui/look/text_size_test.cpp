#include "ui/look/text_size.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>

#include <imgui.h>

#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

struct Corner {
  float x = FLT_MAX;
  float y = FLT_MAX;
};

Corner top_left(const ImDrawList& list, int from, int to) {
  Corner c;
  for (int i = from; i < to; ++i) {
    c.x = std::min(c.x, list.VtxBuffer[i].pos.x);
    c.y = std::min(c.y, list.VtxBuffer[i].pos.y);
  }
  return c;
}

// The second copy that thickens the strokes lies one point right of the first and on its
// line, also after SameLine beside a framed item, whose line sets the text a little lower.
TEST(StrongText, BothCopiesShareOneLine) {
  testing::HeadlessFrame frame;
  ImGui::SetNextWindowSize({400, 200});
  ImGui::Begin("strong");
  for (const bool beside_button : {false, true}) {
    if (beside_button) {
      ImGui::Button("Framed");
      ImGui::SameLine(0, 12);
    }
    const ImDrawList& list = *ImGui::GetWindowDrawList();
    const int before = list.VtxBuffer.Size;
    strong_text("Attribute");
    const int after = list.VtxBuffer.Size;
    ASSERT_EQ((after - before) % 2, 0);
    const int half = before + (after - before) / 2;
    const Corner first = top_left(list, before, half);
    const Corner second = top_left(list, half, after);
    EXPECT_FLOAT_EQ(second.x - first.x, 1) << beside_button;
    EXPECT_FLOAT_EQ(second.y, first.y) << beside_button;
  }
  ImGui::End();
}

}  // namespace
}  // namespace quodra::ui
