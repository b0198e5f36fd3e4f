/*
 * Draws controls through the wrappers in scripted frames, looks them up in the listing by label
 * and role, and clicks the centre of the listed rectangle. Checking that the click lands ties the
 * record to the control on screen rather than only to its label.
 */
#include "ui/look/observed_widgets.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <string>

#include "engine/session/session.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

// Each kind of control lists its role, shown label, enabled and selected state, and a
// click through its listed rectangle reaches it.
TEST(ObservedWidgets, ControlsListThemselvesAndArePressedWhereListed) {
  auto app = new_app_state(engine::new_session());
  testing::PointerFrames f(*app);
  bool ticked = false;
  int pressed = 0, choice = 1;
  f.body = [&] {
    if (gui::Button("Apply##apply_id")) ++pressed;
    gui::Checkbox("Keep open", &ticked);
    gui::RadioButton("First", &choice, 0);
    gui::RadioButton("Second", &choice, 1);
    gui::Selectable("Row##row", true);
    ImGui::BeginDisabled();
    gui::Button("Locked");
    ImGui::EndDisabled();
    // Static, so the text carries over from one run of the body to the next.
    static char buffer[32] = "";
    // Its label shows nothing, so the listing is expected to fall back to the hint.
    gui::InputTextWithHint("##search", "Search", buffer, sizeof buffer);
  };
  f.build();
  struct Case {
    const char* label;
    const char* role;
    bool enabled;
    std::optional<bool> selected;
  };
  for (const Case& c : {Case{"Apply", "button", true, std::nullopt}, {"Keep open", "checkbox", true, false},
                        {"First", "radio", true, false}, {"Second", "radio", true, true},
                        {"Row", "listitem", true, true}, {"Locked", "button", false, std::nullopt},
                        {"Search", "textbox", true, std::nullopt}}) {
    const ObservedElement* e = f.find(c.label, c.role);
    ASSERT_NE(e, nullptr) << c.label;
    EXPECT_EQ(e->enabled, c.enabled) << c.label;
    // Compares optionals, so a button with no selected state differs from an unticked box, which
    // has false.
    EXPECT_EQ(e->selected, c.selected) << c.label;
    EXPECT_GT(e->width, 0) << c.label;
  }
  EXPECT_EQ(f.find("Apply##apply_id"), nullptr) << "the hidden part of a label is not shown";

  f.click(testing::element_centre(*f.find("Apply", "button")));
  EXPECT_EQ(pressed, 1);
  f.click(testing::element_centre(*f.find("Keep open", "checkbox")));
  EXPECT_TRUE(ticked);
  // Looked up anew to read the state after the click.
  EXPECT_EQ(f.find("Keep open", "checkbox")->selected, true);
}

// An open combo box or menu has begun its pop-up's window: it is still listed where it
// stands in its own window, and its entries beside it.
TEST(ObservedWidgets, AnOpenComboBoxKeepsItsPlace) {
  auto app = new_app_state(engine::new_session());
  testing::PointerFrames f(*app);
  f.body = [&] {
    ImGui::SetNextItemWidth(120);
    if (gui::BeginCombo("Size", "Large")) {
      gui::Selectable("Small");
      gui::Selectable("Large", true);
      ImGui::EndCombo();
    }
  };
  f.build();
  // A copy rather than a pointer, so the closed box's place is still there to compare with once
  // later frames are built.
  const ObservedElement closed = *f.find("Size", "combobox");
  EXPECT_EQ(closed.selected, false);
  f.click(testing::element_centre(closed));
  f.build();
  const ObservedElement* open = f.find("Size", "combobox");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->selected, true);
  // The pop-up is a window of its own, so a record taken from it would show another place.
  EXPECT_EQ(open->left, closed.left);
  EXPECT_EQ(open->top, closed.top);
  EXPECT_EQ(open->width, closed.width);
  EXPECT_NE(f.find("Small", "listitem"), nullptr);
  EXPECT_EQ(f.find("Large", "listitem")->selected, true);
}

}  // namespace
}  // namespace quodra::ui
