// Jog lines, breaks and inspection frames of existing dimensions.
#include "engine/cmd/dimedit/dimension_mark_calls.h"

#include "engine/cmd/dimedit/dimedit_test_support.h"
#include "engine/forms/entity_json.h"

namespace quodra::engine::testing {
namespace {

// Runs the dimbreak, diminspect and dimjogline calls against drawings built through the fixture's
// helpers, then reads the marks back from the stored dimension. One plain test feeds
// dimension_break_points directly, so the crossing geometry is checked apart from any drawing. The
// others follow one pattern: create dimensions, make a call, compare its JSON result, and look at
// the marks it left. Steps inside a test build on each other, since breaks, frames and jogs from
// earlier calls are still on the dimension when the next one runs.
struct DimensionMarks : DimeditFixture {};

// The path is a single horizontal piece from (0, 0) to (10, 0), so an expected point has y = 0 and
// the x at which the curve meets that piece.
TEST(DimensionBreakPoints, CurvesBreakWhereTheyCrossThePieces) {
  const std::vector<std::vector<geom::Vec2>> paths = {{{0, 0}, {10, 0}}};
  struct Case {
    const char* name;
    geom::Curve curve;
    std::vector<geom::Vec2> points;
  };
  // The circle centred at x = 5 with radius 2 gives 5 - 2 = 3 and 5 + 2 = 7. The last flag of
  // InfiniteLine decides the next cases: with true the line runs only forward from its base point,
  // so a ray starting at y = 3 and going up misses the piece, while with false the same line
  // reaches back to (6, 0). The full ellipse is expected to give no points.
  const std::vector<Case> cases = {
      {"line", geom::Segment{geom::LineGeom{{4, -1}, {4, 1}}}, {{4, 0}}},
      {"line beside", geom::Segment{geom::LineGeom{{4, 1}, {4, 2}}}, {}},
      {"circle", geom::CircleGeom{{5, 0}, 2}, {{3, 0}, {7, 0}}},
      {"ray toward", geom::InfiniteLine{{6, -3}, {0, 1}, true}, {{6, 0}}},
      {"ray away", geom::InfiniteLine{{6, 3}, {0, 1}, true}, {}},
      {"construction line", geom::InfiniteLine{{6, 3}, {0, 1}, false}, {{6, 0}}},
      {"parallel construction line", geom::InfiniteLine{{0, 1}, {1, 0}, false}, {}},
      {"ellipse", geom::EllipseGeom{{5, 0}, {2, 0}, 0.5, 0, 6.283185307179586}, {}},
  };
  for (const Case& c : cases) {
    std::vector<geom::Vec2> got = dimension_break_points(paths, std::span(&c.curve, 1));
    // An assertion rather than an expectation, because the loop below indexes both lists with the
    // same counter. The points are compared in order, so the circle's must come in as 3, then 7.
    ASSERT_EQ(got.size(), c.points.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, c.points[i].x, 1e-9) << c.name;
      EXPECT_NEAR(got[i].y, c.points[i].y, 1e-9) << c.name;
    }
  }
  // The same crossing found twice counts once.
  const std::vector<geom::Curve> twice = {geom::Segment{geom::LineGeom{{4, -1}, {4, 1}}},
                                          geom::Segment{geom::LineGeom{{4, 1}, {4, -1}}}};
  EXPECT_EQ(dimension_break_points(paths, twice).size(), 1u);
}

TEST_F(DimensionMarks, AutomaticBreaksAreFoundAgainAndManualOnesStay) {
  const doc::Handle d = linear({0, 0}, {10, 0}, 5);
  // The dimension line lies at y = 5 from x = 0 to 10, so this vertical line cuts it at (4, 5).
  const doc::Handle crossing = line({4, 3}, {4, 7});
  line({20, 3}, {20, 7});  // crosses nothing
  EXPECT_EQ(*call("dimbreak", {{"handle", hex(d)}}), Json({{"changed", 1}}));
  ASSERT_EQ(dim(d).marks.breaks.size(), 1u);
  const doc::DimBreak first = dim(d).marks.breaks.front();
  EXPECT_NEAR(first.at.x, 4, 1e-9);
  EXPECT_NEAR(first.at.y, 5, 1e-9);
  EXPECT_EQ(first.size, 0.125);
  EXPECT_TRUE(first.automatic);

  // The manual gap runs from (7, 4) to (7, 6), and the size expected for it below is the distance
  // between the two, 2.
  ASSERT_TRUE(call("dimbreak", {{"handle", hex(d)}, {"mode", "manual"}, {"first", {7, 4}}, {"second", {7, 6}}}));
  ASSERT_TRUE(call("dimbreak", {{"handle", hex(d)}, {"mode", "AUTO"}}));
  ASSERT_EQ(dim(d).marks.breaks.size(), 2u) << "a second run finds the same break; the manual one stays";
  // The order matters here: the second automatic run replaces the automatic break behind the
  // manual one, so the manual break moves to index 0 and the automatic one follows.
  EXPECT_FALSE(dim(d).marks.breaks[0].automatic);
  EXPECT_EQ(dim(d).marks.breaks[0].size, 2);
  EXPECT_EQ(dim(d).marks.breaks[1], first);

  // Only the listed objects break; none listed removes the automatic breaks.
  EXPECT_EQ(*call("dimbreak", {{"handle", hex(d)}, {"objects", Json::array()}}), Json({{"changed", 1}}));
  ASSERT_EQ(dim(d).marks.breaks.size(), 1u);
  // Naming the crossing line brings its break back, and the explicit size of 0.5 takes the place
  // of the default 0.125.
  ASSERT_TRUE(call("dimbreak", {{"handle", hex(d)}, {"objects", hexes({crossing})}, {"size", 0.5}}));
  EXPECT_EQ(dim(d).marks.breaks.back().size, 0.5);

  // Remove mode takes away manual and automatic breaks alike; the repeated call finds nothing left
  // and reports 0 changed.
  EXPECT_EQ(*call("dimbreak", {{"handle", hex(d)}, {"mode", "remove"}}), Json({{"changed", 1}}));
  EXPECT_EQ(*call("dimbreak", {{"handle", hex(d)}, {"mode", "remove"}}), Json({{"changed", 0}}));
}

TEST_F(DimensionMarks, BreakSizeFollowsDimscaleAndBadCallsChangeNothing) {
  const doc::Handle d = linear({0, 0}, {10, 0}, 5);
  line({4, 3}, {4, 7});
  // The default break size of 0.125 is multiplied by DIMSCALE: 2 gives 0.25, and 0 counts as a
  // factor of 1. Both sizes are exact in binary, so they can be compared without a tolerance.
  for (const auto& [scale, size] : std::vector<std::pair<double, double>>{{2, 0.25}, {0, 0.125}}) {
    doc::set_header_var(doc::drawing_make_mut(doc().drawing).header, "DIMSCALE", doc::HeaderValue{scale});
    ASSERT_TRUE(call("dimbreak", {{"handle", hex(d)}}));
    EXPECT_EQ(dim(d).marks.breaks.at(0).size, size) << scale;
  }
  const doc::SharedDrawing before = doc().drawing;
  // A bad size is refused even in remove mode, which makes no new gap. Manual mode needs two
  // points that differ.
  const std::vector<std::pair<Json, std::string>> cases = {
      {{{"size", 0}}, "invalid parameters for `dimbreak`: `size` must be positive"},
      {{{"size", -1}, {"mode", "remove"}}, "invalid parameters for `dimbreak`: `size` must be positive"},
      {{{"mode", "manual"}, {"first", {0, 0}}}, "invalid parameters for `dimbreak`: `second` ([x, y]) is required"},
      {{{"mode", "manual"}, {"first", {1, 1}}, {"second", {1, 1}}},
       "invalid parameters for `dimbreak`: `first` and `second` must differ"},
      {{{"mode", "cut"}}, "invalid parameters for `dimbreak`: unknown mode `cut` (auto, manual, remove)"},
  };
  // The pair is taken by copy so that the handle can be added to the arguments; the table itself
  // is const.
  for (auto [args, message] : cases) {
    args["handle"] = hex(d);
    EXPECT_EQ(error_of("dimbreak", args), message) << args.dump();
  }
  EXPECT_EQ(doc().drawing, before);
}

TEST_F(DimensionMarks, InspectionFramesAreSetOnEveryKindAndRemoved) {
  const doc::Handle a = linear({0, 0}, {10, 0}, 5), r = radius_dim({30, 0}, 4);
  // Shape names match in any letter case. The 300-character label is cut to 256 characters, and a
  // rate that was left out becomes "100%".
  EXPECT_EQ(*call("diminspect", {{"handles", hexes({a, r})}, {"shape", "Angular"}, {"label", std::string(300, 'x')}}),
            Json({{"changed", 2}}));
  EXPECT_EQ(dim(r).marks.inspect->shape, 1);
  EXPECT_EQ(dim(r).marks.inspect->label.size(), 256u);
  EXPECT_EQ(dim(r).marks.inspect->rate, "100%");
  // The object's description names the shape.
  const Json described = Json::parse(entity_kind_json_text(doc::EntityKind(dim(r))));
  EXPECT_EQ(described["marks"]["inspect"]["shape"], "angular") << described.dump();
  // An empty rate is kept as given and does not fall back to "100%", which stands in only for a
  // missing one.
  ASSERT_TRUE(call("diminspect", {{"handle", hex(a)}, {"shape", 3}, {"rate", ""}, {"remove", "true"}}));
  EXPECT_EQ(dim(a).marks.inspect->shape, 0) << "a shape that is not a text is round; \"true\" does not remove";
  EXPECT_EQ(dim(a).marks.inspect->rate, "");
  EXPECT_EQ(error_of("diminspect", {{"handle", hex(a)}, {"shape", "oval"}}),
            "invalid parameters for `diminspect`: unknown shape `oval` (round, angular, none)");
  EXPECT_EQ(*call("diminspect", {{"handle", hex(a)}, {"remove", true}}), Json({{"changed", 1}}));
  EXPECT_EQ(*call("diminspect", {{"handle", hex(a)}, {"remove", true}}), Json({{"changed", 0}}));
  EXPECT_FALSE(dim(a).marks.inspect);
}

TEST_F(DimensionMarks, JogLinesLieBetweenTheFirstExtensionLineAndTheText) {
  const doc::Handle a = linear({0, 0}, {10, 0}, 5), b = linear({0, 0}, {10, 0}, 8), r = radius_dim({30, 0}, 4);
  // Measured at an angle of pi / 2, so the dimension line is vertical and its points share one x.
  const doc::Handle vertical = linear({0, 0}, {0, 10}, 0, "0", std::numbers::pi / 2);
  EXPECT_EQ(*call("dimjogline", {{"handles", hexes({a, b})}}), Json({{"handle", hex(a)}}));
  ASSERT_TRUE(dim(a).marks.jog_line);
  // The line sits at y = 5 and its text around x = 5, the middle of 0 to 10, so a jog between the
  // first extension line and the text has x between 0 and 5.
  EXPECT_NEAR(dim(a).marks.jog_line->y, 5, 1e-9);
  EXPECT_GT(dim(a).marks.jog_line->x, 0);
  EXPECT_LT(dim(a).marks.jog_line->x, 5);
  EXPECT_FALSE(dim(b).marks.jog_line) << "only the first dimension takes the jog";
  ASSERT_TRUE(call("dimjogline", {{"handle", hex(vertical)}}));
  EXPECT_NEAR(dim(vertical).marks.jog_line->x, dim(vertical).defpt.x, 1e-9) << "on the vertical dimension line";
  // The location may come as text: "3,5" puts the jog at x = 3, replacing the one already there.
  ASSERT_TRUE(call("dimjogline", {{"handle", hex(a)}, {"at", "3,5"}}));
  EXPECT_EQ(dim(a).marks.jog_line->x, 3);
  ASSERT_TRUE(call("dimjogline", {{"handle", hex(a)}, {"remove", true}}));
  EXPECT_FALSE(dim(a).marks.jog_line);
  ASSERT_TRUE(call("dimjogline", {{"handle", hex(a)}, {"remove", true}})) << "removing what is not there succeeds";
  // The two refusals differ: a radius dimension is a dimension of the wrong kind, while a plain
  // line is no dimension at all.
  EXPECT_EQ(error_of("dimjogline", {{"handle", hex(r)}}),
            "invalid parameters for `dimjogline`: only linear and aligned dimensions take a jog");
  EXPECT_EQ(error_of("dimjogline", {{"handle", hex(line({0, 0}, {1, 1}))}}),
            "invalid parameters for `dimjogline`: `handle` of a linear or aligned dimension is required");
}

}  // namespace
}  // namespace quodra::engine::testing
