// AREA and `area`: point boundaries, objects, added and subtracted totals, volumes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/inquiry/area_inquiry.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

// Runs the area command through a session fixture and checks the echoed lines, and whether the
// command is still running. Typed tests mark the history length first and compare what since
// returns after the step. The `area` handler is called directly with JSON, and the volume form is
// driven through its own command object, as no typed command starts it here. Most expected numbers
// come from a 3-4-5 triangle or a circle of radius 1.
struct AreaInquiry : testing::SessionFixture {
  // The mark must come from the current history, as an index past its end would be invalid.
  std::vector<std::string> since(std::size_t n) { return {s.history.begin() + n, s.history.end()}; }
  // Legs of 4 and 3 and a long side of 5 give an area of 6 and a perimeter of 12.
  void triangle() {
    click(0, 0);
    click(4, 0);
    click(4, 3);
  }
};

TEST_F(AreaInquiry, Call) {
  Json r = *call("area", {{"points", {{0, 0}, {4, 0}, {4, 3}}}});
  EXPECT_EQ(r["area"], 6.0);
  EXPECT_EQ(r["perimeter"], 12.0);
  EXPECT_EQ(r["message"], "Area = 6.0000, Perimeter = 12.0000");
  // Two points are measured as a closed path, out and back: 5 + 5.
  EXPECT_EQ((*call("area", {{"points", {{0, 0}, {3, 4}}}}))["perimeter"], 10.0);
  // An empty list counts as given and measures 0, whereas a null one falls back to handles.
  EXPECT_EQ((*call("area", {{"points", Json::array()}}))["perimeter"], 0.0);
  EXPECT_EQ(call("area", {{"points", nullptr}}).error().text(),
            "invalid parameters for `area`: `points` or `handle` is required");
  EXPECT_EQ(call("area", {{"points", "x"}}).error().text(),
            "invalid parameters for `area`: `points` must be a list of [x, y] points");
  doc::Handle c = add(doc::Circle{{0, 0, 0}, 1}), l = line(0, 0, 1, 1);
  // With `points` null and no handle in the call, the selected circle is the one measured.
  doc().selection = {c};
  EXPECT_DOUBLE_EQ((*call("area", {{"points", nullptr}}))["area"].get<double>(), geom::kPi);
  // The line has no area, yet the call succeeds because only the first handle is read.
  EXPECT_DOUBLE_EQ((*call("area", {{"handles", {hex(c), hex(l)}}}))["area"].get<double>(), geom::kPi);
  EXPECT_EQ(call("area", {{"handle", hex(l)}}).error().text(), "invalid parameters for `area`: object has no area");
  // Multiplying 1e300 by 1e300 goes beyond the range of a double, so the area becomes infinite
  // although each point is finite.
  EXPECT_EQ(call("area", {{"points", {{0, 0}, {1e300, 0}, {1e300, 1e300}}}}).error().text(),
            "invalid parameters for `area`: the area is too large");
}

TEST_F(AreaInquiry, TypedBoundariesAndTotals) {
  type("area");
  triangle();
  std::size_t n = s.history.size();
  enter();
  EXPECT_EQ(since(n), std::vector<std::string>{"Area = 6.0000, Perimeter = 12.0000"});
  EXPECT_FALSE(s.running);

  type("area");
  click(0, 0);
  click(1, 0);
  n = s.history.size();
  enter();
  // Two straight points enclose nothing, so the boundary is dropped without a line and the command
  // still ends.
  EXPECT_TRUE(since(n).empty());
  EXPECT_FALSE(s.running);

  type("area");
  input(CommandInput::keyword("Subtract area"));
  triangle();
  enter();
  // The first boundary is taken from 0, which leaves the total negative; adding the same triangle
  // below brings it back to 0.
  EXPECT_EQ(s.history.back(), "Total area = -6.0000");
  input(CommandInput::keyword("Add area"));
  triangle();
  input(CommandInput::keyword("Total"));
  EXPECT_EQ(s.history.back(), "Total area = 0.0000");
  ASSERT_TRUE(s.running);
  // Enter with no point picked ends a command that has a mode.
  enter();
  EXPECT_FALSE(s.running);
}

TEST_F(AreaInquiry, BoundaryWithTangentArcs) {
  // A 2 × 2 square whose right side is a half circle bulging outwards.
  type("area");
  click(0, 0);
  click(2, 0);
  input(CommandInput::keyword("Arc"));
  click(2, 2);
  input(CommandInput::keyword("Line"));
  click(0, 2);
  std::size_t n = s.history.size();
  enter();
  // The square gives 4 and the half circle of radius 1 gives 1.5708. Three straight sides make 6
  // and the arc adds 3.1416.
  EXPECT_EQ(since(n), std::vector<std::string>{"Area = 5.5708, Perimeter = 9.1416"});

  // Closed by a tangent arc: a half circle and its other half make a whole circle.
  type("area");
  input(CommandInput::keyword("Add area"));
  click(0, 0);
  input(CommandInput::keyword("Arc"));
  click(0, 2);
  EXPECT_EQ(active_prompt(s)->text, "(ADD mode) Specify endpoint of arc");
  input(CommandInput::keyword("CLose"));
  // The two points are a diameter of 2 apart, so the whole circle has radius 1.
  EXPECT_EQ(s.history.back(), "Total area = 3.1416");
  ASSERT_TRUE(s.running);
  // Undo back to no point leaves arc mode: the next boundary starts straight.
  click(0, 0);
  input(CommandInput::keyword("Arc"));
  input(CommandInput::keyword("Undo"));
  EXPECT_EQ(active_prompt(s)->text, "Specify first corner point");
  click(0, 0);
  EXPECT_EQ(active_prompt(s)->text, "(ADD mode) Specify next point");
  handle_escape(s);
}

TEST_F(AreaInquiry, ObjectsAndVolumes) {
  doc::Handle c = add(doc::Circle{{0, 0, 0}, 1}), l = line(0, 0, 1, 1);
  type("area");
  enter();  // the default: objects
  input(CommandInput::handles({l}));
  // An object without an area doesn't end the command; the circle picked next does.
  EXPECT_EQ(s.history.back(), "The selected object has no area.");
  ASSERT_TRUE(s.running);
  input(CommandInput::handles({c}));
  EXPECT_EQ(s.history.back(), "Area = 3.1416, Perimeter = 6.2832");
  EXPECT_FALSE(s.running);

  // The volume form, as MEASUREGEOM's Volume starts it.
  CommandPtr volume = make_area_command(true);
  EXPECT_EQ(volume->name(), "MEASUREGEOM");
  EXPECT_EQ(make_area_command(false)->name(), "AREA");
  // These inputs go straight to the command object, so the session's running command is not
  // involved.
  for (auto p : {std::pair{0.0, 0.0}, {4.0, 0.0}, {4.0, 3.0}}) (void)volume->input(s, CommandInput::point(p.first, p.second));
  // Without a mode the area form would be done here; the volume form goes on because the height is
  // missing.
  EXPECT_EQ(*volume->input(s, CommandInput::enter()), Step::Continue);
  EXPECT_EQ(volume->prompt(s).text, "Specify height");
  (void)volume->input(s, CommandInput::enter());
  EXPECT_EQ(s.history.back(), "Requires a height.");
  (void)volume->input(s, CommandInput::text("abc"));
  EXPECT_EQ(s.history.back(), "Requires a distance.");
  EXPECT_EQ(*volume->input(s, CommandInput::text("10")), Step::Done);
  // The triangle's area of 6 times the height of 10.
  EXPECT_EQ(s.history.back(), "Volume = 60.0000");

  set_var("LUNITS", std::int64_t{4});
  CommandPtr added = make_area_command(true);
  (void)added->input(s, CommandInput::keyword("Add volume"));
  (void)added->input(s, CommandInput::keyword("Object"));
  (void)added->input(s, CommandInput::handles({c, c}));
  (void)added->input(s, CommandInput::text("2"));
  (void)added->input(s, CommandInput::text("1"));
  // The same circle is queued twice and takes its heights in turn: 2 and 1 times 3.1416 make
  // 9.4248. The total is still written as a plain decimal with LUNITS set to 4.
  EXPECT_EQ(s.history.back(), "Total volume = 9.4248");
}

}  // namespace
}  // namespace quodra::engine
