/*
 * Exercises the plot window through the direct call and through the typed command with clicks.
 * Both tests compare the window kept in the session, and both include input without an area to
 * show that a refusal does no damage.
 */
#include "engine/cmd/plot/plot_window.h"

#include <gtest/gtest.h>

#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

struct PlotWindow : testing::SessionFixture {
  // Puts a success into the string as well, so a call that should have failed shows its reply in
  // the mismatch.
  std::string error(const Json& args) {
    auto r = call("plotwindow", args);
    return r ? "ok: " + r->dump() : r.error().text();
  }
};

TEST_F(PlotWindow, CornersInAnyOrderAndRefusalsKeepTheEarlierWindow) {
  auto r = call("plotwindow", {{"p1", {10, 20}}, {"p2", {0, 5}}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(*r, (Json{{"window", {{0, 5}, {10, 20}}}}));
  ASSERT_TRUE(s.plot_window);
  EXPECT_EQ(s.plot_window->min, (geom::Vec2{0, 5}));
  EXPECT_EQ(s.plot_window->max, (geom::Vec2{10, 20}));
  const std::string no_area = "invalid parameters for `plotwindow`: the window needs a width and a height";
  // Equal x values leave no width; the next call has equal y values and so no height.
  EXPECT_EQ(error({{"p1", {3, 1}}, {"p2", {3, 9}}}), no_area);
  EXPECT_EQ(error({{"p1", {1, 4}}, {"p2", {9, 4}}}), no_area);
  EXPECT_EQ(error({{"p1", {1, 4}}}), "invalid parameters for `plotwindow`: `p2` ([x, y]) is required");
  EXPECT_EQ(s.plot_window->max, (geom::Vec2{10, 20}));
}

TEST_F(PlotWindow, TypedTwoCornersWithTheRectangleFollowing) {
  type("plotwindow");
  ASSERT_TRUE(s.running);
  // No corner is picked yet, so there is nothing to outline even though a cursor position is
  // given.
  EXPECT_TRUE(s.running->command->preview(s, {5, 5}).empty());
  click(2, 3);
  const auto shown = s.running->command->preview(s, {6, 8});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].get_if<doc::LwPolyline>()->vertices.size(), 4u);
  click(2, 7);  // no width: the step fails and the command asks again
  EXPECT_NE(last_echo().find("the window needs a width and a height"), std::string::npos) << last_echo();
  ASSERT_TRUE(s.running);
  // The corner (2, 3) outlived the failed step, so this single click finishes the command.
  click(6, 8);
  EXPECT_FALSE(s.running);
  ASSERT_TRUE(s.plot_window);
  EXPECT_EQ(s.plot_window->min, (geom::Vec2{2, 3}));
  EXPECT_EQ(s.plot_window->max, (geom::Vec2{6, 8}));
}

}  // namespace
}  // namespace quodra::engine
