// Shift+Space over overlapping objects on a window-less canvas.
#include "ui/canvas/shift_space_cycling.h"

#include <gtest/gtest.h>

#include "ui/shell/keys.h"
#include "ui/shell/run_commands.h"
#include "ui/canvas/test_canvas_for_tests.h"

namespace quodra::ui {
namespace {

struct CyclingCanvas : testing::TestCanvas {
  CanvasState& cs() { return canvas_state(*app); }
  std::vector<RawEvent>& events() { return command_line_state(*app).frame_events; }
  doc::Handle add_line(double y) { return add(doc::Line{{-10, y, 0}, {10, y, 0}}); }
  void shift_space() {
    Modifiers shift;
    shift.shift = true;
    events().push_back(KeyEvent{kKeySpace, 0, KeyRole::Other, true, false, shift});
    events().push_back(TextEvent{U' '});
    frame();
  }
};

TEST(ShiftSpaceCycling, StepsThroughTheObjectsUnderThePointerAndTheClickPicksOne) {
  CyclingCanvas c;
  const doc::Handle first = c.add_line(0);
  c.move(540, 420);
  // Over a single object there is nothing to choose: the Space stays for the command line.
  c.shift_space();
  EXPECT_FALSE(c.cs().cycling_candidates);
  EXPECT_EQ(c.events().size(), 2u);
  c.events().clear();

  const std::vector<doc::Handle> found{first, c.add_line(0.01), c.add_line(-0.01)};
  c.events().clear();
  // Kept in the order found; the first press shows the second of them.
  c.shift_space();
  ASSERT_TRUE(c.cs().cycling_candidates);
  EXPECT_EQ(c.cs().cycling_candidates->handles, found);
  EXPECT_TRUE(c.events().empty());  // both the key and the typed blank were taken
  EXPECT_EQ(c.cs().hover.handle, found[1]);
  c.shift_space();
  EXPECT_EQ(c.cs().hover.handle, found[2]);
  c.shift_space();
  EXPECT_EQ(c.cs().hover.handle, found[0]);  // the third press comes round again
  c.shift_space();
  c.click(540, 420);
  EXPECT_FALSE(c.cs().cycling_candidates);
  EXPECT_EQ(c.doc().selection, std::vector<doc::Handle>{found[1]});
}

// At a prompt that picks one object the Space cycles rather than ending the command,
// and the command's refusal of the picked object is shown.
TEST(ShiftSpaceCycling, CyclesAtAPromptThatPicksOneObject) {
  CyclingCanvas c;
  c.add_line(0.01);
  c.add_line(-0.01);
  ASSERT_TRUE(submit_command_line(*c.app, "dimradius"));
  c.move(540, 420);
  c.shift_space();
  ASSERT_TRUE(c.cs().cycling_candidates);
  EXPECT_TRUE(c.events().empty());
  c.click(540, 420);
  ASSERT_TRUE(c.app->session.running);
  EXPECT_EQ(engine::active_prompt(c.app->session)->text, "Select arc or circle");
  EXPECT_EQ(c.app->session.history.back(), "Object selected is not a circle or arc.");
}

TEST(ShiftSpaceCycling, MovingAwayEndsTheCycling) {
  CyclingCanvas c;
  c.add_line(0);
  c.add_line(0.01);
  c.app->session.settings.pickbox = 0;  // still a tolerance of 1.5 points
  c.move(540, 420);
  c.shift_space();
  ASSERT_TRUE(c.cs().cycling_candidates);
  c.move(541, 421);
  EXPECT_TRUE(c.cs().cycling_candidates);
  c.move(542, 420);
  EXPECT_FALSE(c.cs().cycling_candidates);
}

}  // namespace
}  // namespace quodra::ui
