#include "ui/shell/text_focus.h"

#include <cstdint>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "engine/session/session.h"
#include "ui/look/observed_widgets.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

TEST(TextFocus, AMarkerCountsInItsFrameAndTheNextWhileTheWindowHadTheFocus) {
  struct Case {
    TextFocusMarker marker;
    std::uint64_t frame;
    bool recent;
  };
  const Case cases[] = {
      {{10, true}, 10, true},
      {{10, true}, 11, true},
      {{10, true}, 12, false},
      {{10, false}, 10, false},  // the program's window was in the background
      {{}, 0, false},            // never recorded
      {{UINT64_MAX, true}, UINT64_MAX, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text_focus_recent(c.marker, c.frame), c.recent) << c.marker.frame << " at " << c.frame;
}

TEST(TextFocus, OnlyAFieldOfTheMainWindowRecordsItsFocus) {
  const auto app = new_app_state(engine::new_session());
  app->frames_shown = 77;
  testing::HeadlessFrame frame;
  ImGui::Begin("panel");
  const ImGuiID id = ImGui::GetID("field");
  ImGui::SetActiveID(id, ImGui::GetCurrentWindow());
  for (const bool child : {true, false}) {
    TextFocusMarker marker{5, true};
    set_drawing_child_window(child);
    mark_text_focus(*app, id, marker);
    set_drawing_child_window(false);
    EXPECT_EQ(marker.frame, child ? 5u : 77u) << child;
  }
  TextFocusMarker other{5, true};
  mark_text_focus(*app, id + 1, other);  // a field without the focus
  EXPECT_EQ(other.frame, 5u);
  ImGui::ClearActiveID();
  ImGui::End();
}

TEST(TextFocus, AMenuClosedInThePreviousFrameStillHoldsTheKeys) {
  MenuOpenMark mark;
  EXPECT_FALSE(menu_open_recent(mark, 0));
  mark.frame = 7;
  EXPECT_TRUE(menu_open_recent(mark, 7));
  EXPECT_TRUE(menu_open_recent(mark, 8));
  EXPECT_FALSE(menu_open_recent(mark, 9));
}

// Enter presses the button the keyboard is on, once a press, as Space does, and the
// record tells the command line that the key is the button's. On another control it
// stays the toolkit's (a check box does not toggle), and so on a button that a click
// focused, where the keyboard shows no focus.
TEST(KeyboardNavigation, EnterPressesTheFocusedButton) {
  constexpr int kEnter = 7, kSpace = 8;
  struct Case {
    bool button, by_keyboard;
  };
  for (const auto [button, by_keyboard] : {Case{true, true}, Case{true, false}, Case{false, true}}) {
    testing::HeadlessFrame toolkit;
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_Enter] = kEnter;
    io.KeyMap[ImGuiKey_Space] = kSpace;  // the navigation asks for it
    ObservedControls controls;
    int presses = 0;
    bool checked = false, enter_taken = false;
    const auto draw = [&](bool focus) {
      observe_frame_start(controls);
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize({300, 200});
      ImGui::Begin("dialog");
      if (button ? gui::Button("OK") : gui::Checkbox("Grayscale", &checked)) ++presses;
      if (focus) {
        ImGui::SetFocusID(ImGui::GetItemID(), ImGui::GetCurrentWindow());
        GImGui->NavDisableHighlight = !by_keyboard;
      }
      ImGui::End();
    };
    draw(true);
    for (const bool down : {false, true, true, false}) {  // held over two frames: one press
      ImGui::Render();
      io.KeysDown[kEnter] = down;
      io.DeltaTime = 1.0f / 60;
      prepare_keyboard_navigation(false, &controls);
      enter_taken = enter_taken || controls.enter_presses_focused;
      ImGui::NewFrame();
      draw(false);
    }
    stop_observing(controls);
    const bool pressed = button && by_keyboard;
    EXPECT_EQ(presses, pressed ? 1 : 0) << button << by_keyboard;
    EXPECT_FALSE(checked);
    EXPECT_EQ(enter_taken, pressed) << button << by_keyboard;
  }
}

}  // namespace
}  // namespace quodra::ui
