// PLINE typed at the command line with widths and arc segments, and the `pline` call.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "doc/header_vars.h"
#include "engine/cmd/draw/draw_test_support.h"
#include "engine/curves/polyline_arc_step.h"

namespace quodra::engine {
namespace {

using namespace draw_test;
using V = geom::PolyVertex;

// Exercises polylines from three sides: the JSON call, the typed command and the conversion of
// single arcs to bulges. The first two run in new drawing sessions and are judged by the polylines
// found in the model, along with error texts, prompts and echoed lines. This helper compares
// vertex lists, allowing 1e-9 for positions and bulges, which come from trigonometry, but
// demanding exact widths, which are only copied or doubled.
void expect_vertices(const std::vector<V>& got, const std::vector<V>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].p.x, want[i].p.x, 1e-9) << what << " vertex " << i;
    EXPECT_NEAR(got[i].p.y, want[i].p.y, 1e-9) << what << " vertex " << i;
    EXPECT_NEAR(got[i].bulge, want[i].bulge, 1e-9) << what << " vertex " << i;
    EXPECT_EQ(got[i].start_width, want[i].start_width) << what << " vertex " << i;
    EXPECT_EQ(got[i].end_width, want[i].end_width) << what << " vertex " << i;
  }
}

TEST(PlineCall, VerticesWidthsAndMessages) {
  struct Case { const char* args; const char* error; std::size_t vertices; };
  // The rows show which faults are fatal: the entry 5 is merely dropped, while a bad width refuses
  // the call and is reported even when too few vertices are given. In the row with both keys, the
  // number under `vertices` hides the usable `points`.
  const Case cases[] = {
      {R"({"vertices": [[0,0], 5, [1,0]]})", nullptr, 2},
      {R"({"vertices": [{"p": [0,0], "bulge": 1}, [2,0]], "width": 0.5})", nullptr, 2},
      {R"({"points": [[0,0], [1,0], [1,1]], "closed": true})", nullptr, 3},
      {R"({"vertices": [{"p": [0,0], "startWidth": -1}]})",
       "invalid parameters for `pline`: `startWidth` must be zero or positive", 0},
      {R"({"vertices": [[0,0], {"p": [1,0], "endWidth": "wide"}]})",
       "invalid parameters for `pline`: `endWidth` must be zero or positive", 0},
      {R"({"vertices": 3, "points": [[0,0],[1,0]]})", "invalid parameters for `pline`: `vertices` needs at least 2 points",
       0},
      {R"({"vertices": [[0,0],[1,0]], "width": -2})", "invalid parameters for `pline`: `width` must be zero or positive",
       0},
  };
  for (const Case& c : cases) {
    Session s = drawing_session();
    EXPECT_EQ(call_error(s, "pline", c.args), c.error ? c.error : "ok") << c.args;
    std::vector<doc::LwPolyline> pl = model_of<doc::LwPolyline>(s);
    // A refused call must not leave a polyline behind.
    ASSERT_EQ(pl.size(), c.error ? 0u : 1u) << c.args;
    if (!c.error) {
      EXPECT_EQ(pl[0].vertices.size(), c.vertices) << c.args;
    }
  }
  // The table only counts vertices, so this reads one result back: the bulge stays with its vertex
  // and `width` lands in the constant width.
  Session s = drawing_session();
  ASSERT_TRUE(call(s, "pline", R"({"vertices": [{"p": [0,0], "bulge": 1}, [2,0]], "width": 0.5})"));
  doc::LwPolyline pl = model_of<doc::LwPolyline>(s).at(0);
  EXPECT_EQ(pl.vertices[0].bulge, 1);
  EXPECT_EQ(pl.const_width, 0.5);
  EXPECT_FALSE(pl.closed);
}

TEST(PlineCommand, TypedPolylines) {
  struct Case {
    std::vector<std::string> input;
    std::vector<V> vertices;
    bool closed;
    double const_width;
  };
  // A bulge is the tangent of a quarter of the included angle, here 90 / 4 = 22.5 degrees, which
  // gives about 0.414.
  const double q = std::tan(kPi / 8);  // a quarter arc
  // Some expected values worked out: 90 degrees at radius 5, leaving along +x, ends at (5,5). An
  // arc from (0,0) over (1,1) to (2,0) is a clockwise half circle, so its bulge is -1. With a
  // chord of 2 and radius 5 the smaller arc spans 2·asin(1/5); the larger one spans the rest of
  // the circle, and a quarter of that goes into tan.
  const Case cases[] = {
      {{"pline", "0,0", "10,0", "10,5", ""}, {V{{0, 0}}, V{{10, 0}}, V{{10, 5}}}, false, 0},
      {{"pline", "0,0", "10,0", "10,5", "c"}, {V{{0, 0}}, V{{10, 0}}, V{{10, 5}}}, true, 0},
      // A constant width is stored once, the per-vertex widths zeroed.
      {{"pline", "0,0", "w", "1", "", "5,0", "5,5", ""}, {V{{0, 0}}, V{{5, 0}}, V{{5, 5}}}, false, 1},
      // A taper keeps the widths per vertex; the next segment starts at the end width.
      {{"pline", "0,0", "w", "0", "2", "5,0", "5,5", ""},
       {V{{0, 0}, 0, 0, 2}, V{{5, 0}, 0, 2, 2}, V{{5, 5}}}, false, 0},
      {{"pline", "0,0", "h", "0.5", "", "5,0", ""}, {V{{0, 0}}, V{{5, 0}}}, false, 1},
      {{"pline", "0,0", "w", "-3", "", "5,0", ""}, {V{{0, 0}}, V{{5, 0}}}, false, 0},
      // The first arc leaves along +x; the arc's end tangent carries into Length.
      {{"pline", "0,0", "a", "1,1", "l", "l", "2", ""}, {V{{0, 0}, q}, V{{1, 1}}, V{{1, 3}}}, false, 0},
      // Arc by included angle and end point; with a centre on the start it is refused.
      {{"pline", "0,0", "a", "a", "90", "2,0", ""}, {V{{0, 0}, q}, V{{2, 0}}}, false, 0},
      {{"pline", "0,0", "a", "ce", "0,0", "", ""}, {V{{0, 0}}}, false, 0},
      // Angle, Radius, Enter at the chord direction: tangent continuation.
      {{"pline", "0,0", "a", "a", "90", "r", "5", "", ""},
       {V{{0, 0}, q}, V{{5, 5}}}, false, 0},
      {{"pline", "0,0", "a", "s", "1,1", "2,0", ""}, {V{{0, 0}, -1}, V{{2, 0}}}, false, 0},
      // Radius −5 gives the larger arc.
      {{"pline", "0,0", "a", "r", "-5", "2,0", ""},
       {V{{0, 0}, std::tan((2 * kPi - 2 * std::asin(0.2)) / 4)}, V{{2, 0}}}, false, 0},
  };
  for (const Case& c : cases) {
    Session s = drawing_session();
    type(s, c.input);
    std::vector<doc::LwPolyline> pl = model_of<doc::LwPolyline>(s);
    std::string what = c.input.size() > 2 ? c.input[2] + " " + std::to_string(c.input.size()) : "";
    // Fewer than two expected vertices stands for no entity at all, since the command creates none
    // before the second vertex.
    if (c.vertices.size() < 2) {
      EXPECT_TRUE(pl.empty()) << what;
      continue;
    }
    ASSERT_EQ(pl.size(), 1u) << what;
    // The last vertex of an open polyline starts no segment, so its bulge and widths are expected
    // to be 0.
    expect_vertices(pl[0].vertices, c.vertices, what);
    EXPECT_EQ(pl[0].closed, c.closed) << what;
    EXPECT_EQ(pl[0].const_width, c.const_width) << what;
    EXPECT_FALSE(s.running.has_value()) << what << " " << s.history.back();
  }
}

TEST(PlineCommand, PromptsEchoesAndUndo) {
  Session s = drawing_session();
  type(s, {"pline", "0,0"});
  EXPECT_EQ(s.history.back(), "Current line-width is 0.0000");
  EXPECT_EQ(prompt_line(s), "PLINE Specify next point or [Arc/Halfwidth/Length/Undo/Width]:");
  type(s, {"5,0"});
  ASSERT_EQ(model_entities(s).size(), 1u);
  doc::Handle first = model_entities(s)[0].handle;
  EXPECT_EQ(prompt_line(s), "PLINE Specify next point or [Arc/Close/Halfwidth/Length/Undo/Width]:");
  // Typing 1 stores a full width of 2 for both ends; the ending prompt halves it again and offers
  // 1.0000.
  type(s, {"h", "1"});
  EXPECT_EQ(prompt_line(s), "PLINE Specify ending half-width <1.0000>:");
  type(s, {"", "a"});
  EXPECT_EQ(prompt_line(s),
            "PLINE Specify endpoint of arc or [Angle/CEnter/CLose/Direction/Halfwidth/Line/Radius/Second pt/Undo/Width]:");
  // With arc mode on, this `a` selects Angle. The limits 0 and 360 are themselves refused, and
  // after the first refusal the step still waits for an angle.
  type(s, {"a", "0"});
  EXPECT_EQ(s.history.back(), "The included angle must be between 0 and 360 degrees.");
  type(s, {"360"});
  EXPECT_EQ(s.history.back(), "The included angle must be between 0 and 360 degrees.");
  type(s, {"", "nonsense"});
  EXPECT_EQ(s.history.back(), "Point or option keyword required.");
  // Undo back to one vertex removes the entity; the next point makes a new one.
  type(s, {"u"});
  EXPECT_TRUE(model_entities(s).empty());
  // Undo does not leave arc mode, so `l` is needed to make the next segment straight.
  type(s, {"l", "3,3"});
  ASSERT_EQ(model_entities(s).size(), 1u);
  // The earlier entity was removed, not emptied, so its handle must not come back.
  EXPECT_NE(model_entities(s)[0].handle, first);
  type(s, {""});
  EXPECT_FALSE(s.running.has_value());
}

TEST(PlineCommand, ClockwiseDrawingsTurnTypedAnglesTheOtherWay) {
  Session s = drawing_session();
  // With ANGDIR at 1 the same input as in the 90 degree row above must give the same bulge with
  // its sign reversed, that is, a clockwise arc.
  doc::set_header_var(doc::drawing_make_mut(s.current_document()->drawing).header, "ANGDIR", std::int64_t{1});
  type(s, {"pline", "0,0", "a", "a", "90", "2,0", ""});
  std::vector<doc::LwPolyline> pl = model_of<doc::LwPolyline>(s);
  ASSERT_EQ(pl.size(), 1u);
  EXPECT_NEAR(pl[0].vertices[0].bulge, -std::tan(kPi / 8), 1e-12);
}

TEST(PolylineArcStep, BulgeSegmentsOfArcs) {
  // Starting at S: the arc's end and a positive bulge; ending there: the start, negated.
  geom::ArcGeom quarter{{0, 0}, 1, 0, kPi / 2};
  // The quarter circle runs counterclockwise from (1,0) to (0,1), so starting at (1,0) follows it
  // forwards.
  auto a = arc_as_bulge_from(quarter, {1, 0});
  ASSERT_TRUE(a.has_value());
  EXPECT_NEAR(a->end.x, 0, 1e-12);
  EXPECT_NEAR(a->bulge, std::tan(kPi / 8), 1e-12);
  // From the other end the same arc is travelled clockwise, which is why the bulge changes sign.
  auto b = arc_as_bulge_from(quarter, {0, 1});
  ASSERT_TRUE(b.has_value());
  EXPECT_NEAR(b->end.x, 1, 1e-12);
  EXPECT_NEAR(b->bulge, -std::tan(kPi / 8), 1e-12);
  EXPECT_FALSE(arc_as_bulge_from(quarter, {5, 5}));
  // The point lies exactly on this arc's start, but start and end angle are equal, so there is no
  // sweep to convert.
  EXPECT_FALSE(arc_as_bulge_from(geom::ArcGeom{{0, 0}, 1, 1, 1}, {std::cos(1.0), std::sin(1.0)}));
  // The end tolerance is 1e-6 × the radius, and 1e-6 below radius 1.
  EXPECT_FALSE(arc_as_bulge_from(quarter, {1 + 2e-6, 0}));
  // At radius 10 the tolerance is 1e-5: an offset of 9e-6 still matches the end, one of 2e-5 does
  // not.
  EXPECT_TRUE(arc_as_bulge_from(geom::ArcGeom{{0, 0}, 10, 0, kPi / 2}, {10 + 9e-6, 0}));
  EXPECT_FALSE(arc_as_bulge_from(geom::ArcGeom{{0, 0}, 10, 0, kPi / 2}, {10 + 2e-5, 0}));
  // An infinite radius must give no result, although a tolerance scaled by it would accept any
  // point.
  EXPECT_FALSE(arc_as_bulge_from(geom::ArcGeom{{0, 0}, std::numeric_limits<double>::infinity(), 0, kPi / 2}, {1, 0}));
}

}  // namespace
}  // namespace quodra::engine
