// UNION of regions: overlapping, touching and holed regions become one region whose
// area is the covered area; bad selections are refused and change nothing.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

#include "engine/cmd/curve/curve_test_support.h"
#include "engine/curves/region_union.h"
#include "geom/bulge.h"

namespace quodra::engine {
namespace {

using doc::Handle;
using geom::Vec2;
using testing::kPi;

// A closed outline from its vertices; `outer` is only recorded, the vertices are not reordered to
// suit it.
doc::HatchLoop loop(std::vector<geom::PolyVertex> v, bool outer = true) {
  doc::HatchLoop l;
  l.vertices = std::move(v);
  l.outer = outer;
  return l;
}
// The corners run counter-clockwise from the lower left whatever `outer` says, so a hole made here
// is marked by its flag alone.
doc::HatchLoop square(double x, double y, double size, bool outer = true) {
  return loop({{{x, y}}, {{x + size, y}}, {{x + size, y + size}}, {{x, y + size}}}, outer);
}
// Two vertices at opposite ends of a diameter, each with bulge 1, which is a half circle, close
// into a full one.
doc::HatchLoop disc(Vec2 c, double r) { return loop({{{c.x + r, c.y}, 1}, {{c.x - r, c.y}, 1}}); }

// The signed area of the loops together: outer loops add, holes (clockwise) take away.
double area(const std::vector<doc::HatchLoop>& loops) {
  double a = 0;
  for (const doc::HatchLoop& l : loops) a += geom::polyline_area(geom::BulgePolyline{l.vertices, true});
  return a;
}

// Expected areas follow from the overlap: two squares of 4 sharing a unit square cover 4 + 4 - 1 =
// 7. In the last case the ring covers 36 - 4 = 32, the bar adds 2 inside the hole and 1 at each
// end, so 36 in all; it also splits the hole in two, which with the outline makes three loops.
TEST(RegionUnion, CoveredAreaOfOverlappingTouchingAndHoledRegions) {
  const double lens = 2 * (kPi / 3 - std::sqrt(3.0) / 4);  // overlap of two unit discs 1 apart
  struct Case { const char* name; std::vector<doc::Region> regions; double area; std::size_t loops; };
  const Case cases[] = {
      {"overlapping squares", {{{square(0, 0, 2)}}, {{square(1, 1, 2)}}}, 7, 1},
      {"squares sharing an edge", {{{square(0, 0, 2)}}, {{square(2, 0, 2)}}}, 8, 1},
      {"square on part of another's edge", {{{square(0, 0, 4)}}, {{square(1, 4, 2)}}}, 20, 1},
      {"one inside the other", {{{square(0, 0, 4)}}, {{square(1, 1, 1)}}}, 16, 1},
      {"apart", {{{square(0, 0, 1)}}, {{square(5, 5, 1)}}}, 2, 2},
      {"discs", {{{disc({0, 0}, 1)}}, {{disc({1, 0}, 1)}}}, 2 * kPi - lens, 1},
      {"holed square and a bar across the hole",
       {{{square(0, 0, 6), square(2, 2, 2, false)}}, {{loop({{{-1, 2.5}}, {{7, 2.5}}, {{7, 3.5}}, {{-1, 3.5}}})}}},
       36 - 4 + 2 + 2, 3},
  };
  for (const Case& c : cases) {
    auto loops = unite_regions(c.regions);
    // An assertion, not an expectation, because the lines below read through `loops`.
    ASSERT_TRUE(loops) << c.name << ": " << loops.error();
    EXPECT_NEAR(area(*loops), c.area, 1e-9) << c.name;
    EXPECT_EQ(loops->size(), c.loops) << c.name;
    for (const doc::HatchLoop& l : *loops)
      EXPECT_EQ(l.outer, geom::polyline_area(geom::BulgePolyline{l.vertices, true}) > 0) << c.name;
  }
}

struct Union : testing::CurveFixture {};

// The line between the two regions is passed over: "united" is 2, the first region keeps its
// handle and takes the area of 7, and the second is gone, all as a single undo step.
TEST_F(Union, OneRegionReplacesTheUnitedOnesInOneStep) {
  Handle a = add(doc::Region{{square(0, 0, 2)}});
  Handle b = add(doc::Region{{square(1, 1, 2)}});
  Handle l = line(0, 0, 1, 1);
  auto r = call("union", {{"handles", {hex(a), hex(l), hex(b)}}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["handle"], hex(a));
  EXPECT_EQ((*r)["united"], 2);
  EXPECT_EQ(entity(b), nullptr);
  EXPECT_NEAR(area(entity(a)->kind.get_if<doc::Region>()->loops), 7, 1e-9);
  EXPECT_EQ(doc().undo.steps.size(), 1u);

  // With no handles given the selection is empty, and a line alone holds no region, so both meet
  // the same refusal; the third fails while its argument is read.
  expect_refused("union", Json::object(), "Select at least one region.");
  expect_refused("union", {{"handles", {hex(l)}}}, "Select at least one region.");
  expect_refused("union", {{"handles", "1A"}}, "handles");
}

}  // namespace
}  // namespace quodra::engine
