/*
 * Plays answers into the boundary entry as a user would give them and checks the state, prompt or
 * message that results. The first test carries one state from start to close, so its steps depend
 * on their order; the others set up a state of their own for closing in arc mode, the point limit
 * and the preview.
 */
#include "engine/layouts/polygon_boundary_input.h"

#include <cmath>

#include <gtest/gtest.h>

namespace quodra::engine {
namespace {

using In = CommandInput;

// get_if does not throw for a step of another kind, so a wrong outcome shows up as a failed
// comparison in the test.
std::string error_of(const BoundaryStep& s) {
  const auto* e = std::get_if<BoundaryError>(&s);
  return e ? e->message : "";
}

bool keeps_asking(const BoundaryStep& s) { return std::holds_alternative<BoundaryKeepAsking>(s); }

TEST(PolygonBoundaryInput, LinesArcsUndoAndClose) {
  PolygonBoundaryInput b;
  // Upper case is understood; the refusal comes from there being no vertex for an arc to start at.
  EXPECT_EQ(error_of(polygon_boundary_input(b, In::keyword("A"))), "Requires a point or option keyword.");
  EXPECT_TRUE(keeps_asking(polygon_boundary_input(b, In::point(0, 0))));
  EXPECT_TRUE(keeps_asking(polygon_boundary_input(b, In::point(0, 0))));  // the same point again is one vertex
  ASSERT_EQ(b.vertices.size(), 1u);

  // An arc leaving the first point heads east: to (10, 10) it is a quarter circle.
  polygon_boundary_input(b, In::keyword("a"));
  EXPECT_EQ(polygon_boundary_prompt(b).text, "Specify endpoint of arc");
  EXPECT_TRUE(keeps_asking(polygon_boundary_input(b, In::point(10, 10))));
  // The chord lies 45 degrees off east, so the arc sweeps 90 degrees and the bulge is the tangent
  // of a quarter of that.
  EXPECT_NEAR(b.vertices[0].bulge, std::tan(M_PI / 8), 1e-12);

  // Straight behind the current direction (north at (10, 10)) no arc exists.
  EXPECT_EQ(error_of(polygon_boundary_input(b, In::point(10, 0))), "Invalid arc endpoint.");
  EXPECT_EQ(b.vertices.size(), 2u);

  // Typed text is trimmed and lowercased like a keyword. Leaving arc mode makes the piece to (0,
  // 20) straight.
  polygon_boundary_input(b, In::text(" L "));
  EXPECT_TRUE(keeps_asking(polygon_boundary_input(b, In::point(0, 20))));
  // Undo drops the last point and straightens the piece that now ends the boundary.
  polygon_boundary_input(b, In::keyword("u"));
  ASSERT_EQ(b.vertices.size(), 2u);
  EXPECT_EQ(b.vertices[1].bulge, 0.0);
  // Now only (0, 0) is left, and its quarter-circle bulge has to go with the arc it shaped.
  polygon_boundary_input(b, In::keyword("Undo"));
  EXPECT_EQ(b.vertices.back().bulge, 0.0);
  polygon_boundary_input(b, In::point(10, 10));

  // Enter closes just as the keyword does. The refusal must keep both vertices, as the next point
  // completes this same boundary.
  EXPECT_EQ(error_of(polygon_boundary_input(b, In::enter())), "A polygonal boundary needs at least three points.");
  EXPECT_EQ(b.vertices.size(), 2u);
  polygon_boundary_input(b, In::point(0, 10));
  const BoundaryStep done = polygon_boundary_input(b, In::text(" close "));
  const auto* v = std::get_if<std::vector<geom::PolyVertex>>(&done);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->size(), 3u);
  EXPECT_TRUE(b.vertices.empty());
  EXPECT_EQ(polygon_boundary_prompt(b).text, "Specify start point");
}

TEST(PolygonBoundaryInput, ClosingInArcModeCurvesBackToTheStart) {
  PolygonBoundaryInput b;
  // The boundary arrives at (10, 10) heading north and the start lies 135 degrees to the left, so
  // the closing arc sweeps 270 degrees with a bulge of tan(67.5 degrees), about 2.414.
  for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}}) polygon_boundary_input(b, In::point(x, y));
  polygon_boundary_input(b, In::keyword("arc"));
  const auto v = std::get<std::vector<geom::PolyVertex>>(polygon_boundary_input(b, In::keyword("c")));
  EXPECT_NE(v.back().bulge, 0.0);
  EXPECT_TRUE(std::isfinite(v.back().bulge));
}

TEST(PolygonBoundaryInput, PointLimitAndPreview) {
  PolygonBoundaryInput b;
  // Filling the vector directly skips the entry steps. The point tried next differs from the last
  // vertex, so it gets past the repeat check and meets the limit.
  for (std::size_t i = 0; i < kMaxBoundaryPoints; ++i) b.vertices.push_back({{double(i), double(i % 2)}});
  EXPECT_EQ(error_of(polygon_boundary_input(b, In::point(-5, -5))), "At most 10000 points.");

  PolygonBoundaryInput two;
  polygon_boundary_input(two, In::point(0, 0));
  polygon_boundary_input(two, In::point(10, 0));
  const Prompt p = polygon_boundary_prompt(two);
  EXPECT_EQ(p.text, "Specify next point");
  EXPECT_EQ(p.keywords, (std::vector<std::string>{"Arc", "Close", "Undo"}));
  ASSERT_TRUE(p.base_point);
  EXPECT_EQ(p.base_point->x, 10);
  const doc::LwPolyline preview = polygon_boundary_preview(two, {5, 5});
  EXPECT_TRUE(preview.closed);
  // The two entered points plus the cursor.
  ASSERT_EQ(preview.vertices.size(), 3u);
  EXPECT_EQ(preview.vertices.back().p.y, 5);
  EXPECT_TRUE(polygon_boundary_preview(PolygonBoundaryInput{}, {1, 1}).vertices.empty());
}

}  // namespace
}  // namespace quodra::engine
