// Polyline editing by structured call: the options, the fits, the join and the
// vertex actions, and the refusals that leave the drawing as it was.
#include <cmath>
#include <numbers>

#include "engine/cmd/pedit/pedit_edit.h"
#include "engine/cmd/pedit/pedit_test_support.h"
#include "engine/curves/piece_gathering.h"

namespace quodra::engine {
namespace {

using doc::Handle;
using geom::PolyVertex;
using geom::Vec2;

// Drives the structured `pedit` call against the fixture's drawing and reads each polyline back by
// handle, so a test sees the stored result as well as the reply. Most option tests build an
// entity, apply one option word and compare vertices, bulges and widths; bad arguments go through
// `expect_refused` with part of the expected message. Several tests edit the same object in
// sequence, so their later expectations depend on the earlier calls. The reversal, tangent
// parsing, spline sampling and piece chaining are also called directly, without a command around
// them.
struct PeditCall : testing::PeditFixture {};

// Covers the options that keep the vertex positions. Words are matched without regard to case, and
// the short forms `c` and `l` stand beside the full words.
TEST_F(PeditCall, SimpleOptions) {
  struct Case {
    std::string option;
    std::vector<Vec2> pts;
    bool closed;
    Json more;
    bool closed_after;
  };
  // Two vertices are enough to close, one is not, and neither `close` on a single vertex nor
  // `open` on an open polyline is an error: both succeed and change nothing.
  const Case cases[] = {
      {"close", {{0, 0}}, false, {}, false},  // one vertex stays open
      {"CLOSE", {{0, 0}, {1, 0}, {1, 1}}, false, {}, true},
      {"c", {{0, 0}, {1, 0}}, false, {}, true},
      {"open", {{0, 0}, {1, 0}, {1, 1}}, true, {}, false},
      {"open", {{0, 0}, {1, 0}}, false, {}, false},  // rewritten unchanged
  };
  // The reply holds the handle alone, and the points must come back exactly equal, since these
  // options only touch the closed flag.
  for (const Case& c : cases) {
    const Handle h = poly(c.pts, c.closed);
    auto r = pedit(h, c.option, c.more);
    ASSERT_TRUE(r) << c.option << ": " << r.error().text();
    EXPECT_EQ(*r, (Json{{"handle", hex(h)}}));
    EXPECT_EQ(pl_of(h).closed, c.closed_after) << c.option;
    EXPECT_EQ(points_of(h), c.pts);
  }

  // Width replaces every vertex width by one constant width.
  doc::LwPolyline wide;
  // The first two vertices carry different start and end widths and the first a bulge, so the
  // checks can tell that `width` clears the per-vertex widths while leaving the curve alone.
  wide.vertices = {{{0, 0}, 0.5, 1, 2}, {{4, 0}, 0, 3, 4}, {{4, 4}}};
  Handle h = add(wide);
  ASSERT_TRUE(pedit(h, "width", {{"width", 0.25}}));
  doc::LwPolyline got = pl_of(h);
  EXPECT_EQ(got.const_width, 0.25);
  // The constant width takes over only if the vertex widths are gone, so each start and end pair
  // must add up to 0.
  for (const PolyVertex& v : got.vertices) EXPECT_EQ(v.start_width + v.end_width, 0);
  EXPECT_EQ(got.vertices[0].bulge, 0.5);

  ASSERT_TRUE(pedit(h, "decurve"));
  EXPECT_EQ(pl_of(h).vertices[0].bulge, 0);
  ASSERT_TRUE(pedit(h, "ltypegen"));
  EXPECT_TRUE(pl_of(h).plinegen);
  // The flag is already set by the call without `on`. Passing `on` as true must leave it set,
  // which a plain toggle would not.
  ASSERT_TRUE(pedit(h, "l", {{"on", true}}));
  EXPECT_TRUE(pl_of(h).plinegen);
}

// A vertex stores the bulge and widths of the segment that leaves it. Reversal therefore has to
// move them to the segment's other end, negate the bulge and swap the two widths, not just turn
// the list round.
TEST_F(PeditCall, ReverseCarriesBulgesAndWidthsWithTheirSegments) {
  doc::LwPolyline open;
  // The last vertex has a bulge of 0.2 and widths 5 and 6, but an open polyline has no segment
  // leaving it, so these values must vanish. The segment from (0, 0) with bulge 0.5 and widths 1
  // to 2 reappears leaving (1, 0) with -0.5 and 2 to 1.
  open.vertices = {{{0, 0}, 0.5, 1, 2}, {{1, 0}, 0, 3, 4}, {{2, 0}, 0.2, 5, 6}};
  const std::vector<PolyVertex> want_open = {{{2, 0}, 0, 4, 3}, {{1, 0}, -0.5, 2, 1}, {{0, 0}, 0, 0, 0}};
  EXPECT_EQ(reverse_polyline_vertices(open.vertices, false), want_open);
  // Closed: the closing segment (from the old last vertex) leaves the new last vertex.
  const std::vector<PolyVertex> want_closed = {{{2, 0}, 0, 4, 3}, {{1, 0}, -0.5, 2, 1}, {{0, 0}, -0.2, 6, 5}};
  EXPECT_EQ(reverse_polyline_vertices(open.vertices, true), want_closed);
  // Reversing twice gives the closed polyline back.
  EXPECT_EQ(reverse_polyline_vertices(want_closed, true), open.vertices);

  open.closed = true;
  const Handle h = add(open);
  // The option must give the same list as the direct call, with the closed form chosen from the
  // polyline's own flag.
  ASSERT_TRUE(pedit(h, "reverse"));
  EXPECT_EQ(pl_of(h).vertices, want_closed);
}

// Every junction of a fitted polyline is smooth: each segment arrives in the direction
// the next one leaves.
void expect_smooth(const doc::LwPolyline& pl) {
  // An open polyline of n vertices has n - 1 segments and n - 2 junctions, so 9 vertices give 7
  // checks. A closed one has n of each, and the indices wrap so that the junction at vertex 0 is
  // checked too.
  const std::size_t n = pl.vertices.size(), segs = pl.closed ? n : n - 1;
  for (std::size_t i = 0; i + 1 < segs || (pl.closed && i < segs); ++i) {
    const PolyVertex& a = pl.vertices[i];
    const PolyVertex& b = pl.vertices[(i + 1) % n];
    const PolyVertex& c = pl.vertices[(i + 2) % n];
    // The direction at the end of one arc is compared with the direction at the start of the next.
    // Both follow from the end points and the bulge alone, so no tangent has to be stored in the
    // polyline.
    const Vec2 arrive = testing::bulge_tangents(a.p, b.p, a.bulge).second;
    const Vec2 leave = testing::bulge_tangents(b.p, c.p, b.bulge).first;
    EXPECT_NEAR(arrive.x, leave.x, 1e-9) << "at vertex " << (i + 1) % n;
    EXPECT_NEAR(arrive.y, leave.y, 1e-9) << "at vertex " << (i + 1) % n;
  }
}

// Each segment is replaced by two arcs, which adds one vertex per segment and leaves the original
// vertices at the even indices.
TEST_F(PeditCall, FitGivesSmoothArcsThroughEveryVertex) {
  const std::vector<Vec2> pts = {{0, 0}, {4, 3}, {8, -1}, {12, 2}, {13, 6}};
  for (bool closed : {false, true}) {
    const Handle h = poly(pts, closed);
    ASSERT_TRUE(pedit(h, "fit"));
    const doc::LwPolyline pl = pl_of(h);
    // Five points give 4 segments when open, so 2 * 5 - 1 = 9 vertices; the closing segment adds
    // one more when closed, giving 10.
    ASSERT_EQ(pl.vertices.size(), closed ? 2 * pts.size() : 2 * pts.size() - 1);
    for (std::size_t i = 0; i < pts.size(); ++i) EXPECT_EQ(pl.vertices[2 * i].p, pts[i]);
    expect_smooth(pl);
  }
  // Two vertices only lose their bulge.
  const Handle two = poly({{0, 0}, {5, 0}}, false, {0.7});
  ASSERT_TRUE(pedit(two, "fit"));
  EXPECT_EQ(pl_of(two).vertices.size(), 2u);
  EXPECT_EQ(pl_of(two).vertices[0].bulge, 0);

  // A tangent given at vertex 1 is where the curve passes it.
  const Handle t = poly(pts);
  ASSERT_TRUE(pedit(t, "fit", {{"tangents", {{{"index", 1}, {"angle", 90}}}}}));
  const doc::LwPolyline pl = pl_of(t);
  // Input vertex 1 is vertex 2 of the fitted list, so the arc leaving index 2 must start straight
  // up, the direction (0, 1) of 90 degrees. The neighbours would otherwise decide the tangent
  // there.
  const Vec2 leave = testing::bulge_tangents(pl.vertices[2].p, pl.vertices[3].p, pl.vertices[2].bulge).first;
  EXPECT_NEAR(leave.x, 0, 1e-9);
  EXPECT_NEAR(leave.y, 1, 1e-9);
  expect_smooth(pl);

  // The polyline now has the 9 vertices of the fit above, so index 9 is the first one out of
  // range. The other two values are not an array and an entry with neither angle nor direction.
  // The word `tangent` occurs in each of the messages.
  for (const Json& bad : {Json(3), Json::array({{{"index", 9}, {"angle", 0}}}), Json::array({{{"index", 0}}})})
    expect_refused({{"handle", hex(t)}, {"option", "fit"}, {"tangents", bad}}, "tangent");
}

// The result has one slot per vertex, whatever the order of the entries, and an empty slot leaves
// that tangent to be estimated.
TEST(PeditTangents, ReadDirectionBeforeAngleAndRefuseWhatCannotBeOne) {
  // Entry 2 has both forms: its direction (0, 3) is scaled to the unit vector (0, 1), while its
  // angle of 0 would have given (1, 0). Vertex 1 is not mentioned and stays empty.
  auto read = parse_fit_tangents(Json::array({{{"index", 2}, {"direction", {0, 3}}, {"angle", 0}},
                                              {{"index", 0}, {"angle", 90}}}),
                                 3);
  ASSERT_TRUE(read) << read.error().text();
  ASSERT_EQ(read->size(), 3u);
  EXPECT_FALSE((*read)[1]);
  EXPECT_EQ((*read)[2], (Vec2{0, 1}));
  // The angle goes through sine and cosine, whose result for 90 degrees is not exactly 0 and 1,
  // hence the tolerance here and the exact comparison for the direction above.
  EXPECT_NEAR((*read)[0]->x, 0, 1e-15);
  EXPECT_NEAR((*read)[0]->y, 1, 1e-15);
  struct Case { Json tangents; const char* message; };
  // The vertex count is 3, so index 3 is the first one out of range. An index with a fraction is
  // refused in the same way as a missing one, and a zero direction is refused because it can't be
  // scaled to unit length.
  const Case cases[] = {
      {"x", "`tangents` must be an array of {index, angle | direction}"},
      {Json::array({{{"index", 1.5}, {"angle", 0}}}), "each tangent needs an `index`"},
      {Json::array({{{"index", 0}, {"angle", "north"}}}), "each tangent needs an `angle` (degrees) or a `direction`"},
      {Json::array({{{"index", 0}, {"direction", {0, 0}}}}), "a tangent direction can't be zero"},
      {Json::array({{{"index", 3}, {"angle", 0}}}), "tangent vertex index out of range"},
  };
  for (const Case& c : cases) {
    auto r = parse_fit_tangents(c.tangents, 3);
    ASSERT_FALSE(r) << c.tangents.dump();
    EXPECT_NE(r.error().text().find(c.message), std::string::npos) << r.error().text();
  }
}

// An open polyline of n vertices has n - 1 spans and one more vertex than pieces; a closed one has
// n spans and no repeated end.
TEST_F(PeditCall, SplineSamplesByTheSegmentsSetting) {
  struct Case {
    doc::HeaderValue segs;
    bool closed;
    std::size_t vertices;
  };
  // With 3 points and 8 pieces per span, open gives 2 * 8 + 1 = 17 and closed 3 * 8 = 24. Values
  // of 0 and -3 count as 1 piece, 100 is limited to 64 (2 * 64 + 1 = 129), and a setting that is
  // not a number counts as 8.
  const Case cases[] = {
      {std::int64_t{8}, false, 17}, {std::int64_t{8}, true, 24},   {std::int64_t{0}, false, 3},
      {std::int64_t{-3}, true, 3},  {std::int64_t{100}, false, 129}, {std::string("x"), false, 17},
  };
  const std::vector<Vec2> pts = {{0, 0}, {5, 5}, {10, 0}};
  for (const Case& c : cases) {
    set_var("SPLINESEGS", c.segs);
    const Handle h = poly(pts, c.closed);
    ASSERT_TRUE(pedit(h, "spline"));
    const doc::LwPolyline pl = pl_of(h);
    EXPECT_EQ(pl.vertices.size(), c.vertices);
    EXPECT_EQ(pl.closed, c.closed);
    // The open curve must begin and end on the outer control points, though it only approaches the
    // ones between. A closed curve has no such ends, so just its count and flag are checked.
    if (!c.closed) {
      EXPECT_NEAR(geom::length(pl.vertices.front().p - pts.front()), 0, 1e-12);
      EXPECT_NEAR(geom::length(pl.vertices.back().p - pts.back()), 0, 1e-12);
      // A three-vertex spline is a parabola: its middle sample is (5, 2.5).
      if (c.vertices % 2 == 1) { EXPECT_NEAR(geom::length(pl.vertices[c.vertices / 2].p - Vec2{5, 2.5}), 0, 1e-9); }
    }
  }
  // A huge vertex count still gives at most one piece per span.
  std::vector<PolyVertex> many(25000);
  for (std::size_t i = 0; i < many.size(); ++i) many[i].p = {static_cast<double>(i), static_cast<double>(i % 2)};
  // There are 24999 spans, so even one piece for each would pass the limit. The samples are spread
  // over 20000 pieces instead, and the open end adds the final vertex.
  EXPECT_EQ(polyline_spline_fit(many, false, 8).size(), kMaxPolylineVertices + 1);
}

TEST_F(PeditCall, LinesAndArcsBecomePolylinesUnlessForbidden) {
  const Handle l = line(0, 0, 3, 4);
  // The refusal comes first, while the object is still a line; the next call leaves out `convert`
  // and turns the same handle into a polyline.
  expect_refused({{"handle", hex(l)}, {"option", "close"}, {"convert", false}}, "Object selected is not a polyline.");
  ASSERT_TRUE(pedit(l, "open"));
  EXPECT_EQ(points_of(l), (std::vector<Vec2>{{0, 0}, {3, 4}}));
  // The quarter arc runs counter-clockwise from (2, 0) to (0, 2). Its bulge is the tangent of a
  // quarter of the 90 degrees, about 0.414; after reversal it starts at (0, 2) and the bulge is
  // negative.
  const Handle a = add(doc::Arc{{0, 0, 0}, 2, 0, std::numbers::pi / 2});
  ASSERT_TRUE(pedit(a, "reverse"));
  const doc::LwPolyline arc = pl_of(a);
  ASSERT_EQ(arc.vertices.size(), 2u);
  EXPECT_NEAR(arc.vertices[0].p.y, 2, 1e-12);
  EXPECT_NEAR(arc.vertices[0].bulge, -std::tan(std::numbers::pi / 8), 1e-12);
}

TEST_F(PeditCall, RefusalsLeaveTheDrawingAsItWas) {
  const Handle h = poly({{0, 0}, {1, 0}, {1, 1}});
  const Handle circle = add(doc::Circle{{0, 0, 0}, 1});
  const Handle poly3d = add(doc::Polyline3d{{{0, 0, 0}, {1, 0, 2}, {1, 1, 3}}, false});
  const Handle locked = poly({{0, 0}, {1, 0}}, false, {}, "L");
  lock_layer("L");
  const std::string hh = hex(h);
  // Option words must match in full: `cl` and `ltypegens` are refused although `c` and `ltypegen`
  // are options. An action is matched with its case, so `MOVE` fails. A negative index counts as
  // missing, while 3 on a polyline of 3 vertices is out of range. Breaking at vertex 0 has nothing
  // before it, and breaking from 0 to 2 would leave no piece.
  const std::pair<Json, std::string_view> cases[] = {
      {{{"option", "close"}}, "`handle` is required"},
      {{{"handle", hh}}, "`option` is required"},
      {{{"handle", hh}, {"option", "cl"}}, "unknown option"},
      {{{"handle", hh}, {"option", ""}}, "unknown option"},
      {{{"handle", hh}, {"option", "ltypegens"}}, "unknown option"},
      {{{"handle", hex(circle)}, {"option", "close"}}, "Object selected is not a polyline."},
      {{{"handle", hex(poly3d)}, {"option", "fit"}}, "Object selected is not a polyline."},
      {{{"handle", "FFFFF"}, {"option", "close"}}, "no such object"},
      {{{"handle", hex(locked)}, {"option", "close"}}, "The object is on a locked layer."},
      {{{"handle", hh}, {"option", "width"}}, "`width` (number) is required"},
      {{{"handle", hh}, {"option", "width"}, {"width", -1}}, "width must be non-negative"},
      {{{"handle", hh}, {"option", "vertex"}}, "`index` is required"},
      {{{"handle", hh}, {"option", "vertex"}, {"index", -1}}, "`index` is required"},
      {{{"handle", hh}, {"option", "vertex"}, {"index", 3}, {"to", {0, 0}}}, "vertex index out of range"},
      {{{"handle", hh}, {"option", "vertex"}, {"index", 0}}, "`to` ([x, y]) is required"},
      {{{"handle", hh}, {"option", "vertex"}, {"index", 0}, {"action", "MOVE"}, {"to", {0, 0}}},
       "action must be move, insert, straighten, break, width or regen"},
      {{{"handle", hh}, {"option", "vertex"}, {"index", 0}, {"action", "straighten"}, {"index2", 7}},
       "vertex index out of range"},
      {{{"handle", hh}, {"option", "vertex"}, {"index", 0}, {"action", "break"}}, "Cannot break a polyline at its end vertex."},
      {{{"handle", hh}, {"option", "vertex"}, {"index", 0}, {"index2", 2}, {"action", "break"}},
       "Breaking there would remove the whole polyline."},
  };
  for (const auto& [args, message] : cases) expect_refused(args, message);
}

TEST_F(PeditCall, SeveralPolylinesInOneCall) {
  const Handle a = poly({{0, 0}, {1, 0}, {1, 1}}), b = poly({{5, 0}, {6, 0}, {6, 1}});
  // Several handles give a `results` list in the order of the call, each item being what a call
  // with the single `handle` would have returned.
  auto r = call("pedit", {{"handles", {hex(a), hex(b)}}, {"option", "close"}});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (Json{{"results", {{{"handle", hex(a)}}, {{"handle", hex(b)}}}}}));
  EXPECT_TRUE(pl_of(b).closed);
  // The first failure ends the call; what was edited before it stays edited.
  const Handle circle = add(doc::Circle{{0, 0, 0}, 1});
  ASSERT_FALSE(call("pedit", {{"handles", {hex(a), hex(circle), hex(b)}}, {"option", "open"}}));
  EXPECT_FALSE(pl_of(a).closed);
  EXPECT_TRUE(pl_of(b).closed);
}

// Touching is tested against the growing chain, not against the target alone, so a candidate
// passed over once can still be taken later.
TEST_F(PeditCall, JoinAttachesTouchingPiecesInOrder) {
  // Target (0,0)-(10,0); a reversed line at its end, an arc at its start, a polyline
  // that only touches after the arc was attached, and pieces that never touch.
  doc::LwPolyline target;
  target.vertices = {{{0, 0}, 0, 1, 2}, {{10, 0}}};
  target.const_width = 0.5;
  target.elevation = 3;
  const Handle t = add(target);
  const Handle back = line(15, 0, 10, 0);
  // Counter-clockwise from (0, 0) round (2, 2) to (0, 4).
  const Handle arc = add(doc::Arc{{0, 2, 0}, 2, std::numbers::pi * 1.5, std::numbers::pi * 0.5});
  const Handle late = poly({{-5, 4}, {0, 4}});
  const Handle far = line(100, 100, 101, 100);
  const Handle closed = poly({{15, 0}, {16, 1}, {17, 0}}, true);
  const Handle circle = add(doc::Circle{{10, 0, 0}, 1});
  const Handle lockedline = line(-5, 4, -5, 8, "L");
  lock_layer("L");
  // The line to (15, 0) is appended first, then the arc is put before the start, which moves the
  // start to (0, 4), where the first candidate finally touches. The target itself, a repeated
  // handle and values that are no handles are passed over without an error. The locked line would
  // touch the final start at (-5, 4), but its layer keeps it out.
  auto r = pedit(t, "join",
                 {{"handles2", {hex(late), hex(far), hex(back), hex(t), hex(closed), hex(circle), hex(lockedline),
                                hex(arc), hex(back), "zz", -4}}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(*r, (Json{{"handle", hex(t)}, {"joined", 3}}));
  const doc::LwPolyline pl = pl_of(t);
  EXPECT_FALSE(pl.closed);
  // The constant width and the elevation come from the target, whatever the joined pieces have.
  EXPECT_EQ(pl.const_width, 0.5);
  EXPECT_EQ(pl.elevation, 3);
  ASSERT_EQ(pl.vertices.size(), 5u);
  const std::vector<Vec2> want = {{-5, 4}, {0, 4}, {0, 0}, {10, 0}, {15, 0}};
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(geom::length(pl.vertices[i].p - want[i]), 0, 1e-9) << i;
    EXPECT_EQ(pl.vertices[i].start_width + pl.vertices[i].end_width, 0) << "join drops vertex widths";
  }
  // The arc from (0, 4) down to (0, 0) runs clockwise round (0, 2), through (2, 2).
  EXPECT_NEAR(pl.vertices[1].bulge, -1, 1e-12);
  // Joined objects are erased because their geometry now lives in the target; candidates that were
  // not used must remain in the drawing.
  for (Handle gone : {back, arc, late}) EXPECT_FALSE(entity(gone));
  for (Handle stays : {far, closed, circle, lockedline}) EXPECT_TRUE(entity(stays));
}

TEST_F(PeditCall, JoinFuzzClosingAndNothingToJoin) {
  // Ends 0.5 apart join with fuzz 0.6 and the chain closes within it.
  const Handle t = poly({{0, 0}, {10, 0}});
  // The gap to (10, 0) is the hypotenuse of 0.3 and 0.4, so 0.5, and the last piece ends about
  // 0.22 from (0, 0). Fuzz 0.2 is below both and joins nothing; 0.6 covers both.
  const Handle up = line(10.3, 0.4, 10, 10);
  const Handle back = line(10, 10, 0.2, -0.1);
  ASSERT_EQ(*pedit(t, "join", {{"handles2", {hex(up), hex(back)}}, {"fuzz", 0.2}}), (Json{{"handle", hex(t)}, {"joined", 0}}));
  EXPECT_EQ(pl_of(t).vertices.size(), 2u);
  // The candidates may also be given under `join` instead of `handles2`. The chain closes, and the
  // end point that falls on the start is dropped, leaving 3 vertices instead of 4.
  ASSERT_EQ(*pedit(t, "join", {{"join", {hex(up), hex(back)}}, {"fuzz", 0.6}}), (Json{{"handle", hex(t)}, {"joined", 2}}));
  EXPECT_TRUE(pl_of(t).closed);
  EXPECT_EQ(pl_of(t).vertices.size(), 3u);
  expect_refused({{"handle", hex(t)}, {"option", "join"}, {"handles2", {hex(line(0, 0, -1, 0))}}},
                 "Cannot join to a closed polyline.");

  // A target whose own ends meet is not closed by a join that joins nothing; ends
  // within 1e-6 join with fuzz 0.
  const Handle ring = poly({{0, 0}, {5, 0}, {5, 5}, {0, 0}});
  ASSERT_EQ((*pedit(ring, "join", {{"handles2", Json::array()}}))["joined"], 0);
  EXPECT_FALSE(pl_of(ring).closed);
  const Handle near = line(5 + 5e-7, 0, 9, 0);
  const Handle t2 = poly({{0, 0}, {5, 0}});
  ASSERT_EQ((*pedit(t2, "join", {{"handles2", {hex(near)}}}))["joined"], 1);
  // A line joined onto keeps its handle, becomes a polyline, and absorbs the other.
  const Handle l1 = line(0, 20, 5, 20), l2 = line(5, 20, 5, 25);
  ASSERT_EQ((*pedit(l1, "j", {{"handles2", {hex(l2)}}}))["joined"], 1);
  EXPECT_EQ(points_of(l1), (std::vector<Vec2>{{0, 20}, {5, 20}, {5, 25}}));
}

TEST_F(PeditCall, VertexActions) {
  // Fills in `move` when a test gives no action, so the calls below name only the other ones.
  auto vertex = [&](Handle h, Json args) {
    args["action"] = args.value("action", "move");
    return pedit(h, "vertex", std::move(args));
  };
  const Handle h = poly({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, false, {0.3, 0.4, 0.5});
  ASSERT_TRUE(vertex(h, {{"index", 1}, {"to", {5, -1}}}));
  EXPECT_EQ(points_of(h)[1], (Vec2{5, -1}));
  // Insert after the last vertex of an open polyline appends one.
  ASSERT_TRUE(vertex(h, {{"action", "insert"}, {"index", 3}, {"to", {-2, 6}}}));
  EXPECT_EQ(points_of(h).back(), (Vec2{-2, 6}));
  // Inserting after vertex 0 splits its segment, whose bulge of 0.3 described an arc to the old
  // neighbour; the new segment has to be straight.
  ASSERT_TRUE(vertex(h, {{"action", "insert"}, {"index", 0}, {"to", {2, -2}}}));
  EXPECT_EQ(pl_of(h).vertices[0].bulge, 0);
  EXPECT_EQ(points_of(h)[1], (Vec2{2, -2}));
  // Straighten 1..3 removes vertex 2.
  ASSERT_TRUE(vertex(h, {{"action", "straighten"}, {"index", 3}, {"index2", 1}}));
  EXPECT_EQ(points_of(h), (std::vector<Vec2>{{0, 0}, {2, -2}, {4, 4}, {0, 4}, {-2, 6}}));
  EXPECT_EQ(pl_of(h).vertices[1].bulge, 0);
  struct Width {
    Json args;
    double start, end;
  };
  // A start width alone is used for both ends, and a negative one becomes 0. The cases run on the
  // same vertex: the third leaves a start width of 1, so the last shows that a missing start width
  // is taken as 0, not kept.
  for (const Width& w : {Width{{{"startWidth", 2}}, 2, 2}, Width{{{"startWidth", -1}}, 0, 0},
                         Width{{{"startWidth", 1}, {"endWidth", 3}}, 1, 3}, Width{{{"endWidth", 3}}, 0, 3}}) {
    Json args = w.args;
    args["action"] = "width";
    args["index"] = 2;
    ASSERT_TRUE(vertex(h, args));
    EXPECT_EQ(pl_of(h).vertices[2].start_width, w.start) << args.dump();
    EXPECT_EQ(pl_of(h).vertices[2].end_width, w.end) << args.dump();
  }
  // 20000 vertices refuse an insert.
  std::vector<Vec2> many(kMaxPolylineVertices);
  for (std::size_t i = 0; i < many.size(); ++i) many[i] = {static_cast<double>(i), 0};
  const Handle big = poly(many);
  expect_refused({{"handle", hex(big)}, {"option", "vertex"}, {"action", "insert"}, {"index", 0}, {"to", {0, 1}}},
                 "too many vertices");
}

TEST_F(PeditCall, BreakAtVertices) {
  doc::LwPolyline open;
  // Each vertex has its own bulge, so the expected lists show which piece receives which segment
  // data.
  open.vertices = {{{0, 0}, 0.5, 1, 1}, {{1, 0}, 0.25, 2, 2}, {{2, 0}, 0.1}, {{3, 0}}};
  open.const_width = 0.1;
  const Handle h = add(open, "A");
  auto r = pedit(h, "vertex", {{"action", "break"}, {"index", 1}});
  ASSERT_TRUE(r) << r.error().text();
  ASSERT_EQ((*r)["handles"].size(), 2u);
  EXPECT_EQ((*r)["handles"][0], hex(h));
  const Handle second = handle_of((*r)["handles"][1]);
  // The break vertex appears in both pieces. In the first it is the end and loses its bulge and
  // widths; in the second it starts a segment and keeps 0.25, 2 and 2.
  EXPECT_EQ(pl_of(h).vertices, (std::vector<PolyVertex>{{{0, 0}, 0.5, 1, 1}, {{1, 0}}}));
  EXPECT_EQ(pl_of(second).vertices, (std::vector<PolyVertex>{{{1, 0}, 0.25, 2, 2}, {{2, 0}, 0.1}, {{3, 0}}}));
  EXPECT_EQ(pl_of(second).const_width, 0.1);
  EXPECT_EQ(entity(second)->common.layer, "A");

  // A closed polyline opens, keeping what runs from the higher mark round to the lower.
  const Handle ring = poly({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true);
  // The marks are given high first and are put in order. The segment from vertex 1 to vertex 2 is
  // removed and the walk 2, 3, 0, 1 remains as one open piece, so no object is added.
  r = pedit(ring, "vertex", {{"action", "break"}, {"index", 2}, {"index2", 1}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["handles"].size(), 1u);
  EXPECT_FALSE(pl_of(ring).closed);
  EXPECT_EQ(points_of(ring), (std::vector<Vec2>{{4, 4}, {0, 4}, {0, 0}, {4, 0}}));
}

TEST(PieceGathering, ChainPiecesTakesTheFirstTouchingPieceEachTime) {
  // Pieces: 0 far away, 1 ends at the chain's start, 2 starts at piece 1's start, 3
  // starts at the chain's end, 4 ends at the chain's end too (taken later, reversed).
  const std::vector<PieceEnds> pieces = {
      {{50, 50}, {60, 50}}, {{-3, 0}, {0, 0}}, {{-3, 0}, {-3, 3}}, {{10, 0}, {12, 0}}, {{14, 0}, {12, 0}}};
  // The start moves from (0, 0) to (-3, 0) and then (-3, 3) as pieces 1 and 2 attach, and the end
  // from (10, 0) to (12, 0) with piece 3, which is what lets piece 4 touch. The list is searched
  // from its front at each step; piece 0 never touches.
  const std::vector<ChainStep> steps = chain_pieces(pieces, {0, 0}, {10, 0}, 1e-6);
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].piece, 1u);
  EXPECT_EQ(steps[0].attach, Attach::Prepend);
  EXPECT_EQ(steps[1].piece, 2u);
  EXPECT_EQ(steps[1].attach, Attach::PrependReversed);
  EXPECT_EQ(steps[2].piece, 3u);
  EXPECT_EQ(steps[2].attach, Attach::Append);
  EXPECT_EQ(steps[3].piece, 4u);
  EXPECT_EQ(steps[3].attach, Attach::AppendReversed);
  // With an infinite tolerance everything would touch everything, so no piece is chained at all.
  EXPECT_TRUE(chain_pieces(pieces, {0, 0}, {10, 0}, std::numeric_limits<double>::infinity()).empty());
  // Coordinates far beyond the grid's range still meet by distance.
  EXPECT_EQ(chain_pieces({{{1e300, 0}, {2e300, 0}}}, {0, 0}, {1e300, 0}, 1e-6).size(), 1u);
}

TEST(PieceGathering, SamplesKnotsAndPieces) {
  geom::Spline line;
  line.degree = 1;
  line.control = {{0, 0}, {4, 2}};
  line.knots = {0, 0, 1, 1};
  // Samples 0 to 4 include both ends, hence five vertices, and sample 2 lies halfway between (0,
  // 0) and (4, 2).
  const std::vector<PolyVertex> s = spline_sample_vertices(line, 0, 4, 0, 1, 4);
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[2].p, (Vec2{2, 1}));
  line.knots = {0, 1, 0.5, 1};  // decreasing: every sample is the first control point
  for (const PolyVertex& v : spline_sample_vertices(line, 0, 2, 0, 1, 2)) EXPECT_EQ(v.p, (Vec2{0, 0}));
  line.degree = 65;
  EXPECT_EQ(spline_sample_vertices(line, 1, 1, 0, 1, 2).front().p, (Vec2{0, 0}));

  EXPECT_EQ(periodic_knot_values(0, 5, 1, 3, 10, {0, 2, 5}), (std::vector<double>{-5, 0, 2, 5, 10}));

  // A run of one vertex gives nothing; the last vertex of a run loses bulge and widths.
  const doc::LwPolyline templ{{}, true, 0.5, 2, true};
  // A missing run and a run of one vertex are skipped, since neither has a segment. The surviving
  // piece takes the template's values except the closed flag, which must be off for an open piece.
  const std::vector<doc::LwPolyline> pieces =
      open_polyline_pieces({std::nullopt, std::vector<PolyVertex>{{{0, 0}, 1}}, std::vector<PolyVertex>{{{0, 0}, 1, 1, 1}, {{1, 0}, 1, 1, 1}}},
                           templ);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0], (doc::LwPolyline{{{{0, 0}, 1, 1, 1}, {{1, 0}}}, false, 0.5, 2, true}));
}

}  // namespace
}  // namespace quodra::engine
