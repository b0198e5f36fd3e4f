// Regular polygons: their vertices, the POLYGON prompts and the `polygon` call.
#include <gtest/gtest.h>

#include <cmath>

#include "doc/header_vars.h"
#include "engine/cmd/draw/draw_test_support.h"
#include "engine/cmd/draw/polygon_command.h"

namespace quodra::engine {
namespace {

using namespace draw_test;
using Points = std::vector<geom::Vec2>;

// Checks the polygon geometry directly, then through the interactive command and the structured
// call. The command and call tests run against a session, read the result back with `last_polygon`
// and compare messages word for word. Corners are compared in order, so the tests also fix the
// starting vertex and the turning direction. The inscribed/circumscribed choice outlives a
// session, so the test that types commands sets it at its start and restores it at its end.
void expect_corners(const std::vector<geom::PolyVertex>& got, const Points& want, const std::string& what) {
  // A size mismatch leaves this helper at once, which keeps the loop from indexing past the end of
  // `got`.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].p.x, want[i].x, 1e-9) << what << " #" << i;
    EXPECT_NEAR(got[i].p.y, want[i].y, 1e-9) << what << " #" << i;
    EXPECT_EQ(got[i].bulge, 0) << what;
  }
}

TEST(RegularPolygon, AroundACentreAndOnAnEdge) {
  expect_corners(regular_polygon_vertices({0, 0}, 4, {1, 0}, true), {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}, "inscribed");
  expect_corners(regular_polygon_vertices({0, 0}, 4, {1, 0}, false), {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}},
                 "circumscribed");
  expect_corners(regular_polygon_from_edge({0, 0}, {1, 0}, 4), {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, "edge");
  // The polygon lies to the left of the edge's direction, so swapping the endpoints moves it from
  // above the edge to below.
  expect_corners(regular_polygon_from_edge({1, 0}, {0, 0}, 4), {{1, 0}, {0, 0}, {0, -1}, {1, -1}}, "swapped edge");
  // The vertex functions clamp the count instead of failing: 2 and 0 become 3, and 5000 becomes
  // 1024.
  EXPECT_EQ(regular_polygon_vertices({0, 0}, 2, {1, 0}, true).size(), 3u);
  EXPECT_EQ(regular_polygon_vertices({0, 0}, 5000, {1, 0}, true).size(), 1024u);
  EXPECT_EQ(regular_polygon_from_edge({0, 0}, {1, 0}, 0).size(), 3u);
}

// Returns the vertices of the last polyline in the model, or an empty list if there is none, which
// the call test uses to see that nothing was added.
std::vector<geom::PolyVertex> last_polygon(const Session& s) {
  std::vector<doc::LwPolyline> all = model_of<doc::LwPolyline>(s);
  return all.empty() ? std::vector<geom::PolyVertex>{} : all.back().vertices;
}

TEST(PolygonCommand, TypedRunsAndMessages) {
  // The coordinate of a corner at 45° on a circle of radius 1, about 0.7071.
  const double h = std::sqrt(0.5);
  polygon_circumscribed() = false;
  Session s = drawing_session();
  for (const char* bad : {"2", "1025", "5.5", "-5", "x"}) {
    type(s, {"polygon", bad});
    EXPECT_EQ(s.history.back(), "Requires an integer between 3 and 1024.") << bad;
    (void)submit_input(s, CommandInput::cancel());
  }
  type(s, {"polygon", "+4", "0,0"});
  EXPECT_EQ(prompt_text(s), "Enter an option or [Inscribed in circle/Circumscribed about circle] <I>:");
  // The empty entry takes the offered <I>. The refused "0" and "abc" leave the command at the
  // radius prompt, so the "1" that follows completes the same polygon.
  type(s, {"", "0"});
  EXPECT_EQ(s.history.back(), "Value must be positive and nonzero.");
  type(s, {"abc"});
  EXPECT_EQ(s.history.back(), "Requires numeric distance or point.");
  type(s, {"1"});
  expect_corners(last_polygon(s), {{h, -h}, {h, h}, {-h, h}, {-h, -h}}, "inscribed radius 1");
  EXPECT_EQ(doc::header_int_or(s.current_document()->drawing->header, "POLYSIDES", 0), 4);

  // "circ" chooses circumscribed, and the next run offers it as the default.
  type(s, {"polygon", "", "0,0", "circ", "1"});
  // The corners lie at 1 / cos 45° = 1.4142 from the centre, starting at -90 + 45 = -45°, which is
  // (1, -1).
  expect_corners(last_polygon(s), {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}}, "circumscribed radius 1");
  type(s, {"polygon", "", "0,0"});
  EXPECT_EQ(prompt_text(s), "Enter an option or [Inscribed in circle/Circumscribed about circle] <C>:");
  // "x" doesn't start with 'c', so it selects inscribed despite the offered <C>. The point "0,0"
  // then falls on the centre and is refused.
  type(s, {"x", "0,0"});
  EXPECT_EQ(s.history.back(), "Value must be positive and nonzero.");
  type(s, {"1,0"});
  expect_corners(last_polygon(s), {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}, "inscribed through a point");

  // A stored count beyond the range is offered as it is and clamped when taken.
  doc::set_header_var(doc::drawing_make_mut(s.current_document()->drawing).header, "POLYSIDES", std::int64_t{2000});
  type(s, {"polygon"});
  EXPECT_EQ(prompt_text(s), "Enter number of sides <2000>:");
  // The empty entry turns 2000 into 1024. The repeated "0,0" is refused but the first endpoint
  // stays, so "1,0" alone finishes the edge.
  type(s, {"", "E", "0,0", "0,0"});
  EXPECT_EQ(s.history.back(), "Edge endpoints must differ.");
  type(s, {"1,0"});
  EXPECT_EQ(last_polygon(s).size(), 1024u);
  EXPECT_EQ(doc::header_int_or(s.current_document()->drawing->header, "POLYSIDES", 0), 1024);
  polygon_circumscribed() = false;
}

TEST(PolygonCall, FormsAndMessages) {
  const std::string e = "invalid parameters for `polygon`: ";
  const double r3 = std::sqrt(3.0);
  struct Case { const char* args; std::string error; Points first_two; };
  // Two corners are enough to fix size, rotation and direction. In the first case the default
  // angle is 30 - 90 = -60°, so radius 2 starts at (1, -√3) and the next corner is (2, 0). In the
  // last, 1e308 / cos 60° is about 2e308, beyond the largest double, so the vertices are not
  // finite.
  const Case cases[] = {
      {R"({"sides": 6, "center": [0,0], "radius": 2})", "", {{1, -r3}, {2, 0}}},
      {R"({"sides": 6, "center": [0,0], "radius": 2, "angle": 0})", "", {{2, 0}, {1, r3}}},
      {R"({"sides": 6, "center": [0,0], "radius": 2, "angle": 0, "inscribed": false})", "",
       {{2, 2 / r3}, {0, 4 / r3}}},  // the edge from the last vertex to the first has its middle at (2, 0)
      {R"({"edge": [[0,0],[1,0]]})", "", {{0, 0}, {1, 0}}},
      {R"({"edge": [[0,0]]})", e + "edge needs 2 points", {}},
      {R"({"edge": [[0,0],[0,0]]})", e + "edge endpoints must differ", {}},
      {R"({"radius": 1})", e + "`center` ([x, y]) is required", {}},
      {R"({"center": [0,0]})", e + "`radius` (number) is required", {}},
      {R"({"center": [0,0], "radius": -1})", e + "`radius` must be positive", {}},
      {R"({"sides": 3, "center": [0,0], "radius": 1e308, "inscribed": false})", e + "the polygon is too large", {}},
  };
  for (const Case& c : cases) {
    // A fresh session for each case means a polygon found below can't come from an earlier one.
    Session s = drawing_session();
    EXPECT_EQ(call_error(s, "polygon", c.args), c.error.empty() ? "ok" : c.error) << c.args;
    std::vector<geom::PolyVertex> v = last_polygon(s);
    // A failing call must leave no polygon behind, and a successful one must add it.
    ASSERT_EQ(v.empty(), !c.error.empty()) << c.args;
    if (v.empty()) continue;
    EXPECT_NEAR(v[0].p.x, c.first_two[0].x, 1e-9) << c.args;
    EXPECT_NEAR(v[0].p.y, c.first_two[0].y, 1e-9) << c.args;
    EXPECT_NEAR(v[1].p.x, c.first_two[1].x, 1e-9) << c.args;
    EXPECT_NEAR(v[1].p.y, c.first_two[1].y, 1e-9) << c.args;
  }
  // Besides counts out of range, this covers values of the wrong JSON type: 5.0 is a float and "6"
  // a string.
  for (const char* sides : {"0", "2", "1025", "-3", "5.0", "\"6\""}) {
    Session s = drawing_session();
    const std::string args = std::string(R"({"center": [0,0], "radius": 1, "sides": )") + sides + "}";
    EXPECT_EQ(call_error(s, "polygon", args.c_str()), e + "sides must be 3..1024") << sides;
  }
}

}  // namespace
}  // namespace quodra::engine
