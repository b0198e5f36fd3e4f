// MASSPROP: the measures of a holed square against hand-worked values, the report's
// layout, the self-check of what was skipped or looks implausible, and the refusal.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/inquiry/inquiry_test_support.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

using doc::Handle;

using testing::square;

struct MassProp : testing::SessionFixture {};

TEST_F(MassProp, HoledSquareMeasuresReportAndSelfCheck) {
  // Unit square less a centred square of half its side, both loops
  // anticlockwise: the hole counts negatively by its flag, not by its winding.
  Handle r = add(doc::Region{{square(0, 0, 1), square(0.25, 0.25, 0.5, false)}});
  Handle l = line(0, 0, 1, 1);
  auto out = call("massprop", {{"handles", {hex(r), hex(l), "FFFFF"}}});
  ASSERT_TRUE(out) << out.error().text();
  ASSERT_EQ((*out)["regions"].size(), 1u);
  const Json &m = (*out)["regions"][0];
  EXPECT_EQ(m["handle"], hex(r));
  EXPECT_NEAR(m["area"].get<double>(), 0.75, 1e-12);
  EXPECT_NEAR(m["perimeter"].get<double>(), 6, 1e-12);
  EXPECT_EQ(m["boundingBox"], Json::parse("[[0,0],[1,1]]"));
  EXPECT_NEAR(m["centroid"][0].get<double>(), 0.5, 1e-12);
  EXPECT_NEAR(m["centroid"][1].get<double>(), 0.5, 1e-12);
  // ∫y² dA: 1/3 for the square less 0.5·(0.75³ − 0.25³)/3 for the hole; ∫xy dA:
  // 1/4 less 0.25·0.25.
  const double ixx = 1.0 / 3 - 0.5 * (0.421875 - 0.015625) / 3;
  EXPECT_NEAR(m["momentsOfInertia"][0].get<double>(), ixx, 1e-12);
  EXPECT_NEAR(m["momentsOfInertia"][1].get<double>(), ixx, 1e-12);
  EXPECT_NEAR(m["productOfInertia"].get<double>(), 0.25 - 0.0625, 1e-12);
  EXPECT_NEAR(m["radiiOfGyration"][0].get<double>(), std::sqrt(ixx / 0.75), 1e-12);
  // About the centroid the shape is symmetric: both principal moments equal Ixx
  // − A·0.25.
  EXPECT_NEAR(m["principalMoments"][0].get<double>(), ixx - 0.75 * 0.25, 1e-12);
  EXPECT_NEAR(m["principalMoments"][1].get<double>(), ixx - 0.75 * 0.25, 1e-12);

  EXPECT_EQ((*out)["selfCheck"]["found"], 3);
  EXPECT_EQ((*out)["selfCheck"]["analyzed"], 1);
  EXPECT_EQ(
      (*out)["selfCheck"]["skipped"],
      Json::parse(R"({"Line":{"count":1,"reason":"not a region"},"Missing":{"count":1,"reason":"no such object"}})"));
  EXPECT_EQ((*out)["selfCheck"]["implausible"], Json::array());

  // Up to the directions, whose signs a symmetric shape leaves to rounding.
  const std::string report = (*out)["message"];
  EXPECT_EQ(
      "----------------   REGIONS   ----------------\n"
      "Area:                    0.7500\n"
      "Perimeter:               6.0000\n"
      "Bounding box:         X: 0.0000  --  1.0000\n"
      "                      Y: 0.0000  --  1.0000\n"
      "Centroid:             X: 0.5000\n"
      "                      Y: 0.5000\n"
      "Moments of inertia:   X: 0.2656\n"
      "                      Y: 0.2656\n"
      "Product of inertia:  XY: 0.1875\n"
      "Radii of gyration:    X: 0.5951\n"
      "                      Y: 0.5951\n"
      "Principal moments and X-Y directions about centroid:\n"
      "                      I: 0.0781 along [",
      report.substr(0, report.find("I: ") + 17));
}

TEST_F(MassProp, PrincipalAxesOfATriangle) {
  // About its centroid the right triangle has Ixx = Iyy = 1/36 and Ixy = −1/72:
  // its principal axes are the diagonals.
  Handle t = add(doc::Region{{doc::HatchLoop{{{{0, 0}}, {{1, 0}}, {{0, 1}}}, true, {}}}});
  auto out = call("massprop", {{"handle", hex(t)}});
  ASSERT_TRUE(out) << out.error().text();
  const std::string report = (*out)["message"];
  EXPECT_EQ(report.substr(report.find("\n                      I:")),
            "\n                      I: 0.0139 along [0.7071 0.7071]"
            "\n                      J: 0.0417 along [-0.7071 0.7071]");
  // The directions keep four places whatever LUPREC says.
  set_var("LUPREC", std::int64_t{1});
  out = call("massprop", {{"handle", hex(t)}});
  ASSERT_TRUE(out);
  EXPECT_NE(out->at("message").get<std::string>().find("J: 0.0 along [-0.7071 0.7071]"), std::string::npos)
      << out->at("message");
}

TEST_F(MassProp, AxisAlignedRectangleDirectionsHaveNoNegativeZero) {
  // Its product about the centroid is exactly zero, so the principal angle is −0.
  Handle r = add(doc::Region{{square(0, 0, 10)}});
  auto out = call("massprop", {{"handle", hex(r)}});
  ASSERT_TRUE(out) << out.error().text();
  const std::string report = (*out)["message"];
  EXPECT_EQ(report.substr(report.find("along [")), "along [1.0000 0.0000]\n                      J: 833.3333 along [0.0000 1.0000]");
}

TEST_F(MassProp, ImplausibleValuesAreListedNotRefused) {
  // A thin zig-zag: its outline is far longer than ten times its box's
  // diagonal.
  std::vector<geom::PolyVertex> zig;
  for (int i = 0; i <= 40; ++i) zig.push_back({{i * 0.05, i % 2 ? 1.0 : 0.0}});
  zig.push_back({{2, -0.01}});
  zig.push_back({{0, -0.01}});
  Handle z = add(doc::Region{{doc::HatchLoop{zig, true, {}}}});
  auto out = call("massprop", {{"handles", {hex(z)}}});
  ASSERT_TRUE(out) << out.error().text();
  const Json &implausible = (*out)["selfCheck"]["implausible"];
  ASSERT_EQ(implausible.size(), 1u);
  EXPECT_EQ(implausible[0]["field"], "perimeter");
  EXPECT_EQ(implausible[0]["reason"], "perimeter is more than 10 x the bounding-box diagonal");
  EXPECT_EQ((*out)["regions"].size(), 1u);
}

TEST_F(MassProp, RefusalsAndTheRegionWithoutLoops) {
  Handle l = line(0, 0, 1, 1);
  for (const Json &args : {Json{{"handles", {hex(l)}}}, Json{{"handles", {"FFFFF"}}}}) {
    auto out = call("massprop", args);
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error().text(), "Select one or more regions.");
  }
  Handle empty = add(doc::Region{});
  auto out = call("massprop", {{"handles", {hex(empty)}}});
  ASSERT_TRUE(out) << out.error().text();
  const Json &m = (*out)["regions"][0];
  EXPECT_EQ(m["boundingBox"], Json::parse("[[null,null],[null,null]]"));
  EXPECT_EQ(m["centroid"], Json::parse("[0,0]"));
  EXPECT_EQ(m["radiiOfGyration"], Json::parse("[0,0]"));
}

TEST_F(MassProp, TypedRunsOnTheSelectionAndEchoesTheReport) {
  Handle r = add(doc::Region{{square(0, 0, 2)}});
  type("massprop");
  input(CommandInput::handles({r}));
  enter();
  EXPECT_FALSE(s.running);
  EXPECT_NE(std::ranges::find(s.history, "Area:                    4.0000"), s.history.end());
  EXPECT_EQ(undo_steps(), 0u);
}

}  // namespace
}  // namespace quodra::engine
