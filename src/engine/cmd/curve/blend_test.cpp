// BLEND by structured call and at the command line.
#include "engine/cmd/curve/blend.h"
#include "engine/cmd/curve/curve_test_support.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

using doc::Handle;

// Both tests build on the shared curve fixture, with the same two horizontal lines: one ending at
// (10, 0), the other starting at (20, 5).
struct Blend : testing::CurveFixture {};

// The picks choose the ends (10, 0) and (20, 5), which face each other across a gap of g = √125 ≈
// 11.18. The inner control points lie g / 3 ≈ 3.73 along the outward tangents, at about (13.73, 0)
// and (16.27, 5).
TEST_F(Blend, TangentAndSmoothSplinesLeaveEachEndAlongItsCurve) {
  Handle a = line(0, 0, 10, 0), b = line(20, 5, 30, 5);
  auto r = call("blend", {{"h1", hex(a)}, {"p1", {9, 0}}, {"h2", hex(b)}, {"p2", {21, 5}}});
  ASSERT_TRUE(r) << r.error().text();
  const auto& cubic = *entity(handle_of((*r)["handle"]))->kind.get_if<doc::Spline>();
  const double g = std::hypot(10.0, 5.0);
  EXPECT_EQ(cubic.degree, 3u);
  ASSERT_EQ(cubic.control.size(), 4u);
  EXPECT_EQ(cubic.control[1], (geom::Vec2{10 + g / 3, 0}));
  EXPECT_EQ(cubic.control[2], (geom::Vec2{20 - g / 3, 5}));
  // Four control points of degree 3 need 4 + 3 + 1 = 8 knots; repeating 0 and 1 four times makes
  // the spline start and end on its outer control points.
  EXPECT_EQ(cubic.knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
  // The structured call takes the whole word: "s" is not refused but gives the cubic.
  for (const char* c : {"Smooth", "s"}) {
    r = call("blend", {{"h1", hex(a)}, {"p1", {9, 0}}, {"h2", hex(b)}, {"p2", {21, 5}}, {"continuity", c}});
    ASSERT_TRUE(r);
    EXPECT_EQ(entity(handle_of((*r)["handle"]))->kind.get_if<doc::Spline>()->degree, std::string(c) == "s" ? 3u : 5u);
  }
  struct Case {
    Json args;
    std::string message;
  };
  Handle circle = add(doc::Circle{{0, 0, 0}, 1});
  const Case cases[] = {
      {{{"h1", -1}, {"h2", hex(b)}, {"p1", {0, 0}}, {"p2", {0, 0}}}, "`h1` is required"},
      {{{"h1", hex(a)}, {"p1", {0, 0}}, {"p2", {0, 0}}}, "`h2` is required"},
      {{{"h1", hex(a)}, {"h2", hex(b)}, {"p2", {0, 0}}}, "`p1` ([x, y]) is required"},
      {{{"h1", hex(circle)}, {"h2", hex(b)}, {"p1", {0, 0}}, {"p2", {0, 0}}},
       "Select an open line, arc, polyline, ellipse arc or spline."},
      {{{"h1", hex(a)}, {"h2", hex(line(10, 0, 10, 9))}, {"p1", {10, 0}}, {"p2", {10, 1}}}, "The ends coincide."},
  };
  for (const Case& c : cases) expect_refused("blend", c.args, c.message);
}

TEST_F(Blend, TypedContinuityAndPicks) {
  Handle a = line(0, 0, 10, 0), b = line(20, 5, 30, 5);
  (void)submit_typed_line(s, "blend");
  EXPECT_EQ(last_echo(), "Continuity = Tangent");
  (void)submit_typed_line(s, "con");
  (void)submit_typed_line(s, "s");
  // Counted after the option is typed and before the picks, so the one extra object comes from the
  // picks and both lines remain.
  const std::size_t count = doc().drawing->model.count();
  (void)submit_input(s, CommandInput{CommandInput::Pick{{a, {1, 0}}}});
  EXPECT_EQ(prompt(), "Select second point");
  (void)submit_input(s, CommandInput{CommandInput::Pick{{b, {29, 5}}}});
  EXPECT_FALSE(s.running);
  EXPECT_EQ(doc().drawing->model.count(), count + 1);
}

}  // namespace
}  // namespace quodra::engine
