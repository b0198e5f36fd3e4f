// Scan summaries, and the areas and perimeters of polygons and objects.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/cmd/inquiry/object_area.h"
#include "engine/cmd/inquiry/scan_summary.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

TEST(ScanSummary, JsonAndPlausibility) {
  ScanSummary s;
  EXPECT_EQ(scan_summary_json(s), Json::parse(R"({"analyzed":0,"caps":{},"found":0,"implausible":[],"schema":1,"skipped":{}})"));
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double value, bound;
    bool added;
  };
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
  record_skip(s, "Spline", "degenerate");
  record_skip(s, "Text", "no outline", std::numeric_limits<std::uint64_t>::max());
  record_skip(s, "Text", "no outline", 5);
  record_cap(s, "points", 1);
  record_cap(s, "points", 2);
  Json j = scan_summary_json(s);
  EXPECT_EQ(j["skipped"]["Spline"], (Json{{"count", 3}, {"reason", "degenerate; not closed"}}));
  EXPECT_EQ(j["skipped"]["Text"]["count"], std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(j["caps"], (Json{{"points", 2}}));
}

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

doc::HatchLoop square(double x, double y, double side) {
  doc::HatchLoop l;
  for (geom::Vec2 p : {geom::Vec2{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}})
    l.vertices.push_back({p});
  return l;
}

struct ObjectArea : testing::SessionFixture {};

TEST_F(ObjectArea, ByKind) {
  auto measure = [&](doc::EntityKind k) { return object_area_perimeter(s, add(std::move(k))); };
  auto circle = measure(doc::Circle{{0, 0, 0}, 1});
  EXPECT_DOUBLE_EQ(circle->first, geom::kPi);
  EXPECT_DOUBLE_EQ(circle->second, geom::kTau);
  auto ellipse = measure(doc::Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5});
  EXPECT_DOUBLE_EQ(ellipse->first, geom::kPi * 2);
  EXPECT_NEAR(ellipse->second, 9.68844822, 1e-6);
  auto open = measure(doc::LwPolyline{{{{0, 0}}, {{4, 0}}, {{4, 3}}}, false});
  EXPECT_DOUBLE_EQ(open->first, 6);
  EXPECT_DOUBLE_EQ(open->second, 7);
  // The inner loop is a hole by position even though it is stored as outer.
  doc::Hatch h;
  h.loops = {square(0, 0, 10), square(4, 4, 2)};
  auto hatch = measure(h);
  EXPECT_DOUBLE_EQ(hatch->first, 96);
  EXPECT_DOUBLE_EQ(hatch->second, 48);

  for (doc::EntityKind k : {doc::EntityKind(doc::Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5, 0, 1}),
                            doc::EntityKind(doc::Line{{0, 0, 0}, {1, 0, 0}}), doc::EntityKind(doc::Text{})})
    EXPECT_EQ(measure(k).error().text(), "invalid parameters for `area`: object has no area");
  EXPECT_EQ(object_area_perimeter(s, doc::Handle{0xFFFFF}).error().text(), "invalid parameters for `area`: no such object");
}

}  // namespace
}  // namespace quodra::engine
