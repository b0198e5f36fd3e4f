// Scan summaries, and the areas and perimeters of polygons and objects.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/cmd/inquiry/inquiry_test_support.h"
#include "engine/cmd/inquiry/object_area.h"
#include "engine/cmd/inquiry/shape_analysis.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/inquiry/scan_summary.h"

namespace quodra::engine {
namespace {

// Checks the building blocks of the inquiries on their own and then through the session. The plain
// tests cover close vertices, the scan summary, polygon sums, the self-crossing search and the
// default tolerance with hand-made input. The fixture tests add entities to a drawing and compare
// the measured areas, the shape report with its skipped objects, and the effect of hidden layers.
// Expected values follow from simple figures, so each can be worked out by hand.
TEST(CloseVertexPairs, TheClosingEdgeCountsAndTheRangeIsHonoured) {
  // The last vertex lies on the first: only the closing edge is short.
  const std::vector<geom::PolyVertex> ring{{{0, 0}}, {{4, 0}}, {{4, 4}}, {{0, 0}}};
  // The index names the vertex where an edge starts, so the closing edge from the fourth vertex to
  // the first is 3. A range ending at 3 leaves it out, as the next check shows.
  const auto all = close_vertex_pairs(ring, ring.size(), 0, 0, ring.size());
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].index, 3u);
  EXPECT_EQ(all[0].distance, 0);
  EXPECT_TRUE(close_vertex_pairs(ring, ring.size(), 0, 0, 3).empty());
  EXPECT_TRUE(close_vertex_pairs(ring, 0, 1, 0, 4).empty());
  // A distance that is not a number becomes null in the JSON, and the rows keep their order.
  const std::vector<ClosePair> rows{{3, 0}, {1, std::numeric_limits<double>::quiet_NaN()}};
  EXPECT_EQ(close_vertex_rows(rows), Json::parse(R"([{"distance":0.0,"index":3},{"distance":null,"index":1}])"));
}

TEST(ScanSummary, JsonAndPlausibility) {
  ScanSummary s;
  EXPECT_EQ(scan_summary_json(s), Json::parse(R"({"analyzed":0,"caps":{},"found":0,"implausible":[],"schema":1,"skipped":{}})"));
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double value, bound;
    bool added;
  };
  // Only a value strictly above its bound is listed. An infinite bound lists nothing, and neither
  // does a value that is not a number.
  for (const Case& c : {Case{10, 10, false}, {10.1, 10, true}, {1e9, inf, false}, {nan, 10, false}, {-1, -1, false},
                        {-0.5, -1, true}}) {
    ScanSummary t;
    record_implausible(t, doc::Handle{0x2A}, "Circle", "radius", c.value, c.bound, "too large");
    EXPECT_EQ(t.implausible.size(), c.added ? 1u : 0u) << c.value << " vs " << c.bound;
    if (c.added) {
      EXPECT_EQ(scan_summary_json(t)["implausible"][0]["handle"], "2A");
    }
  }
  record_skip(s, "Spline", "not closed");
  record_skip(s, "Spline", "not closed");
  // A second reason for the same type joins the first in one text, while a repeated reason appears
  // once and the count goes on to 3.
  record_skip(s, "Spline", "degenerate");
  record_skip(s, "Text", "no outline", std::numeric_limits<std::uint64_t>::max());
  // The count stays at its maximum instead of wrapping round to a small number.
  record_skip(s, "Text", "no outline", 5);
  record_cap(s, "points", 1);
  // The later cap replaces the earlier one; the two are not added up.
  record_cap(s, "points", 2);
  Json j = scan_summary_json(s);
  EXPECT_EQ(j["skipped"]["Spline"], (Json{{"count", 3}, {"reason", "degenerate; not closed"}}));
  EXPECT_EQ(j["skipped"]["Text"]["count"], std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(j["caps"], (Json{{"points", 2}}));
}

// The closing edge counts although the list does not repeat its first point: legs of 2 and 2 plus
// the diagonal 2√2. Two points therefore give 10, the distance of 5 there and back, and a single
// point gives zero for both.
TEST(PolygonArea, FanAndClosingEdge) {
  std::vector<geom::Vec2> tri{{0, 0}, {2, 0}, {2, 2}};
  auto [a, p] = polygon_area_perimeter(tri);
  EXPECT_DOUBLE_EQ(a, 2);
  EXPECT_DOUBLE_EQ(p, 4 + 2 * std::sqrt(2.0));
  std::vector<geom::Vec2> two{{0, 0}, {3, 4}};
  EXPECT_EQ(polygon_area_perimeter(two), (std::pair{0.0, 10.0}));
  std::vector<geom::Vec2> one{{1, 1}};
  EXPECT_EQ(polygon_area_perimeter(one), (std::pair{0.0, 0.0}));
}

using testing::square;

struct ObjectArea : testing::SessionFixture {};

// Each measurement adds its own entity to the drawing and asks for it by handle; the first value
// is the area, the second the perimeter.
TEST_F(ObjectArea, ByKind) {
  auto measure = [&](doc::EntityKind k) { return object_area_perimeter(s, add(std::move(k))); };
  auto circle = measure(doc::Circle{{0, 0, 0}, 1});
  EXPECT_DOUBLE_EQ(circle->first, geom::kPi);
  EXPECT_DOUBLE_EQ(circle->second, geom::kTau);
  // Half-axes of 2 and 1 give the area 2π. The perimeter has no closed formula, hence the wider
  // tolerance.
  auto ellipse = measure(doc::Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5});
  EXPECT_DOUBLE_EQ(ellipse->first, geom::kPi * 2);
  EXPECT_NEAR(ellipse->second, 9.68844822, 1e-6);
  // The area is taken as if the ends were joined, 4·3/2 = 6, but the perimeter is only the drawn
  // length 4 + 3 = 7, without the joining edge of 5.
  auto open = measure(doc::LwPolyline{{{{0, 0}}, {{4, 0}}, {{4, 3}}}, false});
  EXPECT_DOUBLE_EQ(open->first, 6);
  EXPECT_DOUBLE_EQ(open->second, 7);
  // The inner loop is a hole by position even though it is stored as outer.
  doc::Hatch h;
  // Area 100 − 4 = 96, while the hole's outline adds to the perimeter: 40 + 8 = 48.
  h.loops = {square(0, 0, 10), square(4, 4, 2)};
  auto hatch = measure(h);
  EXPECT_DOUBLE_EQ(hatch->first, 96);
  EXPECT_DOUBLE_EQ(hatch->second, 48);

  // An elliptical arc is refused although the full ellipse above is measured.
  for (doc::EntityKind k : {doc::EntityKind(doc::Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5, 0, 1}),
                            doc::EntityKind(doc::Line{{0, 0, 0}, {1, 0, 0}}), doc::EntityKind(doc::Text{})})
    EXPECT_EQ(measure(k).error().text(), "invalid parameters for `area`: object has no area");
  EXPECT_EQ(object_area_perimeter(s, doc::Handle{0xFFFFF}).error().text(), "invalid parameters for `area`: no such object");
}

// Builds straight segments only; a test that needs arcs sets the bulges afterwards.
doc::LwPolyline pline(std::vector<geom::Vec2> pts, bool closed) {
  doc::LwPolyline p;
  for (geom::Vec2 q : pts) p.vertices.push_back({q});
  p.closed = closed;
  return p;
}

// Ten entities go in: six closed shapes that must be reported in the order they were added, and
// four that must be skipped with a reason. The indices used on the report below rely on that
// order.
TEST_F(ObjectArea, ShapesClassifyAndMeasure) {
  Json empty = *call("shapes", Json::object());
  EXPECT_EQ(empty["count"], 0);
  EXPECT_EQ(empty["truncated"], false);
  EXPECT_EQ(empty["selfCheck"]["found"], 0);

  doc::Handle cw = add(pline({{0, 0}, {0, 4}, {4, 4}, {4, 0}}, true));
  add(pline({{10, 0}, {12, 0}, {12, 2}, {10, 0}}, false));  // closed by its last vertex
  // Both vertices coincide, so too few distinct ones remain and the polyline is skipped.
  add(pline({{20, 0}, {20, 0}}, false));
  doc::LwPolyline lens = pline({{30, 0}, {32, 0}}, true);
  // Two half circles on a chord of 2 make a full circle of radius 1, hence the area π expected
  // below.
  lens.vertices[0].bulge = lens.vertices[1].bulge = 1;  // two half circles
  add(lens);
  // The edges (40,0)-(42,2) and (42,0)-(40,2) cross at (41,1).
  doc::Handle eight = add(pline({{40, 0}, {42, 2}, {42, 0}, {40, 2}}, true));
  // The second and third vertices coincide, reported as index 1 with distance 0.
  add(pline({{50, 0}, {51, 0}, {51, 0}, {51, 1}}, true));
  add(doc::Arc{{0, 0, 0}, 1, 0, 1});
  add(doc::Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5, 0, 1});
  add(doc::Line{{0, 0, 0}, {1, 1, 0}});
  add(doc::Circle{{5, 5, 0}, 1});

  Json r = *call("shapes", Json::object());
  ASSERT_EQ(r["count"], 6);
  const Json& sq = r["shapes"][0];
  EXPECT_EQ(sq["handle"], hex(cw));
  EXPECT_EQ(sq["winding"], "cw");
  EXPECT_DOUBLE_EQ(sq["area"].get<double>(), 16);
  EXPECT_EQ(sq["centroid"], Json::array({2.0, 2.0}));
  EXPECT_EQ(sq["selfIntersection"], nullptr);
  EXPECT_DOUBLE_EQ(r["shapes"][1]["perimeter"].get<double>(), 4 + 2 * std::sqrt(2.0));
  EXPECT_DOUBLE_EQ(r["shapes"][2]["area"].get<double>(), geom::kPi);
  EXPECT_EQ(r["shapes"][3]["handle"], hex(eight));
  EXPECT_EQ(r["shapes"][3]["selfIntersection"], Json::array({41.0, 1.0}));
  EXPECT_EQ(r["shapes"][4]["duplicateVertices"], Json::parse(R"([{"distance":0.0,"index":1}])"));
  EXPECT_EQ(r["shapes"][5]["type"], "Circle");
  EXPECT_EQ(r["skipped"], Json::parse(R"({"Arc":{"count":1,"reason":"open"},"Ellipse":{"count":1,"reason":"open"},
      "Line":{"count":1,"reason":"not a closed shape"},"Polyline":{"count":1,"reason":"fewer than two vertices"}})"));
  EXPECT_EQ(r["selfCheck"]["found"], 10);
  EXPECT_EQ(r["selfCheck"]["analyzed"], 6);

  // A limit of zero still counts as truncation because shapes are left over, whereas an offset
  // beyond the last shape leaves nothing behind it.
  Json none = *call("shapes", {{"limit", 0}});
  EXPECT_EQ(none["truncated"], true);
  EXPECT_EQ(none["selfCheck"]["caps"], (Json{{"limit", 0}}));
  EXPECT_EQ((*call("shapes", {{"offset", 9}}))["truncated"], false);
  // Zero, a negative number and a number written as text share one refusal.
  for (const Json& bad : {Json{{"tolerance", 0}}, Json{{"tolerance", -1}}, Json{{"tolerance", "1"}}})
    EXPECT_EQ(call("shapes", bad).error().text(), "invalid parameters for `shapes`: `tolerance` must be a positive number");
  // The inquiries only read the drawing, so they leave nothing to undo.
  EXPECT_EQ(undo_steps(), 0u);
}

// The inspection's extents and the area bound of the shape analysis cover only what is
// shown: a circle on a layer that is off or frozen takes no part.
TEST_F(ObjectArea, ExtentsAndAreaBoundCoverOnlyShownEntities) {
  add(pline({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true));
  add(pline({{90, -10}, {110, -10}, {110, 10}, {90, 10}}, true));
  // Radius 50 gives an area of about 7854, chosen to lie between the two possible bounds: 2200
  // without the circle in the extents, 16000 with it.
  const doc::Handle circle = add(doc::Circle{{0, 0, 0}, 50}, "Off");
  struct Case {
    bool on, frozen;
    Json extents;
    std::size_t implausible;
  };
  // The box of the two polylines alone: 110 wide and 20 high, which makes the area bound 2200.
  const Json shown_box = Json::parse("[[0.0,-10.0],[110.0,10.0]]");
  // The circle is plausible only while it is shown and widens the box. Switching its layer off, or
  // freezing it while it is on, must each shrink the extents; the circle itself is still analysed
  // and then exceeds the bound.
  for (const Case& c : {Case{true, false, Json::parse("[[-50.0,-50.0],[110.0,50.0]]"), 0}, {false, false, shown_box, 1},
                        {true, true, shown_box, 1}}) {
    // A new drawing, as a command's commit gives one: the inquiries measure each drawing once.
    doc().drawing = std::make_shared<doc::Drawing>(*doc().drawing);
    for (doc::Layer& l : edit().layers)
      if (l.name == "Off") l.on = c.on, l.frozen = c.frozen;
    SCOPED_TRACE(::testing::Message() << "on " << c.on << " frozen " << c.frozen);
    EXPECT_EQ((*call("drawing.inspect", {{"entities", false}}))["extents"], c.extents);
    const Json implausible = (*call("shapes", Json::object()))["selfCheck"]["implausible"];
    ASSERT_EQ(implausible.size(), c.implausible);
    if (c.implausible) {
      EXPECT_EQ(implausible[0]["handle"], hex(circle));
      EXPECT_EQ(implausible[0]["bound"], 2200.0);
      EXPECT_EQ(implausible[0]["reason"], "area is larger than the drawing extents");
    }
  }
}

// A polyline with too many vertices is not searched but marked as skipped, so a caller can tell
// this apart from finding no crossing.
TEST(FirstSelfCrossing, SkippedPastTheCap) {
  geom::BulgePolyline big;
  for (int i = 0; i < 4001; ++i) big.vertices.push_back({{std::cos(i * 1e-3), std::sin(i * 1e-3)}});
  big.closed = true;
  EXPECT_TRUE(first_self_crossing(big).skipped);
  // Without any extent the tolerance falls to a floor above zero. The corners in the next check
  // are 5000 apart and give a billionth of that, 5e-6.
  EXPECT_DOUBLE_EQ(default_shape_tolerance({}), 1e-12);
  EXPECT_DOUBLE_EQ(default_shape_tolerance({{0, 0}, {3000, 4000}}), 5e-6);
}

}  // namespace
}  // namespace quodra::engine
