#include "ui/palettes/razivoduz/razivoduz_palette.h"

#include <imgui.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/frame/interface_frames_for_tests.h"

namespace quodra::ui {
namespace {

struct RazivOduzFrames : testing::BarFrames {
  RazivOduzState state;
  RazivOduzFrames() {
    draw = [this] {
      app->control.observed.clear();
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize({400, 780});
      ImGui::Begin("dock", nullptr, ImGuiWindowFlags_NoDecoration);
      show_razivoduz_panel(*app, state, {0, 0, 400, 780});
      ImGui::End();
    };
  }
  // The `nth` text reading `label`, in the order the frame drew them.
  const ObservedElement* text(std::string_view label, std::size_t nth) const {
    for (const ObservedElement& e : app->control.observed)
      if (e.role == "text" && e.label == label && nth-- == 0) return &e;
    return nullptr;
  }
};

TEST_F(RazivOduzFrames, EveryTextOfAHistoryRowTakesItsClick) {
  // Newest first on screen: "28 = 28", "1##2 = 5", "[3,4] = 3,4".
  const std::vector<std::pair<std::string, std::string>> history{{"[3,4]", "3,4"}, {"1##2", "5"}, {"28", "28"}};
  struct Case {
    const char* what;
    std::string label;
    std::size_t nth;
    std::string expression;
  } cases[] = {
      {"the answer of a row that reads the same on both sides", "28", 1, "28"},
      {"the expression of that row", "28", 0, "28"},
      {"a point answer comes bracketed", "3,4", 0, "[3,4]"},
      {"a text holding ## is taken whole", "1##2", 0, "1##2"},
  };
  for (const Case& c : cases) {
    state.history = history;
    state.expression = "start";
    build();
    build();
    const ObservedElement* e = text(c.label, c.nth);
    if (!e) {
      ADD_FAILURE() << "not listed: " << c.what;
      continue;
    }
    const ImVec2 at(e->left + e->width / 2, e->top + e->height / 2);
    build(at);
    build(at, true);
    build(at);
    build();
    EXPECT_EQ(state.expression, c.expression) << c.what;
  }
  // The whole of "1##2" is drawn and takes the pointer, not just what stands before "##".
  const ObservedElement* hashed = text("1##2", 0);
  ASSERT_TRUE(hashed);
  EXPECT_GE(hashed->width, ImGui::CalcTextSize("1##2", nullptr, false).x);
}

}  // namespace
}  // namespace quodra::ui
