// The constraint expression field typed into and ended by Enter, Escape or a click
// elsewhere; the value suggestions' scroll area bounded in height.
#include "ui/look/small_rows.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

// Key slots of the toolkit's key map in these frames.
constexpr int kRowsEnterKey = 1, kRowsEscapeKey = 2;

// Drives the rows one frame at a time. The headless frame is the first member, so the toolkit's
// input state exists by the time the constructor maps the keys.
struct RowFrames {
  testing::HeadlessFrame frame;
  RowFrames() {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_Enter] = kRowsEnterKey;
    io.KeyMap[ImGuiKey_Escape] = kRowsEscapeKey;
  }
  // One frame; `input` runs before it begins (keys, characters, the pointer).
  void draw(const std::function<void()>& body, const std::function<void(ImGuiIO&)>& input = {}) {
    ImGuiIO& io = ImGui::GetIO();
    // Keys are released before every frame, so a press set by `input` lasts for that one frame.
    io.KeysDown[kRowsEnterKey] = io.KeysDown[kRowsEscapeKey] = false;
    // Ends the frame left open by the previous call. Input has to change between frames because
    // NewFrame is what reads it; the new frame then stays open, so a test can look at its state
    // after draw returns.
    ImGui::Render();
    io.MouseDown[0] = false;
    if (input) input(io);
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({600, 400});
    ImGui::Begin("rows", nullptr, ImGuiWindowFlags_NoDecoration);
    body();
    ImGui::End();
  }
};

TEST(SmallRows, TheExpressionFieldAppliesOnEnterAndCancelsOtherwise) {
  struct Case {
    const char* what;
    std::function<void(ImGuiIO&)> end;
    std::uint8_t outcome;
  };
  const Case cases[] = {
      {"Enter", [](ImGuiIO& io) { io.KeysDown[kRowsEnterKey] = true; }, kDimconApply},
      {"Escape", [](ImGuiIO& io) { io.KeysDown[kRowsEscapeKey] = true; }, kDimconCancel},
      {"a click elsewhere",
       [](ImGuiIO& io) {
         // Inside the 600 by 400 window but far from the field in its top left corner.
         io.MousePos = {500, 300};
         io.MouseDown[0] = true;
       },
       kDimconCancel},
  };
  for (const Case& c : cases) {
    RowFrames f;
    DimconEdit edit{"d1", "10", kDimconEditing};
    ImGuiID field_id = 0;
    const auto field = [&] {
      edit.outcome = kDimconEditing;
      // Computed in the same window as the field, since the id depends on the toolkit's id stack.
      field_id = ImGui::GetID("##dimcon_edit_te");
      dimcon_expression_field(edit);
    };
    // Two frames are needed: the first asks for the keyboard focus, and the field has it in the
    // second.
    f.draw(field);
    f.draw(field);
    ASSERT_EQ(GImGui->ActiveId, field_id) << c.what << ": the field takes the keyboard focus by itself";
    f.draw(field, [](ImGuiIO& io) {
      for (char ch : std::string_view("d2*2 ")) io.AddInputCharacter(static_cast<unsigned>(ch));
    });
    f.draw(field);
    EXPECT_EQ(edit.outcome, kDimconEditing) << c.what;
    // The trailing blank is kept while editing; trimming happens only when the parameters are
    // built.
    EXPECT_EQ(edit.expr, "d2*2 ") << c.what << ": the field opens with its text selected, typing replaces it";
    f.draw(field, c.end);
    EXPECT_EQ(edit.outcome, c.outcome) << c.what;
  }
  // Leading blanks and the trailing tab go, while the blanks inside the expression stay.
  const DimconEdit typed{"d1", "  d2 * 2\t", kDimconApply};
  EXPECT_EQ(dimcon_apply_params(typed), (nlohmann::json{{"name", "d1"}, {"expr", "d2 * 2"}}));
}

TEST(SmallRows, SuggestionsScrollPastTwoHundredAndFortyPoints) {
  RowFrames f;
  float height = 0;
  const auto list = [&](int rows) {
    return [&, rows] {
      value_suggestion_scroll([rows] {
        for (int i = 0; i < rows; ++i) ImGui::Button(("value " + std::to_string(i)).c_str());
      });
      // The scroll area's child window is the last item once it has ended, so this is the height
      // of the area and not of a button.
      height = GImGui->LastItemData.Rect.GetHeight();
    };
  };
  // The first frame uses the full 240 points; only the second knows the height the rows took.
  for (int frame = 0; frame < 2; ++frame) f.draw(list(3));
  EXPECT_GT(height, 40);
  EXPECT_LT(height, 120) << "a short list takes its own height";
  // The first of these frames still has the short list's height, and the second grows to the
  // limit.
  for (int frame = 0; frame < 2; ++frame) f.draw(list(40));
  EXPECT_FLOAT_EQ(height, 240);
}

}  // namespace
}  // namespace quodra::ui
