// Shift+Space over overlapping objects on a window-less canvas.
#include "ui/canvas/shift_space_cycling.h"

#include <gtest/gtest.h>

#include "ui/shell/keys.h"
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
  c.add_line(0);
  c.move(540, 420);
  // Over a single object there is nothing to choose: the Space stays for the command line.
  c.shift_space();
  EXPECT_FALSE(c.cs().cycling_candidates);
  EXPECT_EQ(c.events().size(), 2u);
  c.events().clear();

  c.add_line(0.01);
  c.add_line(-0.01);
  // The first press shows another object than the one a plain click takes.
  c.click(540, 420);
  ASSERT_EQ(c.doc().selection.size(), 1u);
  const doc::Handle plain = c.doc().selection.front();
  engine::set_selection(c.app->session, {});
  c.shift_space();
  ASSERT_TRUE(c.cs().cycling_candidates);
  const std::vector<doc::Handle> found = c.cs().cycling_candidates->handles;
  ASSERT_EQ(found.size(), 3u);
  EXPECT_TRUE(c.events().empty());  // both the key and the typed blank were taken
  EXPECT_EQ(found[0], plain);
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
