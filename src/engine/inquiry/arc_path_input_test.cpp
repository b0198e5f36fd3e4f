// Paths of straight segments and tangent arcs picked point by point.
#include "engine/inquiry/arc_path_input.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/session/session.h"

namespace quodra::engine {
namespace {

const std::vector<geom::Vec2> kAlongX{{0, 0}, {1, 0}};  // a straight segment along +x

TEST(VerticesFromPoints, MissingBulgesAreZeroAndWidthsAreZero) {
  const auto v = vertices_from_points({{0, 0}, {1, 0}, {1, 1}}, {0.5});
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].bulge, 0.5);
  EXPECT_EQ(v[1].bulge, 0);
  EXPECT_EQ(v[2].p, (geom::Vec2{1, 1}));
  EXPECT_EQ(v[2].start_width + v[2].end_width, 0);
}

TEST(ArcOptionState, TangentArcsFromTheEndDirection) {
  struct Case {
    geom::Vec2 to;
    std::optional<double> bulge;
  };
  const Case cases[] = {
      {{3, 0}, 0.0},           // straight ahead
      {{1, 2}, 1.0},           // a quarter turn to the left: a half circle
      {{1, -2}, -1.0},         // to the right
      {{-3, 0}, std::nullopt}, // straight behind
  };
  for (const Case& c : cases) {
    const std::optional<double> b = arc_path_tangent_bulge(kAlongX, {0, 0}, c.to);
    ASSERT_EQ(b.has_value(), c.bulge.has_value()) << c.to.x << "," << c.to.y;
    if (b) {
      EXPECT_NEAR(*b, *c.bulge, 1e-15);
    }
  }
  // One point leaves along +x.
  EXPECT_NEAR(*arc_path_tangent_bulge({{5, 5}}, {}, {5, 7}), 1.0, 1e-15);
}

TEST(ArcOptionState, AddPointAndCloseKeepThePathOnFailure) {
  ArcOptionState state;
  std::vector<geom::Vec2> points = kAlongX;
  std::vector<double> bulges;  // shorter than the points: missing entries are 0
  ASSERT_TRUE(add_boundary_vertex(state, points, bulges, {2, 0}).has_value());
  EXPECT_EQ(bulges, (std::vector<double>{0, 0, 0}));
  state.arc = true;
  EXPECT_EQ(add_boundary_vertex(state, points, bulges, {-5, 0}).error().text(), "Invalid arc endpoint.");
  EXPECT_EQ(points.size(), 3u);
  ASSERT_TRUE(add_boundary_vertex(state, points, bulges, {2, 2}).has_value());
  EXPECT_NEAR(bulges[2], 1.0, 1e-15);
  EXPECT_EQ(bulges.back(), 0.0);

  std::vector<double> none;
  EXPECT_EQ(close_with_arc({{0, 0}}, none).error().text(), "CLose needs at least two points.");
  // Two points joined by a half circle: the arc back to the first point, tangent to
  // it, is the other half.
  std::vector<double> two{1};
  ASSERT_TRUE(close_with_arc(kAlongX, two).has_value());
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0], 1.0);
  EXPECT_NEAR(two[1], 1.0, 1e-15);
  std::vector<double> back_bulges{0, 0};
  EXPECT_EQ(close_with_arc({{0, 0}, {1, 0}, {2, 0}}, back_bulges).error().text(), "Invalid arc endpoint.");
  EXPECT_EQ(back_bulges, (std::vector<double>{0, 0}));
}

TEST(ArcOptionState, KeywordsSwitchModesAndStartOptions) {
  ArcOptionState state;
  EXPECT_FALSE(arc_option_word(state, "Arc", false));  // nothing to be tangent to yet
  EXPECT_FALSE(arc_option_word(state, "Line", true));
  EXPECT_FALSE(arc_option_word(state, "Radius", true));  // not an option of line mode
  EXPECT_TRUE(arc_option_word(state, "Arc", true));
  EXPECT_TRUE(state.arc);
  EXPECT_FALSE(arc_option_word(state, "Length", true));
  EXPECT_FALSE(arc_option_word(state, "radius", true));  // option names are exact
  EXPECT_TRUE(arc_option_word(state, "Radius", true));
  ASSERT_TRUE(state.option);
  EXPECT_EQ(state.option->tag, PolylineArcStep::Tag::RadiusFirst);
  EXPECT_TRUE(arc_option_word(state, "Line", true));
  EXPECT_FALSE(state.arc);
}

TEST(ArcOptionState, OptionStepsPromptsAndTypedLengths) {
  Session session;
  ArcOptionState state{true, std::nullopt};
  std::vector<geom::Vec2> points = kAlongX;
  std::vector<double> bulges{0, 0};
  std::optional<Prompt> p = arc_mode_prompt(state, session, points, bulges, "(ADD mode) ");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->text, "(ADD mode) Specify endpoint of arc");
  EXPECT_EQ(p->keywords,
            (std::vector<std::string>{"Angle", "CEnter", "CLose", "Direction", "Line", "Radius", "Second pt", "Undo"}));
  EXPECT_FALSE(arc_mode_prompt({}, session, points, bulges, ""));  // line mode: the caller's own prompt

  ASSERT_TRUE(arc_option_word(state, "Radius", !points.empty()));
  EXPECT_EQ(arc_mode_prompt(state, session, points, bulges, "")->text, "Specify radius of arc");
  // A radius typed on a sheet where one model unit is two paper units.
  const CommandInput typed = rescale_length_input(state, CommandInput::text("5"), 2);
  EXPECT_EQ(std::get<CommandInput::Text>(typed.v).text, "10");
  EXPECT_EQ(std::get<CommandInput::Text>(rescale_length_input(state, CommandInput::text("5,5"), 2).v).text, "5,5");
  EXPECT_EQ(std::get<CommandInput::Text>(rescale_length_input({}, CommandInput::text("5"), 2).v).text, "5");

  EXPECT_FALSE(arc_option_input(state, session, CommandInput::text("0"), points, bulges).has_value());
  ASSERT_TRUE(state.option);  // the option's message keeps it pending
  ASSERT_EQ(arc_option_input(state, session, CommandInput::text("1"), points, bulges), false);
  // A half circle of radius 1 to the left ends at (1, 2).
  ASSERT_EQ(arc_option_input(state, session, CommandInput::point(1, 2), points, bulges), true);
  EXPECT_FALSE(state.option);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_NEAR(points[2].x, 1, 1e-9);
  EXPECT_NEAR(points[2].y, 2, 1e-9);
  EXPECT_NEAR(bulges[1], 1, 1e-9);
}

TEST(ArcOptionState, PreviewOfTheRubberBand) {
  std::vector<doc::EntityKind> shown = arc_mode_preview({}, {{0, 0}}, {}, {3, 4}, false);
  ASSERT_EQ(shown.size(), 1u);
  const auto* line = shown[0].get_if<doc::LwPolyline>();
  ASSERT_TRUE(line);
  ASSERT_EQ(line->vertices.size(), 2u);
  EXPECT_EQ(line->vertices[1].p, (geom::Vec2{3, 4}));
  EXPECT_EQ(line->vertices[0].bulge, 0.0);
  EXPECT_FALSE(line->closed);

  const ArcOptionState arc{true, std::nullopt};
  const std::vector<doc::EntityKind> arc_shown = arc_mode_preview(arc, kAlongX, {}, {1, 2}, true);
  const auto* tangent = arc_shown[0].get_if<doc::LwPolyline>();
  ASSERT_EQ(tangent->vertices.size(), 3u);
  EXPECT_NEAR(tangent->vertices[1].bulge, 1.0, 1e-15);
  EXPECT_TRUE(tangent->closed);
  // No arc reaches a point straight behind: the path alone.
  const std::vector<doc::EntityKind> behind = arc_mode_preview(arc, kAlongX, {}, {-4, 0}, false);
  EXPECT_EQ(behind[0].get_if<doc::LwPolyline>()->vertices.size(), 2u);
  EXPECT_TRUE(arc_mode_preview(arc, {}, {}, {1, 1}, false).empty());
}

}  // namespace
}  // namespace quodra::engine
