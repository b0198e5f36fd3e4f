/*
 * Drives the pop-up functions with simulated pointer frames: a body lambda draws the pop-up, build
 * runs it once so that its items are observed, and clicks then go to the items' observed centres.
 * Results are read from the variables the body captured.
 */
#include "ui/canvas/canvas_popups.h"

#include <gtest/gtest.h>

#include "engine/session/operations.h"
#include "ui/look/translation.h"
#include "ui/shell/app_state.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

// The label must have been drawn in an earlier frame. A failed assertion leaves only this helper,
// and the test goes on.
void click_listed(testing::PointerFrames& f, std::string_view label) {
  const ObservedElement* e = f.find(label);
  ASSERT_TRUE(e) << label;
  f.click(testing::element_centre(*e));
}

TEST(CanvasPopups, GripValuesShowTheCurrentOneAndTakeAClick) {
  auto app = new_app_state(engine::new_session());
  testing::PointerFrames f(*app, {600, 400});
  const std::vector<std::string> values = {"Door", "door", "Window"};
  std::string current = "door";
  bool changed = false;
  // The call stands first so that it draws in every frame; the second operand keeps a true from
  // being lost when a later frame returns false.
  f.body = [&] { changed = grip_list_values(*app, values, current) || changed; };
  f.build();
  // Equal byte for byte only: "Door" differs in case.
  EXPECT_EQ(f.find("Door")->selected, std::optional<bool>(false));
  EXPECT_EQ(f.find("door")->selected, std::optional<bool>(true));
  EXPECT_FALSE(changed);
  click_listed(f, "Window");
  EXPECT_EQ(current, "Window");
  EXPECT_TRUE(changed);
}

TEST(CanvasPopups, HidingTheUcsIconSwitchesItOff) {
  // The menu reads the same in every interface language.
  const ScopedInterfaceLanguage german("de");
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  testing::PointerFrames f(*app, {600, 400});
  bool hide = false;
  f.body = [&] { ucs_icon_menu(*app, hide); };
  f.build();
  click_listed(f, "World (WCS)");
  EXPECT_FALSE(hide);
  // With hide still false this runs no command, so the icon stays on.
  carry_out_ucs_icon_menu(*app, hide);
  EXPECT_TRUE(app->flags.show_ucs_icon);
  click_listed(f, "Hide UCS Icon");
  EXPECT_TRUE(hide);
  carry_out_ucs_icon_menu(*app, hide);
  EXPECT_FALSE(app->flags.show_ucs_icon);
  carry_out_ucs_icon_menu(*app, hide);
  EXPECT_FALSE(app->flags.show_ucs_icon) << "Hide sets it off; it does not toggle";
}

}  // namespace
}  // namespace quodra::ui
