/*
 * Tests the forms of the colour argument as plain values, and the colour row's paint order in a
 * headless ImGui frame. The second test draws the row over several frames, keeps the vertices of
 * the last one, and tells fill from focus frame by vertex colour.
 */
#include "ui/ribbon/current_property_rows.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/session/session.h"
#include "ui/bars/bar_popups.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

TEST(CurrentPropertyRows, ColourArgumentValueTakesTheColourCommandsForms) {
  struct Case {
    doc::Color colour;
    nlohmann::json value;
  };
  // Indexes must come out as numbers and the rest as strings; "0,0,0" shows that black is still
  // written out as a true colour.
  for (const Case& c : {Case{doc::Color::by_layer(), "ByLayer"}, {doc::Color::by_block(), "ByBlock"},
                        {doc::Color::index(1), 1}, {doc::Color::index(255), 255},
                        {doc::Color::rgb(255, 128, 0), "255,128,0"}, {doc::Color::rgb(0, 0, 0), "0,0,0"}})
    EXPECT_EQ(colour_argument_value(c.colour), c.value) << c.value;
}

// A keyboard-focused row, selected or under the pointer: its focus frame is drawn over
// the row's fill, not hidden under it.
TEST(CurrentPropertyRows, TheFocusFrameLiesOverTheRowsFill) {
  for (bool selected : {true, false}) {
    testing::HeadlessFrame frame;
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ImGui::GetIO().KeyMap[ImGuiKey_Space] = 1;  // the navigation asks for it
    auto app = new_app_state(engine::new_session());
    const Palette palette = theme_palette();
    // Must repeat the palette entries and factors used in colour_choice_row, or no vertex matches
    // and the first ASSERT_GE below fails.
    const ImU32 fill =
        packed(straight_alpha(selected ? scaled_colour(palette[43], 0.5f) : scaled_colour(palette[13], 0.6f)));
    const ImU32 focus = packed(palette[26]);
    std::vector<ImDrawVert> row;
    for (int i = 0; i < 4; ++i) {
      // The pointer lies within the row, which spans (50, 60) to (238, 80) for a pop-up width of
      // 200, so the unselected row gets its hover fill.
      frame.next(ImVec2(100, 70));
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(400, 300));
      ImGui::Begin("popup", nullptr, ImGuiWindowFlags_NoDecoration);
      ImGui::SetCursorScreenPos(ImVec2(50, 60));
      // Focus is requested in the first two frames and has the other two to settle; `row` is
      // overwritten each time, so the last frame counts.
      if (i < 2) ImGui::SetKeyboardFocusHere();
      GImGui->NavDisableHighlight = false;
      ImDrawList* list = ImGui::GetWindowDrawList();
      const int start = list->VtxBuffer.Size;
      colour_choice_row(*app, Rgba{255, 0, 0, 255}, "Red", selected, 200);
      row.assign(list->VtxBuffer.Data + start, list->VtxBuffer.Data + list->VtxBuffer.Size);
      ImGui::End();
    }
    // Vertices are stored in draw order, so a higher index is painted later and lies on top.
    std::ptrdiff_t first_focus = -1, last_fill = -1;
    for (std::ptrdiff_t k = 0; k < std::ssize(row); ++k) {
      if (row[k].col == focus && first_focus < 0) first_focus = k;
      if (row[k].col == fill) last_fill = k;
    }
    ASSERT_GE(last_fill, 0) << selected;
    ASSERT_GE(first_focus, 0) << selected;
    EXPECT_GT(first_focus, last_fill) << selected;
  }
}

}  // namespace
}  // namespace quodra::ui
