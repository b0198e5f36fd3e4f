/*
 * Checks the `levelat` and `levelinterp` calls through a session, from their JSON arguments to the
 * levels, messages and refusal texts they return. The station arithmetic is also tested on its
 * own, without a drawing. Levels are chosen to rise by 1 per unit of x, so expected values can be
 * worked out by eye.
 */
#include "engine/cmd/survey/level_tools.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

struct LevelTools : testing::SessionFixture {};

TEST_F(LevelTools, LevelAtAPoint) {
  // The four corners lie on the plane level = 10 + x, so (5, 5) gives 15 whichever diagonal splits
  // the face.
  add(doc::Face3d{{{{0, 0, 10}, {10, 0, 20}, {10, 10, 20}, {0, 10, 10}}}}, "SURVEY-TIN");
  auto r = call("levelat", Json{{"at", {5, 5}}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_DOUBLE_EQ((*r)["level"].get<double>(), 15);
  EXPECT_EQ((*r)["message"], "Level = 15.000");
  // One POINT and then its label, which is why the text is read from the second handle.
  ASSERT_EQ((*r)["handles"].size(), 2u);
  EXPECT_EQ(entity(handle_of((*r)["handles"][1]))->kind.get_if<doc::Text>()->value, "15.000");
  EXPECT_FALSE(call("levelat", Json{{"at", {5, 5}}, {"label", false}})->contains("handles"));
  EXPECT_EQ(call("levelat", Json{{"at", {15, 5}}}).error().text(),
            "(15.000, 5.000) is outside the ground surface on layer SURVEY-TIN");
}

TEST(LevelPoints, InterpolatedInXYAndLevelAlike) {
  const LevelledPair pair{{0, 0, 10}, {10, 0, 20}, 10};
  const std::vector<geom::Vec3> p = interpolated_level_points(pair, 2.5, 1, 3);
  ASSERT_EQ(p.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(p[i].x, 2.5 * double(i + 1));
    EXPECT_DOUBLE_EQ(p[i].z, 10 + 2.5 * double(i + 1));
  }
  // A first index above the last gives no points rather than an error.
  EXPECT_TRUE(interpolated_level_points(pair, 2.5, 2, 1).empty());
}

TEST_F(LevelTools, LevelsBetweenTwoPoints) {
  const Json line{{"from", {0, 0, 10}}, {"to", {10, 0, 20}}};
  Json by_spacing = line;
  // 2 m over 10 m gives stations at 2, 4, 6 and 8, each with a label, hence 8 handles.
  by_spacing["spacing"] = 2;
  auto r = call("levelinterp", by_spacing);
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["count"], 4);
  EXPECT_EQ((*r)["handles_count"], 8);
  EXPECT_EQ((*r)["points"][0], Json({2, 0, 12}));
  EXPECT_EQ((*r)["message"], "Placed 4 levelled points on layer SURVEY-LEVELS between levels 10.000 and 20.000, every 2 m");
  Json by_at = line;
  // The first point lies 3 off the line and is brought onto it at (5, 0); the second is past the
  // end by less than the slack and is placed on `to`.
  by_at["at"] = {{5, 3}, {10.000000001, 0}};
  by_at["label"] = false;
  auto a = call("levelinterp", by_at);
  ASSERT_TRUE(a) << a.error().text();
  EXPECT_EQ((*a)["points"], Json({{5, 0, 15}, {10, 0, 20}}));

  struct Case {
    Json extra;
    std::string text;
  };
  // The spacing cases cover a station that would fall on `to`, counts over the limit, and very
  // small and very large figures that must be written without an exponent.
  for (const Case& c : {
           Case{{{"spacing", 10}}, "the spacing (10 m) is not shorter than the 10.000 m between the two points: no levels between them"},
           Case{{{"spacing", 0.0005}}, "a level every 0.0005 m over 10.000 m would be more than the 10000 levels one run places"},
           Case{{{"spacing", 0.00001}}, "a level every 0.00001 m over 10.000 m would be more than the 10000 levels one run places"},
           Case{{{"spacing", 1e20}},
                "the spacing (100000000000000000000 m) is not shorter than the 10.000 m between the two points: no levels "
                "between them"},
           Case{{{"at", {{11, 0}}}}, "`at` point 1 (11.000, 0.000) is beyond the ends of the line from `from` to `to`"},
           Case{{{"at", {{1, 0}, "x"}}}, "`at` point 2 is not a point [x, y]"},
           Case{{{"at", {{1, 0}}}, {"spacing", 1}}, "give `spacing` or `at`, not both"},
           Case{Json::object(), "`spacing` (m) or `at` (points on the line) is required"},
       }) {
    Json args = line;
    args.update(c.extra);
    auto e = call("levelinterp", args);
    ASSERT_FALSE(e) << args.dump();
    EXPECT_EQ(e.error().text(), "invalid parameters for `levelinterp`: " + c.text) << args.dump();
  }
  // The plan distance of 1e-7 is under the 1e-6 minimum, and the different levels do not help.
  EXPECT_EQ(call("levelinterp", Json{{"from", {0, 0, 1}}, {"to", {1e-7, 0, 2}}, {"spacing", 1}}).error().text(),
            "invalid parameters for `levelinterp`: the two levelled points are at the same place in plan, so there is "
            "no line between them");
  EXPECT_EQ(call("levelinterp", Json{{"from", {0, 0}}, {"to", {1, 0, 2}}}).error().text(),
            "invalid parameters for `levelinterp`: `from` needs its level: [x, y, z]");
}

}  // namespace
}  // namespace quodra::engine
