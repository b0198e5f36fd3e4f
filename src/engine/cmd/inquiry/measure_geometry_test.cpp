// MEASUREGEOM and its calls: radius, angle, volume, mode dispatch and the option menu.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/inquiry/measure_geometry.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

// Exercises the measurements through the session as a user or a caller would, by structured calls
// and by typed commands with clicks. The call tests compare numbers and full refusal texts; the
// interactive ones read the last history lines and check that the command has ended. The picking
// test sets up its view before it clicks, because hits depend on the scale.
struct MeasureGeometry : testing::SessionFixture {
  // Reads the error without testing for one, so use it only on calls that must be refused.
  std::string error(std::string_view id, const Json& args) { return call(id, args).error().text(); }
};

TEST_F(MeasureGeometry, RadiusAngleAndVolumeCalls) {
  doc::Handle c = add(doc::Circle{{0, 0, 0}, 2.5}), l = line(0, 0, 4, 0);
  // Of the two handles only the first is measured; the line after it would be refused on its own.
  Json r = *call("radius.measure", {{"handles", {hex(c), hex(l)}}});
  EXPECT_EQ(r["diameter"], 5.0);
  EXPECT_EQ(r["message"], "Radius = 2.5000\nDiameter = 5.0000");
  EXPECT_EQ(error("radius.measure", {{"handle", hex(l)}}),
            "invalid parameters for `radius.measure`: select an arc, circle or polyline arc");
  doc::LwPolyline p{{{{0, 0}}, {{10, 0}, 1}, {{20, 0}}}, false};  // a straight piece, then a half circle
  doc::Handle pl = add(p);
  // Bulge 1 over a chord of 10 is a half circle of radius 5. It runs anticlockwise from (10,0) to
  // (20,0), so it hangs below the chord and (15,−5) is its lowest point.
  EXPECT_EQ((*call("radius.measure", {{"handle", hex(pl)}, {"point", {15, -5}}}))["radius"], 5.0);
  EXPECT_EQ(error("radius.measure", {{"handle", hex(pl)}, {"point", {3, 0}}}),
            "invalid parameters for `radius.measure`: the polyline segment at `point` is not an arc");

  struct Case {
    Json args;
    double angle;
  };
  // The second case turns 270 degrees anticlockwise from p1 to p2 and must fold back to 90.
  for (const Case& k : {Case{{{"vertex", {0, 0}}, {"p1", {1, 0}}, {"p2", {0, 1}}}, 90},
                        {{{"vertex", {0, 0}}, {"p1", {1, 0}}, {"p2", {0, -1}}}, 90},
                        {{{"vertex", {0, 0}}, {"p1", {1, 0}}, {"p2", {-1, 1}}}, 135}})
    EXPECT_DOUBLE_EQ((*call("angle.measure", k.args))["angle"].get<double>(), k.angle) << k.args;
  // Meets the first line at its midpoint (2,0), so both of that line's ends are equally far and
  // either must give 90.
  doc::Handle crossing = line(2, -2, 2, 6);
  EXPECT_DOUBLE_EQ((*call("angle.measure", {{"h1", hex(l)}, {"h2", hex(crossing)}}))["angle"].get<double>(), 90.0);
  EXPECT_EQ(error("angle.measure", {{"vertex", {0, 0}}, {"p1", {1, 0}}, {"p2", "x"}}),
            "invalid parameters for `angle.measure`: give {vertex,p1,p2} or {h1,h2}");
  // The handle is passed as a number here, which this call does not accept.
  EXPECT_EQ(error("angle.measure", {{"h1", l.value}, {"h2", hex(crossing)}}),
            "invalid parameters for `angle.measure`: give {vertex,p1,p2} or {h1,h2}");
  EXPECT_EQ(error("angle.measure", {{"h1", hex(l)}, {"h2", hex(line(0, 1, 5, 1))}}),
            "invalid parameters for `angle.measure`: lines are parallel");

  // A triangle of area 2 under a height of −3: the volume uses the size of the height, the reply
  // keeps its sign.
  Json v = *call("volume.measure", {{"points", {{0, 0}, {2, 0}, {2, 2}}}, {"height", -3}});
  EXPECT_EQ(v["volume"], 6.0);
  EXPECT_EQ(v["height"], -3.0);
  EXPECT_EQ(v["message"], "Volume = 6.0000");
  EXPECT_EQ(error("volume.measure", {{"points", {{0, 0}, {2, 0}}}, {"height", 1}}),
            "invalid parameters for `volume.measure`: `points` needs 3 or more [x,y] points");
  EXPECT_NE(error("volume.measure", {{"handle", hex(c)}}).find("`height`"), std::string::npos);

  // A mode that is not a string falls back to distance.
  EXPECT_EQ((*call("measuregeom", {{"mode", 3}, {"p1", {0, 0}}, {"p2", {3, 4}}}))["distance"], 5.0);
  EXPECT_EQ((*call("measuregeom", {{"mode", "Ar"}, {"points", {{0, 0}, {1, 0}, {1, 1}}}}))["area"], 0.5);
  for (const char* bad : {"ang", ""})
    EXPECT_EQ(error("measuregeom", {{"mode", bad}}),
              "invalid parameters for `measuregeom`: mode must be distance, radius, angle, area or volume");
}

TEST_F(MeasureGeometry, OptionMenuAndAngleByVertex) {
  type("measuregeom");
  click(5, 5);  // a point at the option menu is ignored
  ASSERT_TRUE(s.running);
  input(CommandInput::keyword("Angle"));
  enter();  // vertex mode
  click(0, 0);
  click(1, 0);
  click(0, 1);
  EXPECT_EQ(s.history.back(), "Angle = 90.0000\u00b0");
  EXPECT_FALSE(s.running);

  type("measuregeom");
  enter();  // Distance
  click(0, 0);
  click(3, 4);
  EXPECT_FALSE(s.running);
  // The distance report ends with a further line, so its first line is the last but one.
  EXPECT_TRUE(s.history[s.history.size() - 2].starts_with("Distance = 5.0000"));
}

// Angles picked on the segments of polylines: two straight segments, or one arc segment.
TEST_F(MeasureGeometry, AnglePicksPolylineSegments) {
  // An open corner at (10,0): clicks on its two legs pick two segments of one object.
  add(doc::LwPolyline{{{{0, 0}}, {{10, 0}}, {{10, 10}}}, false});
  // Chord 4 with bulge 1 is a half circle of radius 2 whose lowest point is (22,−2), clicked
  // below.
  add(doc::LwPolyline{{{{20, 0}, 1.0}, {{24, 0}}}, false});
  s.canvas_height = 100;
  store_layout_view(doc(), {12, 0}, 100);  // one pixel is one unit
  type("angle.measure");
  click(5, 0);
  click(10, 5);
  EXPECT_EQ(s.history.back(), "Angle = 90.0000\u00b0");
  EXPECT_FALSE(s.running);
  type("angle.measure");
  click(22, -2);
  EXPECT_EQ(s.history.back(), "Angle = 180.0000\u00b0");
  EXPECT_FALSE(s.running);
}

}  // namespace
}  // namespace quodra::engine
