// Splitting a hatch into one hatch per area by the nesting of its loops.
#include <gtest/gtest.h>

#include "engine/cmd/hatch/hatch_separate.h"
#include "engine/cmd/hatch/hatch_test_support.h"

namespace quodra::engine {
namespace {

using hatch_test::HatchFixture;

using hatch_test::square;

// Builds hatches from bare vertex lists, splits them with separate_hatch and compares how many
// loops each resulting hatch holds. The helper marks every loop as outer and gives it no source
// objects, so the grouping in these tests comes from the geometry alone. One test feeds
// hatch_loop_containers directly with hand-placed sample points; the others go through a drawing
// and also check properties, draw order and the loop limit.
struct HatchSeparateFixture : HatchFixture {
  doc::Handle hatch_of(std::vector<std::vector<geom::PolyVertex>> loops, bool associative = false) {
    doc::Hatch h;
    h.pattern = "NET";
    h.solid = false;
    h.associative = associative;
    for (auto& v : loops) h.loops.push_back(doc::HatchLoop{std::move(v), true, {}});
    return add(std::move(h));
  }
  // The loop count of each resulting hatch: the source first, then the new ones.
  std::vector<std::size_t> split(doc::Handle h) {
    auto made = separate_hatch(s, h);
    EXPECT_TRUE(made) << made.error().text();
    std::vector<std::size_t> out{hatch(h)->loops.size()};
    for (doc::Handle m : *made) out.push_back(hatch(m)->loops.size());
    return out;
  }
};

TEST(HatchLoopContainers, InnermostEncloserFirst) {
  // Takes the low and high corner on the diagonal, so square(10, 20) has area 100 and square(0,
  // 30) area 900.
  auto square = [](double a, double b) { return std::vector<geom::Vec2>{{a, a}, {b, a}, {b, b}, {a, b}}; };
  // The outer square is listed first on purpose, so that index order and area order differ.
  const std::vector<std::vector<geom::Vec2>> polygons{square(0, 30), square(10, 20), square(12, 18), {{1, 1}, {2, 2}}};
  // The point (15, 15) lies in all three squares. Its own, index 2, is skipped, which leaves 1 and
  // 0 with the smaller area first. The two-point polygon can hold nothing.
  const std::vector<std::optional<geom::Vec2>> samples{geom::Vec2{5, 5}, geom::Vec2{11, 11}, geom::Vec2{15, 15},
                                                       std::nullopt};
  const auto all = hatch_loop_containers({0, 4}, samples, polygons);
  EXPECT_EQ(all, (std::vector<std::vector<std::size_t>>{{}, {0}, {1, 0}, {}}));
  // The range limits only which loops are asked about: squares outside it still count as
  // containers, and the result starts at the range's first loop.
  EXPECT_EQ(hatch_loop_containers({2, 3}, samples, polygons), (std::vector<std::vector<std::size_t>>{{1, 0}}));
}

TEST_F(HatchSeparateFixture, AreasByNesting) {
  struct Case {
    const char* what;
    std::vector<std::vector<geom::PolyVertex>> loops;
    std::vector<std::size_t> loops_per_hatch;
  };
  // An even number of containers starts an area, an odd number makes a hole of the smallest
  // container. With four nested squares the counts are 0, 1, 2 and 3, so the last is a hole of the
  // third.
  const Case cases[] = {
      {"one area with two holes stays whole",
       {square(0, 0, 10, 10), square(1, 1, 2, 2), square(3, 3, 4, 4)}, {3}},
      {"two areas with a hole each", {square(0, 0, 10, 10), square(20, 0, 30, 10), square(1, 1, 2, 2), square(21, 1, 22, 2)},
       {2, 2}},
      {"an island inside a hole is an area of its own",
       {square(0, 0, 30, 30), square(5, 5, 25, 25), square(10, 10, 20, 20)}, {2, 1}},
      {"a hole in that island belongs to the island",
       {square(0, 0, 40, 40), square(5, 5, 35, 35), square(10, 10, 30, 30), square(15, 15, 25, 25)}, {2, 2}},
      {"a loop without outline is an area of its own", {square(0, 0, 10, 10), {}}, {1, 1}},
      {"a hole whose first vertex lies on the outer edge stays a hole",
       {square(0, 0, 30, 30), {{{30, 15}}, {{20, 10}}, {{20, 20}}}}, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // separate_hatch works on the session's current document, so it is chosen before the hatch is
    // added.
    s.current = s.documents.size() - 1;
    const doc::Handle h = hatch_of(c.loops);
    EXPECT_EQ(split(h), c.loops_per_hatch);
  }
}

TEST_F(HatchSeparateFixture, NewHatchesKeepPropertiesAndGoToTheBack) {
  const doc::Handle first = line(0, 0, 1, 1);
  const doc::Handle r = rect(0, 0, 10, 10);
  doc::Hatch h;
  h.pattern = "NET";
  h.solid = false;
  h.associative = true;
  h.loops = {doc::HatchLoop{square(0, 0, 10, 10), true, {r}}, doc::HatchLoop{square(20, 0, 30, 10), true, {}}};
  const doc::Handle src = add(h);
  // Set before the split, because the new hatch gets a copy of the source's common properties.
  edit().model.edit(src)->common.layer = "Hatching";
  auto made = separate_hatch(s, src);
  ASSERT_TRUE(made && made->size() == 1);
  const doc::Entity* piece = entity(made->front());
  EXPECT_EQ(piece->common.layer, "Hatching");
  EXPECT_EQ(piece->kind.get_if<doc::Hatch>()->pattern, "NET");
  EXPECT_FALSE(piece->kind.get_if<doc::Hatch>()->associative);  // its loop follows no object
  EXPECT_TRUE(hatch(src)->associative);
  std::vector<doc::Handle> order;
  drawing().model.for_each([&](const doc::Entity& e) { order.push_back(e.handle); });
  // The line was added first and would lead the order had the new hatch not been sent to the back.
  EXPECT_EQ(order.front(), made->front());
  EXPECT_NE(order.front(), first);

  EXPECT_EQ(separate_hatch(s, first)->size(), 0u);  // not a hatch: nothing to do
}

TEST_F(HatchSeparateFixture, RefusesMoreThan2000Loops) {
  std::vector<std::vector<geom::PolyVertex>> loops;
  // Unit squares with unit gaps: 2001 separate areas, one loop over the limit.
  for (int i = 0; i < 2001; ++i) loops.push_back(square(i * 2, 0, i * 2 + 1, 1));
  const doc::Handle h = hatch_of(loops);
  // The refusal comes before separate_hatch asks for a mutable drawing, so this one must stay
  // current.
  const doc::SharedDrawing before = doc().drawing;
  auto r = separate_hatch(s, h);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "invalid parameters for `hatchedit`: a hatch with more than 2000 loops can't be separated");
  EXPECT_EQ(doc().drawing, before);
}

}  // namespace
}  // namespace quodra::engine
