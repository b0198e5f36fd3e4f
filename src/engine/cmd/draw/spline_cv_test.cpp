// Control-vertex splines: the knot vector, the `spline.cv` call and the command.
#include <gtest/gtest.h>

#include "engine/cmd/draw/draw_test_support.h"
#include "geom/spline_construction.h"

namespace quodra::engine {
namespace {

using namespace draw_test;

// Checks the knot vector and degree limits of the construction, then the call through a table of
// arguments, then the typed command through its messages and the spline it leaves. Each table case
// opens its own session, so the splines counted come from that case alone.
TEST(SplineCv, KnotsAndDegrees) {
  geom::Spline s = geom::spline_from_control_points({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}, 3);
  EXPECT_EQ(s.degree, 3u);
  // Five vertices at degree 3 take 5 + 3 + 1 = 9 knots: four at each end hold the curve to its end
  // vertices, which leaves one inside, at 0.5.
  EXPECT_EQ(s.knots, (std::vector<double>{0, 0, 0, 0, 0.5, 1, 1, 1, 1}));
  // Three vertices carry degree 2 at most, so 7 comes down to 2.
  EXPECT_EQ(geom::spline_from_control_points({{0, 0}, {1, 1}, {2, 0}}, 7).degree, 2u);
  EXPECT_EQ(geom::spline_from_control_points({{0, 0}, {1, 1}, {2, 0}}, 0).degree, 1u);

  struct Case { const char* args; const char* error; std::uint64_t degree; std::size_t control; bool closed; };
  const Case cases[] = {
      {R"({"control": [[0,0],[1,1],[2,0],[3,1]], "closed": true})", nullptr, 3, 5, true},
      {R"({"control": [[0,0],[1,1],[2,0]], "degree": 7})", nullptr, 2, 3, false},
      {R"({"control": [[0,0],[1,1],[2,0],[3,1]], "degree": 2.5})", nullptr, 3, 4, false},
      {R"({"control": [[0,0]]})", "invalid parameters for `spline.cv`: need 2+ control points", 0, 0, false},
      {R"({"control": [[0,0], "x"]})", "invalid parameters for `spline.cv`: `control` points are required", 0, 0, false},
  };
  for (const Case& c : cases) {
    Session s = drawing_session();
    EXPECT_EQ(call_error(s, "spline.cv", c.args), c.error ? c.error : "ok") << c.args;
    std::vector<geom::Spline> got = model_of<geom::Spline>(s);
    ASSERT_EQ(got.size(), c.error ? 0u : 1u) << c.args;
    if (c.error) continue;
    EXPECT_EQ(got[0].degree, c.degree) << c.args;
    EXPECT_EQ(got[0].control.size(), c.control) << c.args;
    EXPECT_EQ(got[0].closed, c.closed) << c.args;
  }
}

TEST(SplineCv, TypedControlPoints) {
  Session s = drawing_session();
  type(s, {"spline.cv"});
  EXPECT_EQ(s.history.back(), "Current settings: Method=CV   Degree=3");
  type(s, {"d", "11"});
  EXPECT_EQ(s.history.back(), "Degree must be 1..10.");
  // The refused 11 left the degree question open, so 2 still answers it.
  type(s, {"2", "m"});
  EXPECT_EQ(s.history.back(), "Method: use SPLINE for fit points.");
  // The "u" takes back 2,0, which makes 3,0 the third vertex; the empty entry is Enter.
  type(s, {"0,0", "1,1", "2,0", "u", "3,0", ""});
  EXPECT_FALSE(s.running.has_value());
  std::vector<geom::Spline> got = model_of<geom::Spline>(s);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].degree, 2u);
  EXPECT_EQ(got[0].control, (std::vector<geom::Vec2>{{0, 0}, {1, 1}, {3, 0}}));
}

}  // namespace
}  // namespace quodra::engine
