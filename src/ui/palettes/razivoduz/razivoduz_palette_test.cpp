/*
 * Draws the palette's panel in test frames and checks it through the elements that drawing
 * records, by their position and by clicks on them. A test sets the state and the width, builds
 * frames, then looks elements up by role and label in app->control.observed. Drawing a frame
 * empties that list first, so a lookup describes the latest frame, and a pointer it returned must
 * not be used after another build. Clicks are played as a run of frames with a pointer position,
 * and their effect is read from the shared state.
 */
#include "ui/palettes/razivoduz/razivoduz_palette.h"

#include <imgui.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/frame/interface_frames_for_tests.h"

namespace quodra::ui {
namespace {

// The window sits at the origin and the panel's region has the same size, so an element's left +
// width compares directly with width. The lambda reads width and state as it draws, which lets a
// test change either between builds.
struct RazivOduzFrames : testing::BarFrames {
  RazivOduzState state;
  float width = 400;
  RazivOduzFrames() {
    draw = [this] {
      app->control.observed.clear();
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize({width, 780});
      ImGui::Begin("dock", nullptr, ImGuiWindowFlags_NoDecoration);
      show_razivoduz_panel(*app, state, {0, 0, width, 780});
      ImGui::End();
    };
  }
  // The `nth` text reading `label`, in the order the frame drew them.
  const ObservedElement* text(std::string_view label, std::size_t nth) const {
    // nth falls only on a match, since && stops before nth-- when the role or label differs. With
    // nth 1 the first match sees 1 and leaves 0, and the second match is returned.
    for (const ObservedElement& e : app->control.observed)
      if (e.role == "text" && e.label == label && nth-- == 0) return &e;
    return nullptr;
  }
  const ObservedElement* button(std::string_view label) const {
    for (const ObservedElement& e : app->control.observed)
      if (e.role == "button" && e.label == label) return &e;
    return nullptr;
  }
};

TEST_F(RazivOduzFrames, ButtonRowsWrapInsideANarrowPalette) {
  const std::vector<std::vector<std::string>> rows{{"=", "Clear", "Paste to Command Line"},
                                                   {"Point", "Distance", "Angle", "Intersection"}};
  state.expression = "1+2";
  for (const float w : {180.0f, 300.0f}) {
    width = w;
    build();
    build();
    bool wrapped = false;
    for (const auto& row : rows) {
      const ObservedElement* first = button(row.front());
      // Starting from the row's first button makes the first pass compare that button with itself,
      // so it never counts as a new line.
      const ObservedElement* before = first;
      ASSERT_TRUE(first) << row.front();
      for (const std::string& label : row) {
        const ObservedElement* b = button(label);
        ASSERT_TRUE(b) << label;
        EXPECT_LE(b->left + b->width, w) << label << " at width " << w;
        // A button that starts a new line starts it at the row's left.
        if (b->top != before->top) {
          wrapped = true;
          EXPECT_GT(b->top, before->top) << label << " at width " << w;
          EXPECT_EQ(b->left, first->left) << label << " at width " << w;
        }
        before = b;
      }
    }
    // The checks above would also pass if no button ever moved down, so this one requires a wrap
    // at 180 and none at 300.
    EXPECT_EQ(wrapped, w < 200) << "at width " << w;
  }
}

// The converter's grid keeps 6 points across and 4 down between its cells at any palette
// width: its first column is as wide as its widest cell (the Convert button), not half the
// palette.
TEST_F(RazivOduzFrames, TheConverterGridKeepsItsSpacing) {
  for (const float w : {300.0f, 600.0f}) {
    width = w;
    build();
    build();
    const ObservedElement* convert = button("Convert");
    const ObservedElement* field = nullptr;
    std::vector<const ObservedElement*> boxes;
    for (const ObservedElement& e : app->control.observed) {
      if (e.role == "textbox" && e.label == "Value") field = &e;
      if (e.role == "combobox") boxes.push_back(&e);
    }
    ASSERT_TRUE(convert && field) << "at width " << w;
    ASSERT_EQ(boxes.size(), 3u) << "at width " << w;
    EXPECT_FLOAT_EQ(field->left - (convert->left + convert->width), 6) << "at width " << w;
    for (const ObservedElement* box : boxes) EXPECT_FLOAT_EQ(box->left, field->left) << box->label;
    // boxes follows drawing order, so the first two are taken as neighbouring rows: a box at top
    // 100 and 20 high puts the next at 124.
    EXPECT_FLOAT_EQ(boxes[1]->top - (boxes[0]->top + boxes[0]->height), 4) << "at width " << w;
  }
}

TEST_F(RazivOduzFrames, EveryTextOfAHistoryRowTakesItsClick) {
  // Newest first on screen: "28 = 28", "1##2 = 5", "[3,4] = 3,4".
  const std::vector<std::pair<std::string, std::string>> history{{"[3,4]", "3,4"}, {"1##2", "5"}, {"28", "28"}};
  // nth tells equal texts apart: the row for 28 draws its expression before its answer, so 0 is
  // the left side and 1 the right.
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
    // Both are set again for each case, so no click carries over; "start" matches no expected
    // result, which exposes a click that did nothing.
    state.history = history;
    state.expression = "start";
    build();
    build();
    const ObservedElement* e = text(c.label, c.nth);
    if (!e) {
      ADD_FAILURE() << "not listed: " << c.what;
      continue;
    }
    // The centre is copied out here because the next build clears the list that e points into.
    const ImVec2 at(e->left + e->width / 2, e->top + e->height / 2);
    // Pointer over the text, button down, button up, then one more frame before the result is
    // read.
    build(at);
    build(at, true);
    build(at);
    build();
    EXPECT_EQ(state.expression, c.expression) << c.what;
  }
  // The whole of "1##2" is drawn and takes the pointer, not just what stands before "##".
  const ObservedElement* hashed = text("1##2", 0);
  ASSERT_TRUE(hashed);
  // The false turns off ImGui's habit of ending visible text at "##", so the width compared is
  // that of all four characters.
  EXPECT_GE(hashed->width, ImGui::CalcTextSize("1##2", nullptr, false).x);
}

}  // namespace
}  // namespace quodra::ui
