// Quick dimensioning, by call and typed.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "engine/cmd/dim/dim_test_support.h"
#include "engine/cmd/dim/qdim_geometry.h"

namespace quodra::engine {
namespace {

using geom::Vec2;

struct Qdim : testing::DimFixture {
  std::vector<const doc::Dimension*> run(const Json& args) {
    HandlerResult r = call("qdim", args);
    EXPECT_TRUE(r) << args.dump() << (r ? "" : r.error().text());
    std::vector<const doc::Dimension*> out;
    if (r)
      for (const Json& h : (*r)["handles"]) out.push_back(dim(*doc::parse_hex_handle(h.get<std::string>())));
    return out;
  }
  static Json four() { return Json::array({{0, 0}, {10, 0}, {20, 0}, {30, 0}}); }
};

void expect_span(const doc::Dimension* d, double a, double b, double line_y) {
  ASSERT_NE(d, nullptr);
  EXPECT_DOUBLE_EQ(d->p13.x, a);
  EXPECT_DOUBLE_EQ(d->p14.x, b);
  EXPECT_NEAR(d->defpt.y, line_y, 1e-12);
  EXPECT_NEAR(d->measurement, std::abs(b - a), 1e-9);
}

TEST_F(Qdim, LinearRuns) {
  const std::vector<const doc::Dimension*> cont =
      run({{"add", Json::array({{0, 0}, {10, 0}, {20, 0}})}, {"at", {0, 5}}});
  ASSERT_EQ(cont.size(), 2u);
  expect_span(cont[0], 0, 10, 5);
  expect_span(cont[1], 10, 20, 5);
  EXPECT_EQ(std::get<doc::DimKind::Linear>(cont[0]->kind.v).rotation, 0.0);

  // Staggered rows start at the innermost pair and step outward on the side of `at`.
  const std::vector<const doc::Dimension*> stag = run({{"add", four()}, {"at", {0, 5}}, {"mode", "staggered"}});
  ASSERT_EQ(stag.size(), 2u);
  expect_span(stag[0], 10, 20, 5);
  expect_span(stag[1], 0, 30, 5 + 0.38);

  const std::vector<const doc::Dimension*> below = run({{"add", four()}, {"at", {0, -5}}, {"mode", "s"}});
  expect_span(below[1], 0, 30, -5 - 0.38);

  // The base is the point nearest the datum; 10 and 30 tie and keep their sorted order.
  const std::vector<const doc::Dimension*> base =
      run({{"add", four()}, {"at", {0, 5}}, {"mode", "B"}, {"datum", {19, 1}}});
  ASSERT_EQ(base.size(), 3u);
  expect_span(base[0], 20, 10, 5);
  expect_span(base[1], 20, 30, 5 + 0.38);
  expect_span(base[2], 20, 0, 5 + 2 * 0.38);

  // A datum, or a list of removed points, that cannot be read counts as absent: the base is
  // then the first point and nothing is removed. An unreadable list of added points adds none.
  const std::vector<const doc::Dimension*> loose =
      run({{"add", four()}, {"at", {0, 5}}, {"mode", "baseline"}, {"datum", "a"}, {"remove", {{1}}}});
  ASSERT_EQ(loose.size(), 3u);
  expect_span(loose[0], 0, 10, 5);
  expect_span(loose[2], 0, 30, 5 + 2 * 0.38);
  const doc::Handle l = line({0, 0}, {10, 0});
  EXPECT_EQ(run({{"handles", {doc::handle_hex(l)}}, {"add", "x"}, {"at", {0, 5}}}).size(), 1u);
}

TEST_F(Qdim, StaggeredPairsTakeOneRowPerPosition) {
  const std::vector<Vec2> six{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}};
  struct Expected {
    double a, b, row;
  };
  const auto walk = [&](std::size_t lo, std::size_t hi, std::size_t m) {
    std::size_t count = 0;
    StaggeredPairs pairs{lo, hi, count, six, m, {0, 5}, {0, 1}, 2.0, 0.0};
    std::vector<doc::Dimension> out;
    while (std::optional<doc::Dimension> d = staggered_pair_dimensions(s, pairs)) out.push_back(std::move(*d));
    EXPECT_EQ(count, hi - lo);
    return out;
  };
  // Positions 3 to 5 of six pair from the outside in.
  std::vector<doc::Dimension> outer = walk(3, 6, 6);
  ASSERT_EQ(outer.size(), 3u);
  for (std::size_t i = 0; const Expected& e : {Expected{50, 0, 0}, Expected{40, 10, 1}, Expected{30, 20, 2}}) {
    EXPECT_EQ(outer[i].p13.x, e.a);
    EXPECT_EQ(outer[i].p14.x, e.b);
    EXPECT_NEAR(outer[i++].defpt.y, 5 + 2 * e.row, 1e-12);
  }
  // A position outside the points, or whose partner is, still takes its row.
  std::vector<doc::Dimension> skipped = walk(3, 7, 10);
  ASSERT_EQ(skipped.size(), 2u);
  EXPECT_EQ(skipped[0].p13.x, 50);
  EXPECT_EQ(skipped[0].p14.x, 40);
  EXPECT_NEAR(skipped[0].defpt.y, 5 + 2 * 1, 1e-12);
  EXPECT_EQ(skipped[1].p13.x, 40);
  EXPECT_NEAR(skipped[1].defpt.y, 5 + 2 * 2, 1e-12);
}

// The builders take the points as given: an odd count's middle point stays out of the
// staggered pairs, and a point equal to the datum gives a dimension of length zero.
TEST_F(Qdim, SeriesBuildersOverGivenPoints) {
  const QdimSeries below{0, {0, -1}, {0, -1}, 0.38};
  const std::vector<Vec2> five{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}};
  const std::vector<doc::Dimension> stag = qdim_staggered_series(s, below, five);
  ASSERT_EQ(stag.size(), 2u);
  EXPECT_EQ(stag[0].p13.x, 10);
  EXPECT_EQ(stag[0].p14.x, 30);
  EXPECT_EQ(stag[0].defpt.y, -1);
  EXPECT_EQ(stag[1].p13.x, 0);
  EXPECT_EQ(stag[1].p14.x, 40);
  EXPECT_NEAR(stag[1].defpt.y, -1.38, 1e-12);
  const std::vector<doc::Dimension> base = qdim_baseline_series(s, below, std::vector<Vec2>{{0, 0}, {5, 0}, {9, 0}}, {0, 0});
  ASSERT_EQ(base.size(), 3u);
  EXPECT_EQ(base[0].p13.x, base[0].p14.x);
  EXPECT_NEAR(base[2].defpt.y, -1.76, 1e-12);
  EXPECT_TRUE(qdim_continuous_series(s, below, std::vector<Vec2>{{1, 1}}).empty());
}

TEST_F(Qdim, DirectionFromPositionUnlessGiven) {
  const Json pts = Json::array({{0, 0}, {10, 10}});
  const auto left = run({{"add", pts}, {"at", {-5, 5}}});
  ASSERT_EQ(left.size(), 1u);
  EXPECT_DOUBLE_EQ(std::get<doc::DimKind::Linear>(left[0]->kind.v).rotation, std::numbers::pi / 2);
  EXPECT_NEAR(left[0]->defpt.x, -5, 1e-12);
  EXPECT_EQ(std::get<doc::DimKind::Linear>(run({{"add", pts}, {"at", {5, 5}}})[0]->kind.v).rotation, 0.0);
  EXPECT_DOUBLE_EQ(
      std::get<doc::DimKind::Linear>(run({{"add", pts}, {"at", {5, 5}}, {"vertical", true}})[0]->kind.v).rotation,
      std::numbers::pi / 2);

  // Ordinates measure from the datum to each point, leaders ending at the position's row.
  const auto ord = run({{"add", pts}, {"at", {0, 20}}, {"mode", "ordinate"}, {"datum", {1, 1}}});
  ASSERT_EQ(ord.size(), 2u);
  EXPECT_TRUE(std::get<doc::DimKind::Ordinate>(ord[1]->kind.v).x_type);
  EXPECT_DOUBLE_EQ(ord[1]->defpt.x, 1);
  EXPECT_DOUBLE_EQ(ord[1]->p14.x, 10);
  EXPECT_DOUBLE_EQ(ord[1]->p14.y, 20);
}

TEST_F(Qdim, ObjectsGiveTheirPointsAndCircles) {
  const doc::Handle l = line({0, 0}, {10, 0});
  const doc::Handle c = add(doc::Circle{{30, 0, 0}, 4});
  const auto dims = run({{"handles", {doc::handle_hex(l), doc::handle_hex(c)}}, {"at", {0, 8}}});
  ASSERT_EQ(dims.size(), 2u);
  expect_span(dims[1], 10, 30, 8);
  ASSERT_FALSE(dims[0]->assoc.empty());
  EXPECT_EQ(dims[0]->assoc[0].point, "p13");
  EXPECT_EQ(dims[0]->assoc[0].handle, l);
  EXPECT_TRUE(std::holds_alternative<doc::DimSnap::Start>(dims[0]->assoc[0].snap.v));

  // A position at the centre points the radius up and to the right.
  const auto radius = run({{"handle", doc::handle_hex(c)}, {"at", {30, 0}}, {"mode", "radius"}});
  ASSERT_EQ(radius.size(), 1u);
  EXPECT_NEAR(radius[0]->p15.x, 30 + 4 * std::numbers::sqrt2 / 2, 1e-12);
  EXPECT_NEAR(radius[0]->p15.y, 4 * std::numbers::sqrt2 / 2, 1e-12);
  // Only p15 is looked up, and a circle's one snap point is its centre: no reference.
  EXPECT_TRUE(radius[0]->assoc.empty());
  const auto diameter = run({{"handle", doc::handle_hex(c)}, {"at", {40, 0}}, {"mode", "d"}});
  EXPECT_DOUBLE_EQ(diameter[0]->defpt.x, 26);
  EXPECT_DOUBLE_EQ(diameter[0]->p15.x, 34);
  EXPECT_TRUE(diameter[0]->assoc.empty());

  header("DIMASSOC", std::int64_t{0});
  EXPECT_TRUE(run({{"handles", {doc::handle_hex(l)}}, {"at", {0, 8}}})[0]->assoc.empty());
}

TEST_F(Qdim, ArcPointsComeInTravelOrder) {
  // A clockwise half circle from (0, 0) over the top to (10, 0): its points as it is
  // travelled, start first, then its centre and radius among the circles.
  doc::LwPolyline cw;
  cw.vertices = {{{0, 0}, -1.0}, {{10, 0}}};
  const doc::Handle h = add(cw);
  auto g = collect_qdim_geometry(s, {h});
  ASSERT_TRUE(g) << g.error().text();
  ASSERT_EQ(g->points.size(), 2u);
  EXPECT_NEAR(g->points[0].x, 0, 1e-9);
  EXPECT_NEAR(g->points[1].x, 10, 1e-9);
  ASSERT_EQ(g->circles.size(), 1u);
  EXPECT_NEAR(g->circles[0].center.x, 5, 1e-9);
  EXPECT_NEAR(g->circles[0].radius, 5, 1e-9);
}

TEST_F(Qdim, RemovedPointsAndTolerance) {
  const Json pts = Json::array({{0, 0}, {10, 0}, {20, 0}});
  EXPECT_EQ(run({{"add", pts}, {"at", {0, 5}}, {"remove", {{10.0000001, 0}}}, {"tolerance", -1}}).size(), 1u);
  EXPECT_EQ(run({{"add", pts}, {"at", {0, 5}}, {"remove", {{10.0000001, 0}}}, {"tolerance", 0}}).size(), 2u);
  EXPECT_EQ(run({{"add", pts}, {"at", {0, 5}}, {"remove", {{10, 0}}}, {"tolerance", 0}}).size(), 1u);

  // A removed point's place goes to the last point, so of two points at one x the one moved
  // forward is the one dimensioned: (10, 0) rather than (10, 5).
  const std::vector<const doc::Dimension*> moved =
      run({{"add", {{0, 0}, {10, 5}, {20, 0}, {10, 0}}}, {"remove", {{0, 0}}}, {"at", {0, -5}}});
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0]->p13.x, 10);
  EXPECT_EQ(moved[0]->p13.y, 0);
  EXPECT_EQ(moved[0]->p14.x, 20);

  struct Case {
    std::vector<Vec2> points, remove, left;
  };
  const Case cases[] = {
      {{{0, 0}, {5, 0}, {10, 1}, {10, 2}}, {{5, 0}}, {{0, 0}, {10, 2}, {10, 1}}},
      {{{0, 0}, {5, 0}, {10, 1}}, {{10, 1}}, {{0, 0}, {5, 0}}},                   // the match is the last point
      {{{0, 0}, {5, 0}, {10, 1}, {5, 0}}, {{5, 0}}, {{0, 0}, {10, 1}}},           // the moved point matches too
      {{{5, 0}, {5, 0}}, {{5, 0}, {7, 0}}, {}},
  };
  for (const Case& c : cases) {
    std::vector<Vec2> left = c.points;
    qdim_remove_points(left, c.remove, 0);
    EXPECT_EQ(left, c.left) << "removing from " << c.points.size() << " points";
  }
}

TEST_F(Qdim, RefusalsChangeNothing) {
  line({0, 0}, {10, 0});
  const std::string p = "invalid parameters for `qdim`: ";
  expect_refused("qdim", {{"add", four()}}, p + "`at` ([x, y]) is required");
  expect_refused("qdim", {{"add", four()}, {"at", {0, 5}}, {"mode", "bas"}},
                 p + "unknown mode `bas` (continuous, staggered, baseline, ordinate, radius, diameter)");
  expect_refused("qdim", {{"add", {{0, 0}, {1e-10, 3}}}, {"at", {0, 5}}},
                 p + "select objects with at least two distinct points");
  expect_refused("qdim", {{"add", four()}, {"at", {0, 5}}, {"mode", "radius"}},
                 p + "select circles or arcs for radius or diameter dimensions");
  expect_refused("qdim", {{"at", {0, 5}}, {"mode", "ordinate"}}, p + "select objects with points to dimension");
  expect_refused("qdim", {{"add", four()}, {"at", {"x", 5}}}, p + "`at` ([x, y]) is required");
  expect_refused("qdim", {{"handles", {"FFFFF"}}, {"at", {0, 5}}}, p + "select objects with at least two distinct points");
  // A damaged line gives only its finite end.
  const doc::Handle damaged = line({NAN, 0}, {4, 0});
  expect_refused("qdim", {{"handles", {doc::handle_hex(damaged)}}, {"at", {0, 5}}},
                 p + "select objects with at least two distinct points");
  EXPECT_EQ(run({{"handles", {doc::handle_hex(damaged)}}, {"add", {{9, 0}}}, {"at", {0, 5}}}).size(), 1u);
}

TEST_F(Qdim, TypedRun) {
  const doc::Handle a = line({0, 0}, {10, 0});
  const doc::Handle b = line({10, 0}, {20, 0});
  const doc::Handle c = line({20, 0}, {35, 0});
  set_selection(s, {a, b, c});
  type("QDIM");
  EXPECT_EQ(prompt_line(),
            "Specify dimension line position or "
            "[Continuous/Staggered/Baseline/Ordinate/Radius/Diameter/datumPoint/Edit/seTtings] <Continuous>:");
  // The preview follows the cursor with the dimensions the pick would make.
  ASSERT_TRUE(s.running);
  EXPECT_EQ(s.running->command->preview(s, {0, 5}).size(), 3u);
  type("B");
  EXPECT_NE(prompt_line().find("<Baseline>"), std::string::npos);
  // Settings asks and keeps nothing; Enter at the add prompt returns to the position.
  type("T");
  type("Intersection");
  type("E");
  type("A");
  EXPECT_EQ(prompt_line(), "Indicate dimension point to add or [Remove/eXit] <eXit>:");
  s.canvas_height = 100;  // the pick box is 3 × 10 / 100 drawing units
  type("R");
  point(20.2, 0.1);  // misses the point at 20 by a little
  type("X");
  point(0, 5);
  EXPECT_EQ(last_echo(), "2 dimension(s) created.");
  EXPECT_EQ(running(), "");
  EXPECT_TRUE(doc().selection.empty());
  EXPECT_EQ(count(), 5u);
}

TEST_F(Qdim, TypedEndsAndFailures) {
  const doc::Handle a = line({0, 0}, {10, 0});
  type("QDIM");
  EXPECT_EQ(prompt_line().rfind("Select geometry to dimension", 0), 0u);
  (void)submit_input(s, CommandInput::handles({a}));
  (void)submit_input(s, CommandInput::enter());
  type("Radius");
  point(0, 5);
  // A failed run keeps the command and its state; Enter then ends it with nothing made.
  EXPECT_EQ(running(), "QDIM");
  type("C");
  (void)submit_input(s, CommandInput::enter());
  EXPECT_EQ(running(), "");
  EXPECT_EQ(count(), 1u);

  // A selection that ends empty ends the command quietly, not as a cancel.
  set_selection(s, {});
  const std::size_t before = s.history.size();
  type("QDIM");
  (void)submit_input(s, CommandInput::enter());
  EXPECT_EQ(running(), "");
  EXPECT_EQ(std::count(s.history.begin() + static_cast<std::ptrdiff_t>(before), s.history.end(), "*Cancel*"), 0);
}

}  // namespace
}  // namespace quodra::engine
