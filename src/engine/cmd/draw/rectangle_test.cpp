// Rectangles: the corner construction and the `rectang` structured call.
#include <gtest/gtest.h>

#include "doc/header_vars.h"
#include "engine/cmd/draw/draw_test_support.h"
#include "engine/cmd/draw/rectangle_command.h"
#include "geom/rectangle.h"

namespace quodra::engine {
namespace {

using namespace draw_test;

// Checks rectangles at three levels: the vertex construction, the `rectang` call with JSON
// arguments, and the RECTANG command driven by typed input. Most checks are tables of cases that
// compare the bounding box, vertex count and error text. Each case in the call and command tables
// gets a fresh session, so entity counts and stored options cannot leak between them. The constant
// is tan(90°/4), the bulge of a quarter-circle arc.
constexpr double kQuarter = 0.41421356237309503;

// Pins the limits at which corners fall back to plain ones. On a side of 4, radius 2 just fits
// because two fillets use all of it, while 2.0000001 leaves 4 plain vertices. Chamfers 1 and 2
// need 3 and fit; 2 and 3 need 5 and do not.
TEST(RectangleVertices, FilletsChamfersAndPlainCorners) {
  struct Case { geom::Vec2 a, b; double r, d1, d2; std::size_t count; double bulge; };
  const Case cases[] = {
      {{0, 0}, {10, 4}, 2, 0, 0, 8, kQuarter},
      {{0, 0}, {10, 4}, 2.0000001, 0, 0, 4, 0},
      {{10, 0}, {0, 4}, 1, 0, 0, 8, -kQuarter},  // right to left: arcs still bulge outward
      {{0, 0}, {10, 4}, 3, 1, 2, 8, 0},          // the fillet does not fit, the chamfer does
      {{0, 0}, {10, 4}, 0, 2, 3, 4, 0},
  };
  for (const Case& c : cases) {
    std::vector<geom::PolyVertex> v = geom::rectangle_vertices(c.a, c.b, c.r, c.d1, c.d2);
    ASSERT_EQ(v.size(), c.count) << c.r << " " << c.d1;
    EXPECT_EQ(v[0].bulge, c.bulge);
  }
  // Fixes which distance goes on which side. Following the outline, the first is measured on the
  // side entering a corner and the second on the side leaving it: (0,1) and (2,0) around the
  // origin. At (0,4) the leaving side runs down, so the last vertex is (0,2).
  std::vector<geom::PolyVertex> v = geom::rectangle_vertices({0, 0}, {10, 4}, 0, 1, 2);
  EXPECT_EQ(v[0].p, (geom::Vec2{0, 1}));
  EXPECT_EQ(v[1].p, (geom::Vec2{2, 0}));
  EXPECT_EQ(v[7].p, (geom::Vec2{0, 2}));
}

// Covers each size source, their precedence and the exact error texts. With area 20, length 4 wins
// over breadth 10 and gives a width of 5. The rows with rotation 90 have a pick along one rotated
// axis, so one side is only rounding residue and must count as no area.
TEST(RectangCall, SizesAndMessages) {
  struct Case {
    const char* args;
    const char* error;
    geom::Vec2 min, max;  // the box of the vertices
  };
  const Case cases[] = {
      {R"({"p1": [1,1], "p2": [4,3]})", nullptr, {1, 1}, {4, 3}},
      {R"({"p1": [0,0], "dimensions": [-3, 5]})", nullptr, {0, 0}, {3, 5}},
      {R"({"p1": [0,0], "dimensions": [3, 5], "p2": [-1,-1]})", nullptr, {-3, -5}, {0, 0}},
      {R"({"p1": [0,0], "area": 20, "length": 4, "breadth": 10})", nullptr, {0, 0}, {4, 5}},
      {R"({"p1": [0,0], "area": 20, "length": 0, "breadth": 10})", nullptr, {0, 0}, {2, 10}},
      {R"({"p1": [5,5], "p2": [7,6], "center": true})", nullptr, {3, 4}, {7, 6}},
      {R"({"p1": [0,0], "p2": [2,0], "rotation": 90})", "invalid parameters for `rectang`: rectangle has no area"},
      {R"({"p1": [0,0], "p2": [0,5], "rotation": 90})", "invalid parameters for `rectang`: rectangle has no area"},
      {R"({"p2": [1,1]})", "invalid parameters for `rectang`: `p1` ([x, y]) is required"},
      {R"({"p1": [0,0]})", "invalid parameters for `rectang`: `p2` ([x, y]) is required"},
      {R"({"p1": [0,0], "p2": [1,1], "chamfer": [1, -1]})",
       "invalid parameters for `rectang`: `chamfer` distances must be zero or positive"},
      {R"({"p1": [0,0], "p2": [1,1], "fillet": -1})", "invalid parameters for `rectang`: `fillet` must be zero or positive"},
      {R"({"p1": [0,0], "p2": [1,1], "width": "x"})", "invalid parameters for `rectang`: `width` must be zero or positive"},
      {R"({"p1": [0,0], "dimensions": [3]})", "invalid parameters for `rectang`: dimensions: [length, width]"},
      {R"({"p1": [0,0], "area": -2, "length": 1})", "invalid parameters for `rectang`: area must be positive"},
      {R"({"p1": [0,0], "area": 2})", "invalid parameters for `rectang`: area needs `length` or `breadth`"},
  };
  for (const Case& c : cases) {
    Session s = drawing_session();
    EXPECT_EQ(call_error(s, "rectang", c.args), c.error ? c.error : "ok") << c.args;
    std::vector<doc::LwPolyline> pl = model_of<doc::LwPolyline>(s);
    // A refused call must leave no polyline behind.
    ASSERT_EQ(pl.size(), c.error ? 0u : 1u) << c.args;
    if (c.error) continue;
    EXPECT_TRUE(pl[0].closed);
    geom::Extents box;
    // The box is taken from the vertices, so a start corner other than the lower left one does not
    // matter.
    for (const geom::PolyVertex& v : pl[0].vertices) box.add(v.p);
    EXPECT_NEAR(box.min.x, c.min.x, 1e-9) << c.args;
    EXPECT_NEAR(box.min.y, c.min.y, 1e-9) << c.args;
    EXPECT_NEAR(box.max.x, c.max.x, 1e-9) << c.args;
    EXPECT_NEAR(box.max.y, c.max.y, 1e-9) << c.args;
  }
}

// The drawing's THICKNESS is 3 and the call gives none, so the entity must end up with 0 and not
// inherit 3.
TEST(RectangCall, WidthElevationAndThicknessOverrideTheCurrentOnes) {
  Session s = drawing_session();
  doc::set_header_var(doc::drawing_make_mut(s.current_document()->drawing).header, "THICKNESS", 3.0);
  ASSERT_TRUE(call(s, "rectang", R"({"p1": [0,0], "p2": [10,4], "fillet": 2, "width": 0.5, "elevation": 2})"));
  std::vector<doc::Entity> es = model_entities(s);
  ASSERT_EQ(es.size(), 1u);
  EXPECT_EQ(es[0].common.thickness(), 0.0);
  const auto& pl = *es[0].kind.get_if<doc::LwPolyline>();
  EXPECT_EQ(pl.vertices.size(), 8u);
  EXPECT_EQ(pl.const_width, 0.5);
  EXPECT_EQ(pl.elevation, 2.0);
}

}  // namespace
}  // namespace quodra::engine

namespace quodra::engine {
namespace {

using namespace draw_test;

// Uses vertices only and ignores arcs. That is enough for filleted rectangles too, since their
// arcs end on the sides and so the vertices still touch all four.
geom::Extents box_of(const doc::LwPolyline& pl) {
  geom::Extents box;
  for (const geom::PolyVertex& v : pl.vertices) box.add(v.p);
  return box;
}

// Each row is a full dialogue, where an empty string is Enter. After area 20, `w` and 5 give 4 by
// 5, while Enter takes the length basis and 5 gives 5 by 4. In the last row the pick (2,3) at 90
// degrees still spans the box from (0,0) to (2,3), only with the sides swapped.
TEST(RectangCommand, TypedRectangles) {
  struct Case {
    std::vector<std::string> input;
    geom::Vec2 min, max;
    std::size_t vertices;
    double width, thickness;
  };
  const Case cases[] = {
      {{"rectang", "0,0", "4,3"}, {0, 0}, {4, 3}, 4, 0, 0},
      // Fillet then Chamfer leaves only the chamfer; Chamfer then Fillet only the fillet.
      {{"rec", "f", "1", "c", "0.5", "", "0,0", "4,3"}, {0, 0}, {4, 3}, 8, 0, 0},
      {{"rec", "c", "0.5", "", "f", "1", "0,0", "4,3"}, {0, 0}, {4, 3}, 8, 0, 0},
      // Dimensions extend towards the picked quadrant; the centre mode does not double them.
      {{"rectangle", "5,5", "d", "6", "4", "0,9"}, {-1, 5}, {5, 9}, 4, 0, 0},
      {{"rec", "ce", "5,5", "7,6"}, {3, 4}, {7, 6}, 4, 0, 0},
      {{"rec", "0,0", "a", "20", "w", "5"}, {0, 0}, {4, 5}, 4, 0, 0},
      {{"rec", "0,0", "a", "20", "", "5"}, {0, 0}, {5, 4}, 4, 0, 0},
      {{"rec", "w", "0.5", "t", "2", "0,0", "1,1"}, {0, 0}, {1, 1}, 4, 0.5, 2},
      {{"rec", "0,0", "r", "90", "2,3"}, {0, 0}, {2, 3}, 4, 0, 0},
  };
  for (const Case& c : cases) {
    Session s = drawing_session();
    type(s, c.input);
    std::vector<doc::Entity> es = model_entities(s);
    // Labels a failure with the second input and the number of inputs.
    std::string what = c.input[1] + " " + std::to_string(c.input.size());
    ASSERT_EQ(es.size(), 1u) << what;
    const auto& pl = *es[0].kind.get_if<doc::LwPolyline>();
    geom::Extents b = box_of(pl);
    EXPECT_NEAR(b.min.x, c.min.x, 1e-9) << what;
    EXPECT_NEAR(b.min.y, c.min.y, 1e-9) << what;
    EXPECT_NEAR(b.max.x, c.max.x, 1e-9) << what;
    EXPECT_NEAR(b.max.y, c.max.y, 1e-9) << what;
    EXPECT_EQ(pl.vertices.size(), c.vertices) << what;
    EXPECT_TRUE(pl.closed);
    EXPECT_EQ(pl.const_width, c.width) << what;
    EXPECT_EQ(es[0].common.thickness(), c.thickness) << what;
    // The last input must finish the command by itself, without a closing Enter.
    EXPECT_FALSE(s.running.has_value()) << what;
  }
}

// Checks that options live in the session and not in one command: width 0.25 survives Esc and
// applies to the next two rectangles.
TEST(RectangCommand, OptionsCarryIntoTheNextRun) {
  Session s = drawing_session();
  // A width given in one run (even one that ends in Esc) is the next run's, and is echoed.
  type(s, {"rec", "w", "0.25"});
  handle_escape(s);
  type(s, {"rec"});
  EXPECT_EQ(s.history.back(), "Current rectangle modes:  Width=0.2500");
  type(s, {"0,0", "2,1"});
  type(s, {"rec", "0,3", "2,4"});
  std::vector<doc::Entity> es = model_entities(s);
  ASSERT_EQ(es.size(), 2u);
  for (const doc::Entity& e : es) EXPECT_EQ(e.kind.get_if<doc::LwPolyline>()->const_width, 0.25);
  // A width of 0 is neutral, so the following run must no longer echo it.
  type(s, {"rec", "w", "0", "0,6", "2,7"});
  type(s, {"rec"});
  EXPECT_NE(s.history.back(), "Current rectangle modes:  Width=0.2500");
}

// Contrasts the two kinds of bad value. Text that is no number drops the fillet question, so the
// next input is taken as the first corner. A negative area keeps its question open with the
// default of 100.
TEST(RectangCommand, PromptsAndMessages) {
  Session s = drawing_session();
  type(s, {"rectang"});
  EXPECT_EQ(prompt_text(s), "Specify first corner point or [Chamfer/CEnter/Elevation/Fillet/Thickness/Width]:");
  type(s, {"f", "x"});
  EXPECT_EQ(s.history.back(), "Requires a number.");
  type(s, {"0,0"});
  EXPECT_EQ(prompt_text(s), "Specify other corner point or [Area/Dimensions/Rotation]:");
  type(s, {"a", "-1"});
  EXPECT_EQ(s.history.back(), "Value must be positive.");
  EXPECT_EQ(prompt_text(s), "Enter area of rectangle in current units <100.0000>:");
  handle_escape(s);
  // The pick (0,5) gives length 0. The error leaves the command running, and the Enter that
  // follows ends it with nothing drawn.
  type(s, {"rectang", "0,0", "0,5"});
  EXPECT_EQ(s.history.back(), "The rectangle has no area.");
  type(s, {""});
  EXPECT_FALSE(s.running.has_value());
  EXPECT_TRUE(model_entities(s).empty());
  // 359.999 rounds up to a full turn and must read as zero; a negative quarter turn must read as
  // 270.
  EXPECT_EQ(degrees_text(359.999 * 3.14159265358979323846 / 180), "0.00");
  EXPECT_EQ(degrees_text(-3.14159265358979323846 / 2), "270.00");
}

}  // namespace
}  // namespace quodra::engine
