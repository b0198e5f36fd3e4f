// DIST, ID and TIME: typed and by call.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/inquiry/point_inquiry.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/session/operations.h"
#include "engine/snap/osnap_cursor.h"
#include "engine/snap/osnap_modes.h"

namespace quodra::engine {
namespace {

// Exercises the distance, point, time and status inquiries against a live session, both as
// structured calls and as typed commands fed by clicks, keywords and text. Calls are checked by
// their JSON fields and message, typed commands by the lines they add to the session history. A
// typed test reads that history right after each input, so the order of the inputs is part of what
// it checks. `echoes_since` returns the lines added after a remembered history size, which
// separates a report from the lines echoed before it.
struct PointInquiry : testing::SessionFixture {
  std::vector<std::string> echoes_since(std::size_t n) { return {s.history.begin() + n, s.history.end()}; }
};

TEST_F(PointInquiry, DistCall) {
  // A 3-4-5 triangle: the distance is 5 and the angle atan2(4, 3) = 53.13 degrees. The field keeps
  // full precision, while the message rounds it to 53 by the drawing's angle format.
  Json r = *call("dist", {{"p1", {0, 0, 0}}, {"p2", {3, 4, 0}}});
  EXPECT_EQ(r["distance"], 5.0);
  EXPECT_EQ(r["dx"], 3.0);
  EXPECT_EQ(r["dz"], 0.0);
  EXPECT_DOUBLE_EQ(r["angle"].get<double>(), 53.13010235415598);
  EXPECT_EQ(r["angleFromXY"], 0.0);
  const std::string msg = r["message"];
  EXPECT_EQ(msg.substr(0, msg.find('\n')),
            "Distance = 5.0000,  Angle in XY Plane = 53,  Angle from XY Plane = 0");
  EXPECT_EQ(msg.substr(msg.find('\n') + 1), "Delta X = 3.0000,  Delta Y = 4.0000,   Delta Z = 0.0000");
  // Angles are reported from 0 up to 360: straight down is 270, not -90.
  EXPECT_DOUBLE_EQ((*call("dist", {{"p1", {0, 0}}, {"p2", {0, -1}}}))["angle"].get<double>(), 270.0);
  // A point may also be given as text. Without a third number its z comes from the drawing, 0
  // here, so dz = 0 - 5 = -5.
  EXPECT_DOUBLE_EQ((*call("dist", {{"p1", {1, 2, 5}}, {"p2", "1,2"}}))["dz"].get<double>(), -5.0);
  EXPECT_NE(call("dist", {{"p1", {0, 0}}}).error().text().find("`p2` ([x, y]) is required"), std::string::npos);
}

TEST_F(PointInquiry, DistTypedTwoPointsAndPath) {
  type("dist");
  click(0, 0);
  // Taken after the first click, so that only the report's own lines are counted: its two lines
  // are echoed as two history entries.
  std::size_t n = s.history.size();
  click(3, 4);
  ASSERT_EQ(echoes_since(n).size(), 2u);
  EXPECT_TRUE(echoes_since(n)[0].starts_with("Distance = 5.0000,"));
  EXPECT_FALSE(s.running);

  type("dist");
  click(0, 0);
  // Enter in place of the second point ends the command without an error.
  enter();
  EXPECT_FALSE(s.running);

  type("dist");
  click(0, 0);
  input(CommandInput::keyword("Multiple points"));
  click(3, 4);
  click(3, 10);
  // Takes back (3, 10), so the path ends at (3, 4) with length 5 and the direction (0.6, 0.8) that
  // the typed length follows.
  input(CommandInput::keyword("Undo"));
  input(CommandInput::keyword("Length"));
  n = s.history.size();
  // A text that is no length is refused but leaves the length prompt open, so the 5 that follows
  // is still read as a length.
  input(CommandInput::text("abc"));
  EXPECT_NE(s.history.back().find("Requires a distance."), std::string::npos);
  input(CommandInput::text("5"));  // along the last segment, from (3, 4) on to (6, 8)
  EXPECT_EQ(s.history.back(), "Distance = 10.0000");
  input(CommandInput::keyword("Total"));
  EXPECT_EQ(s.history.back(), "Distance = 10.0000");
  EXPECT_FALSE(s.running);

  type("dist");
  click(0, 0);
  input(CommandInput::keyword("Multiple points"));
  // With only the start point there is no segment to take back. The refusal keeps the path, and
  // Total then reports 0.
  input(CommandInput::keyword("Undo"));
  EXPECT_EQ(s.history.back(), "Undo: not available yet");
  input(CommandInput::keyword("Total"));
  EXPECT_EQ(s.history.back(), "Distance = 0.0000");
}

TEST_F(PointInquiry, DistPathWithTangentArcs) {
  type("dist");
  click(0, 0);
  input(CommandInput::keyword("Multiple points"));
  click(2, 0);
  input(CommandInput::keyword("Arc"));
  EXPECT_EQ(active_prompt(s)->text, "Specify endpoint of arc");
  // The arc leaves (2, 0) along +x, the direction of the last segment, and ends straight above it.
  // The total is 2 + pi = 5.1416, and the path now heads along -x.
  click(2, 2);  // a half circle of radius 1 to the left
  EXPECT_EQ(s.history.back(), "Distance = 5.1416");
  // No arc tangent to -x can end at a point lying exactly on +x, so the click is refused and the
  // path stays as it was.
  click(3, 2);  // straight back along the end direction
  EXPECT_NE(s.history.back().find("Invalid arc endpoint."), std::string::npos);
  ASSERT_TRUE(s.running);
  // The quarter circle of radius 2 back to the start closes the path.
  input(CommandInput::keyword("CLose"));
  // From (2, 2) heading along -x, the closing arc has its centre at (2, 0) and length pi, which
  // makes 2 + 2 pi = 8.2832.
  EXPECT_EQ(s.history.back(), "Distance = 8.2832");
  EXPECT_FALSE(s.running);

  // An arc option: Radius, then the end point; Line goes back to straight segments.
  type("dist");
  click(0, 0);
  input(CommandInput::keyword("Multiple points"));
  click(1, 0);
  input(CommandInput::keyword("Arc"));
  input(CommandInput::keyword("Radius"));
  EXPECT_EQ(active_prompt(s)->text, "Specify radius of arc");
  input(CommandInput::text("1"));
  // The chord from (1, 0) to (1, 2) is the diameter of a circle of radius 1, so the arc adds pi to
  // the first segment's 1. The straight segment to (5, 2) then adds 4.
  click(1, 2);
  EXPECT_EQ(s.history.back(), "Distance = 4.1416");
  input(CommandInput::keyword("Line"));
  click(5, 2);
  input(CommandInput::keyword("Total"));
  EXPECT_EQ(s.history.back(), "Distance = 8.1416");
}

// Points snapped through a floating viewport at 1:10 are measured in model space.
TEST_F(PointInquiry, DistThroughFloatingViewports) {
  // Delivers a point as a snap through a viewport would: with its place on the sheet, its place in
  // the model, the viewport it came through and the sheet units per model unit.
  auto snapped = [&](geom::Vec2 paper, geom::Vec2 model, std::uint64_t viewport, double scale = 0.1) {
    SnapResult r;
    r.where = SnapWhere::ThroughViewport;
    r.point = paper;
    r.model_point = model;
    r.viewport = doc::Handle{viewport};
    r.scale = scale;
    (void)submit_snapped_point(s, paper, r);
  };
  type("dist");
  snapped({1, 1}, {10, 10}, 0x40);
  std::size_t n = s.history.size();
  // Both ends came through viewport 0x40, so the model points count: (30, 40) apart gives 50,
  // where the sheet points would give 5.
  snapped({4, 5}, {40, 50}, 0x40);
  EXPECT_TRUE(echoes_since(n).at(0).starts_with("Distance = 50.0000,"));
  EXPECT_FALSE(s.viewport_snap);  // only while the point is delivered

  type("dist");
  snapped({1, 1}, {10, 10}, 0x40);
  n = s.history.size();
  snapped({4, 5}, {40, 50}, 0x41);  // another viewport: the picked points
  EXPECT_TRUE(echoes_since(n).at(0).starts_with("Distance = 5.0000,"));

  type("dist");
  snapped({0, 0}, {0, 0}, 0x40);
  input(CommandInput::keyword("Multiple points"));
  snapped({3, 4}, {30, 40}, 0x40);
  EXPECT_EQ(s.history.back(), "Distance = 50.0000");
  input(CommandInput::keyword("Length"));
  // On the sheet the 10 becomes 10 * 0.1 = 1 along (0.6, 0.8), so the path ends at (3.6, 4.8)
  // there while the model length grows from 50 to 60.
  input(CommandInput::text("10"));  // a model length, placed on the sheet at 1:10
  EXPECT_EQ(s.history.back(), "Distance = 60.0000");
  // One point without a model place switches the whole path to sheet lengths: 5 for the first
  // segment, 1 for the typed one, then the step from (3.6, 4.8) to (100, 100).
  click(100, 100);  // not snapped: the path is measured as picked from here on
  EXPECT_EQ(s.history.back(), "Distance = " + format_drawing_length(s, 5.0 + 1.0 + std::hypot(96.4, 95.2)));
  // Without the unsnapped point the path is measured in the model again, so the model lengths must
  // outlive the switch.
  input(CommandInput::keyword("Undo"));
  input(CommandInput::keyword("Total"));
  EXPECT_EQ(s.history.back(), "Distance = 60.0000");

  // A length that overflows on the sheet is refused and asked for again.
  type("dist");
  snapped({0, 0}, {0, 0}, 0x40, 1e300);
  input(CommandInput::keyword("Multiple points"));
  snapped({1, 0}, {1, 0}, 0x40, 1e300);
  input(CommandInput::keyword("Length"));
  const std::string asked = active_prompt(s)->text;
  // 1e10 * 1e300 is beyond the largest double, so the end point would not be finite. The unchanged
  // prompt shows that the length is still awaited.
  input(CommandInput::text("1e10"));
  ASSERT_TRUE(s.running);
  EXPECT_EQ(active_prompt(s)->text, asked);
}

TEST_F(PointInquiry, IdAndTime) {
  Json r = *call("id", {{"at", {1, 2, 3}}});
  EXPECT_EQ(r["message"], "X = 1.0000     Y = 2.0000     Z = 3.0000");
  // ID also moves the session's last point, z included.
  EXPECT_EQ(s.last_point.z, 3.0);
  // A point given by x and y alone takes its z from ELEVATION, whether it comes by call or by
  // click.
  set_var("ELEVATION", 7.0);
  EXPECT_EQ((*call("id", {{"at", "1,2"}}))["z"], 7.0);
  EXPECT_NE(call("id", Json::object()).error().text().find("`at` ([x, y]) is required"), std::string::npos);

  type("id");
  click(4, 5);
  EXPECT_EQ(s.history.back(), "X = 4.0000     Y = 5.0000     Z = 7.0000");
  EXPECT_FALSE(s.running);

  const std::string before = (*call("time", Json::object()))["message"];
  EXPECT_TRUE(before.starts_with("Drawing revision: "));
  EXPECT_NE(before.find("\nEdits recorded: "), std::string::npos);
}

// A click snapped to a circle's centre brings the circle's elevation with the point,
// as a typed z does.
TEST_F(PointInquiry, IdTakesTheSnappedObjectsZ) {
  add(doc::Circle{{0, 0, 5}, 10});
  const auto click_centre = [&] {
    SnapViewContext ctx;
    // The cursor is at (10, 0), on the circle's edge, yet the snap must yield the centre at (0, 0,
    // 5).
    const SnapResult snap = osnap_at_cursor(drawing(), ctx, nullptr, 10, 0, 0.5, kOsnapCenter, std::nullopt, false).result;
    ASSERT_EQ(snap.label, "Center");
    (void)submit_snapped_point(s, {10, 0}, snap);
  };
  type("id");
  click_centre();
  EXPECT_EQ(s.history.back(), "X = 0.0000     Y = 0.0000     Z = 5.0000");
  EXPECT_EQ(s.last_point, (geom::Vec3{0, 0, 5}));
  EXPECT_FALSE(s.snapped_z);  // only while the point is delivered

  type("id");
  // A typed z wins, and nothing of the earlier snap's 5 is left over.
  type("5,0,1");
  EXPECT_EQ(s.history.back(), "X = 5.0000     Y = 0.0000     Z = 1.0000");

  type("dist");
  click_centre();
  // The last history line is the report's second one. Its delta runs from first to second point: 0
  // - 5 = -5.
  type("0,0,0");
  EXPECT_EQ(s.history.back(), "Delta X = 0.0000,  Delta Y = 0.0000,   Delta Z = -5.0000");
}

TEST_F(PointInquiry, StatusLines) {
  std::string empty = (*call("status", Json::object()))["message"];
  EXPECT_TRUE(empty.starts_with("0 objects in ")) << empty;
  // An empty drawing has no extents and shows zeros in their place.
  EXPECT_NE(empty.find("\nModel space uses X: 0  Y: 0\n                 X: 0  Y: 0\n"),
            std::string::npos)
      << empty;
  line(1, 2, 5, 7);
  set_var("LIMMIN", geom::Vec3{-1, -2, 0});
  // A number is no layer name. The status must still print a layer, and falls back to 0.
  set_var("CLAYER", std::int64_t{3});
  struct Case {
    doc::HeaderValue cecolor;
    const char* shown;
  };
  // 0 and 65536 show as ByBlock. 256, a negative number and a value of the wrong type show as
  // ByLayer.
  for (const Case& c : {Case{std::int64_t{0}, "ByBlock"}, {std::int64_t{256}, "ByLayer"}, {std::int64_t{-1}, "ByLayer"},
                        {std::int64_t{65536}, "ByBlock"}, {std::string("x"), "ByLayer"}}) {
    set_var("CECOLOR", c.cecolor);
    const std::string m = (*call("status", Json::object()))["message"];
    EXPECT_NE(m.find(std::string("\nCurrent color: ") + c.shown + "\n"), std::string::npos) << m;
  }
  const std::string m = (*call("status", Json::object()))["message"];
  EXPECT_TRUE(m.starts_with("1 objects in "));
  EXPECT_NE(m.find("\nModel space limits are X: -1.0000  Y: -2.0000  (Off)\nModel space uses X: 1.0000  Y: 2.0000\n"
                   "                 X: 5.0000  Y: 7.0000\nCurrent layer: 0\n"),
            std::string::npos)
      << m;
  EXPECT_TRUE(m.ends_with("\nCurrent linetype: ByLayer"));
}

}  // namespace
}  // namespace quodra::engine
