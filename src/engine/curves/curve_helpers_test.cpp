// Curve measures, points at intervals, polyline-in-progress helpers and the shared sort
// orders and small argument services.
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/sort_orders.h"
#include "engine/curves/curve_helpers.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

using geom::Vec2;
constexpr double kPi = std::numbers::pi;

TEST(CurveHelpers, MeasureCurve) {
  const auto arc = [](double r, double a, double b) { return doc::EntityKind(doc::Arc{{0, 0, 0}, r, a, b}); };
  // Radius -2 over a quarter turn: the magnitude gives a length of 2 · π/2 = π, and the angle
  // stays positive.
  auto m = measure_curve(arc(-2, 0, kPi / 2));
  ASSERT_TRUE(std::holds_alternative<CurveMeasure::Arc>(m.v));
  EXPECT_DOUBLE_EQ(std::get<CurveMeasure::Arc>(m.v).length, kPi);
  EXPECT_DOUBLE_EQ(std::get<CurveMeasure::Arc>(m.v).angle, kPi / 2);
  m = measure_curve(arc(3, 1, 1));  // a full turn
  EXPECT_DOUBLE_EQ(std::get<CurveMeasure::Arc>(m.v).angle, 2 * kPi);
  EXPECT_DOUBLE_EQ(std::get<CurveMeasure::Arc>(m.v).length, 6 * kPi);

  geom::Spline bad;  // knots that do not fit: measured by the chain, which it has none of
  // Degree 1 with two control points needs 2 + 1 + 1 = 4 knots, and this has three.
  bad.degree = 1, bad.control = {{0, 0}, {3, 4}}, bad.knots = {0, 0, 1};
  EXPECT_TRUE(std::holds_alternative<CurveMeasure::None>(measure_curve(bad).v));
  geom::Spline good = bad;
  // With the fourth knot the spline is the straight line from (0, 0) to (3, 4), of length 5.
  good.knots = {0, 0, 1, 1};
  EXPECT_NEAR(std::get<CurveMeasure::Length>(measure_curve(good).v).length, 5, 1e-9);
  EXPECT_DOUBLE_EQ(std::get<CurveMeasure::Length>(measure_curve(doc::Line{{0, 0, 0}, {3, 4, 0}}).v).length, 5);
  // Points and texts have no chain, so the last fallback of measure_curve answers None.
  EXPECT_TRUE(std::holds_alternative<CurveMeasure::None>(measure_curve(doc::Point{}).v));
  EXPECT_TRUE(std::holds_alternative<CurveMeasure::None>(measure_curve(doc::Text{}).v));
}

TEST(CurveHelpers, SplineChainFollowsTheCurve) {
  geom::Spline arch;
  // Three control points of degree 2 with the end knots tripled make a single arch that touches
  // only the first and last control points. The chain must follow that arch and not the polygon.
  arch.degree = 2, arch.control = {{0, 0}, {5, 10}, {10, 0}}, arch.knots = {0, 0, 0, 1, 1, 1};
  std::optional<CurvePath> chain = curve_path_of_entity(arch);
  ASSERT_TRUE(chain);
  EXPECT_FALSE(chain->closed);
  const double exact = std::get<CurveMeasure::Length>(measure_curve(arch).v).length;
  // The exact length is integrated on the curve, while path_length sums chords, so this ties the
  // two independent routes together.
  EXPECT_NEAR(path_length(*chain), exact, exact * 1e-6);
  geom::Spline bad = arch;
  bad.knots.pop_back();  // knots that do not fit give no chain rather than the control polygon
  EXPECT_FALSE(curve_path_of_entity(bad));
}

TEST(CurveHelpers, MeasurePlacementsNeverReachTheEnd) {
  const CurvePath line{{geom::LineGeom{{0, 0}, {10, 0}}}, false};
  // Positions 2.5, 5 and 7.5 qualify; the fourth would be 10, the end itself.
  auto pts = measure_placements(line, 2.5);
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(pts[0].point, (Vec2{2.5, 0}));
  EXPECT_EQ(pts[2].point, (Vec2{7.5, 0}));
  EXPECT_EQ(pts[1].direction, (Vec2{1, 0}));
  // An interval as long as the path puts its first point on the end, so nothing is placed.
  EXPECT_TRUE(measure_placements(line, 10).empty());
  // Ten units at this spacing would ask for almost ten million points, so the cap decides the
  // count.
  EXPECT_EQ(measure_placements(line, 1e-6).size(), kMaxIntervalPoints);
}

TEST(CurveHelpers, PolylineInProgress) {
  std::vector<Vec2> pts;
  std::vector<double> bulges;
  // The 0.5 has no earlier point to belong to and is discarded; the list still gains one entry for
  // the new point.
  push_vertex_with_bulge(pts, bulges, {0, 0}, 0.5);  // the first point starts nothing
  EXPECT_EQ(bulges, (std::vector<double>{0}));
  // Now the bulge lands on the first point, where the segment to (1, 0) starts.
  push_vertex_with_bulge(pts, bulges, {1, 0}, 0.5);
  EXPECT_EQ(pts, (std::vector<Vec2>{{0, 0}, {1, 0}}));
  EXPECT_EQ(bulges, (std::vector<double>{0.5, 0}));
  std::vector<double> stray{1, 2, 3, 4};  // a bulge list of the wrong length is mended
  // With two points present the four entries are cut to 1 and 2, the 2 is overwritten by the
  // passed 0, and a 0 is added for the new point.
  push_vertex_with_bulge(pts, stray, {2, 0}, 0);
  EXPECT_EQ(stray, (std::vector<double>{1, 0, 0}));

  const std::vector<Vec2> two{{0, 0}, {1, 0}};
  struct Case {
    std::vector<Vec2> points;
    std::vector<double> bulges;
    Vec2 tangent;
  };
  // In order: half circles either way round, a straight bulge, a missing bulge list, coincident
  // points, a single point, and a vertical chord that shows the default (1, 0) is not simply
  // returned.
  const Case cases[] = {
      {two, {1}, {0, 1}}, {two, {-1}, {0, -1}}, {two, {0}, {1, 0}}, {two, {}, {1, 0}},
      {{{0, 0}, {0, 0}}, {0}, {1, 0}}, {{{3, 3}}, {}, {1, 0}}, {{{0, 0}, {0, 2}}, {}, {0, 1}},
  };
  for (const Case& c : cases) {
    const Vec2 t = pline_end_tangent(c.points, c.bulges);
    EXPECT_NEAR(t.x, c.tangent.x, 1e-12);
    EXPECT_NEAR(t.y, c.tangent.y, 1e-12);
  }
}

TEST(SortOrders, StableOrdersOfOtherCommands) {
  // Multileaders along a direction: equal positions keep their order both ways.
  std::vector<std::pair<int, Vec2>> items{{0, {5, 0}}, {1, {1, 9}}, {2, {5, 3}}, {3, {-2, 0}}};
  // Sorts a copy, so that both directions start from the same input order.
  const auto sorted = [&](bool descending) {
    auto v = items;
    std::stable_sort(v.begin(), v.end(), [&](const auto& a, const auto& b) {
      return mleader_align_order(a.second, b.second, {0, 0}, {1, 0}, descending);
    });
    std::vector<int> ids;
    for (const auto& [id, p] : v) ids.push_back(id);
    return ids;
  };
  // Along x the items stand at 5, 1, 5 and -2. Items 0 and 2 tie and must stay in that order.
  EXPECT_EQ(sorted(false), (std::vector<int>{3, 1, 0, 2}));
  // Reversing the ascending result would give 2, 0, 1, 3; the expected 0, 2, 1, 3 holds only if
  // ties are not less in either direction.
  EXPECT_EQ(sorted(true), (std::vector<int>{0, 2, 1, 3}));

  // Names equal after folding must be less in neither direction, otherwise the comparison would
  // not be a strict order and std::stable_sort could not use it.
  EXPECT_FALSE(ascii_uppercase_less("abc", "ABC"));
  EXPECT_FALSE(ascii_uppercase_less("ABC", "abc"));
  EXPECT_TRUE(ascii_uppercase_less("ab", "ABC"));
  EXPECT_FALSE(ascii_uppercase_less("Z", "a"));  // 'Z' comes after 'A'
  EXPECT_TRUE(ascii_uppercase_less("a", "_B"));   // upper-cased, '_' follows 'A'
  EXPECT_TRUE(ascii_lowercase_less("_B", "a"));  // lower-cased, '_' precedes 'a'
  EXPECT_TRUE(ascii_lowercase_less("a", "Z"));
  EXPECT_TRUE(ascii_lowercase_less("\xc3\x84rger", "\xc3\xa4rger"));  // a non-ASCII capital is not folded
  EXPECT_FALSE(ascii_lowercase_less("door", "DOOR"));
  EXPECT_FALSE(lowercase_less("\xc3\x84rger", "\xc3\xa4rger"));  // folded alike: no order
  EXPECT_FALSE(lowercase_less("\xc3\xa4rger", "\xc3\x84rger"));
  EXPECT_TRUE(lowercase_less("zebra", "\xc3\x84rger"));  // 'z' is below the first byte of 'ä'
  // Folding makes the prefixes equal, then '1' is compared with '2' as a character; the numbers 10
  // and 2 play no part.
  EXPECT_TRUE(lowercase_less("Layer10", "layer2"));
  EXPECT_FALSE(lowercase_less("\xce\x9f\xce\xa3", "\xce\xbf\xcf\x82"));  // ΟΣ folds to ος
  EXPECT_FALSE(lowercase_less("\xce\xbf\xcf\x82", "\xce\x9f\xce\xa3"));
  {
    const std::map<std::string, std::uint64_t> counts{{"a", 3}, {"b", 5}};
    // "c" has no entry in the counts and must sort after the names that have one.
    std::vector<std::string> names{"a", "c", "b"};
    std::stable_sort(names.begin(), names.end(),
                     [&](const std::string& x, const std::string& y) { return count_descending_less(counts, x, y); });
    EXPECT_EQ(names, (std::vector<std::string>{"b", "a", "c"}));
  }
  // The name decides first, even though the path "/z" comes after "/a"; paths matter only between
  // equal names.
  EXPECT_TRUE(name_then_path_order("a", "/z", "b", "/a"));
  EXPECT_TRUE(name_then_path_order("a", "/x/a", "a", "/x/b"));
  EXPECT_FALSE(name_then_path_order("a", "/x/b", "a", "/x/b"));

  // The areas are 4, 2 and 0: two points enclose nothing.
  const std::vector<std::vector<Vec2>> loops{
      {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {{0, 0}, {2, 0}, {0, 2}}, {{0, 0}, {5, 5}}};
  EXPECT_DOUBLE_EQ(loop_area(loops[0]), 4);
  EXPECT_TRUE(loop_area_less(loops, 1, 0));
  EXPECT_TRUE(loop_area_less(loops, 2, 1));
  EXPECT_FALSE(loop_area_less(loops, 7, 2));  // past the end: area 0
  {
    // A loop with a NaN corner sorts after all others; a reversed loop ties with itself.
    const std::vector<std::vector<Vec2>> more{
        {{0, 0}, {NAN, 0}, {2, 2}}, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {{0, 2}, {2, 2}, {2, 0}, {0, 0}}, {{0, 0}, {1, 1}}};
    // The areas are NaN, 4, 4 and 0. A plain < on NaN would break the strict weak ordering that
    // std::stable_sort requires, so NaN needs a fixed place at the end.
    std::vector<std::size_t> order{0, 1, 2, 3};
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return loop_area_less(more, a, b); });
    EXPECT_EQ(order, (std::vector<std::size_t>{3, 1, 2, 0}));
  }
}

TEST(ArgHelpers, ModeFactorAndPolarBase) {
  // Null and an array cannot carry a key and are replaced by a fresh object, while an object keeps
  // its other keys and has its mode overwritten.
  EXPECT_EQ(json_with_mode(nullptr, "edit"), (Json{{"mode", "edit"}}));
  EXPECT_EQ(json_with_mode(Json::array({1}), "edit"), (Json{{"mode", "edit"}}));
  EXPECT_EQ(json_with_mode({{"mode", "x"}, {"a", 1}}, "edit"), (Json{{"a", 1}, {"mode", "edit"}}));

  // The limit itself is refused; only values above 1e-12 count as positive.
  EXPECT_FALSE(positive_number(1e-12));
  EXPECT_EQ(*positive_number(2e-12), 2e-12);
  for (double bad : {0.0, -1.0, double(INFINITY), double(NAN)})
    EXPECT_EQ(positive_number(bad).error().text(), "Requires a positive number.");

  Session s = new_session();
  // The session has no drawing yet, so there is no object to take a base point from.
  EXPECT_FALSE(polar_array_base_point(std::nullopt, s, {doc::Handle{1}}));
  new_drawing_document(s, false);
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  // The line is 2e308 wide, more than a double can hold (about 1.8e308), so a middle worked out
  // from the width would be infinite.
  doc::Handle l = *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{-1e308, 0, 0}, {1e308, 4, 0}});
  EXPECT_EQ(polar_array_base_point(Vec2{7, 7}, s, {l}), (Vec2{7, 7}));
  EXPECT_EQ(polar_array_base_point(std::nullopt, s, {l}), (Vec2{0, 2}));  // no overflow
  EXPECT_FALSE(polar_array_base_point(std::nullopt, s, {}));
  // All x and y coordinates are NaN, so the object has no extent and gives no base point.
  doc::Handle blank = *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{NAN, NAN, 0}, {NAN, NAN, 0}});
  EXPECT_FALSE(polar_array_base_point(std::nullopt, s, {blank}));
}

}  // namespace
}  // namespace quodra::engine
