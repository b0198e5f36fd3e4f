// The transparency slider dragged as a user does: what it leaves pending, and the live
// value while it moves.
#include "ui/palettes/transparency_percent_row.h"

#include <imgui.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

struct SliderFrames {
  testing::HeadlessFrame frame;
  std::uint8_t value = 20;
  std::optional<std::uint8_t> opened_with = 20;
  std::vector<std::string> handles{"2A", "2B"};
  std::optional<base::JsonValue> pending;
  std::optional<std::uint8_t> live;
  ImVec2 slider_min, slider_max;

  void draw(ImVec2 mouse = {-1, -1}, bool down = false) {
    frame.next(mouse, down);
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({600, 400});
    ImGui::Begin("popup", nullptr, ImGuiWindowFlags_NoDecoration);
    const ImGuiID id = ImGui::GetID("prop_tr");
    transparency_percent_row({value, id, opened_with, handles, pending});
    slider_min = ImGui::GetItemRectMin();
    slider_max = ImGui::GetItemRectMax();
    live = live_transparency(id);
    ImGui::End();
  }
  // Pressed at a fraction of the slider's width, dragged to another and let go.
  void drag(float from, float to) {
    draw();
    const auto at = [&](float f) { return ImVec2(slider_min.x + (slider_max.x - slider_min.x) * f, (slider_min.y + slider_max.y) / 2); };
    draw(at(from), false);
    draw(at(from), true);
    draw(at(to), true);
    draw(at(to), true);
    EXPECT_EQ(live, value) << "the value moving";
    draw(at(to), false);
    draw();
  }
};

TEST(TransparencyPercentRow, LettingGoAtANewValueLeavesTheChange) {
  SliderFrames f;
  f.drag(0.2f, 0.6f);
  ASSERT_NE(f.value, 20);
  EXPECT_FALSE(f.live);
  ASSERT_TRUE(f.pending);
  EXPECT_EQ(f.pending->get(), (nlohmann::json{{"handles", {"2A", "2B"}}, {"transparency", f.value}}));
  // Opened again at that value, a press that leaves it there changes nothing.
  f.pending.reset();
  f.opened_with = f.value;
  f.drag(0.6f, 0.6f);
  EXPECT_EQ(f.value, *f.opened_with);
  EXPECT_FALSE(f.pending);
  EXPECT_FALSE(f.live);
}

TEST(TransparencyPercentRow, OpenedWithoutAValueEvenNoChangeIsSent) {
  SliderFrames f;
  f.value = 0;
  f.opened_with = std::nullopt;
  f.drag(0, 0);
  EXPECT_EQ(f.value, 0);
  ASSERT_TRUE(f.pending);
  EXPECT_EQ(f.pending->get()["transparency"], 0);
}

}  // namespace
}  // namespace quodra::ui
