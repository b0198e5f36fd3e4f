// Loop removal and addition with outer flags by nesting, shape comparison, and linking.
#include <gtest/gtest.h>

#include "engine/cmd/hatch/hatch_loop_edit.h"
#include "engine/cmd/hatch/hatch_test_support.h"

namespace quodra::engine {
namespace {

using hatch_test::HatchFixture;

using hatch_test::square;
// Every loop starts flagged outer, so a hole flag seen after an edit can only come from the edit
// working the flags out again.
doc::HatchLoop loop(std::vector<geom::PolyVertex> v, std::vector<doc::Handle> sources = {}) {
  return doc::HatchLoop{std::move(v), true, std::move(sources)};
}
doc::Hatch hatch_with(std::vector<doc::HatchLoop> loops) {
  doc::Hatch h;
  h.loops = std::move(loops);
  return h;
}
std::vector<bool> outer_flags(const doc::Hatch& h) {
  std::vector<bool> out;
  for (const doc::HatchLoop& l : h.loops) out.push_back(l.outer);
  return out;
}

// A loop's flag follows from how many other loops contain its first outline point. Of the three
// nested squares, the one from 5 to 25 lies in one other and becomes a hole. The one from 10 to 20
// lies in two, an even number, and is outer again.
TEST(HatchLoopEdit, RemovesAddsAndFlagsByNesting) {
  struct Case {
    const char* what;
    std::vector<doc::HatchLoop> start, added;
    std::vector<std::size_t> removed;
    std::vector<bool> outer;  // after the edit
  };
  const Case cases[] = {
      {"removing the outer square frees its hole",
       {loop(square(0, 0, 10, 10)), loop(square(2, 2, 4, 4))}, {}, {0}, {true}},
      {"three nested squares alternate",
       {loop(square(0, 0, 30, 30))}, {loop(square(5, 5, 25, 25)), loop(square(10, 10, 20, 20))}, {}, {true, false, true}},
      {"a loop given again from another corner and the other way adds nothing",
       {loop(square(0, 0, 10, 10), {doc::Handle{1}})}, {loop(square(10, 10, 0, 0), {doc::Handle{2}})}, {}, {true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc::Hatch h = hatch_with(c.start);
    ASSERT_TRUE(edit_hatch_loops(h, c.added, c.removed));
    // Comparing the whole list checks the number of loops too: a duplicate left unmerged would
    // show up as a second flag.
    EXPECT_EQ(outer_flags(h), c.outer);
  }
  // The merged duplicate keeps the first loop and gains the later one's source.
  doc::Hatch h = hatch_with({loop(square(0, 0, 10, 10), {doc::Handle{1}})});
  ASSERT_TRUE(edit_hatch_loops(h, {loop(square(10, 10, 0, 0), {doc::Handle{2}})}, {}));
  EXPECT_EQ(h.loops[0].sources, (std::vector<doc::Handle>{doc::Handle{1}, doc::Handle{2}}));

  // Nothing to do leaves even wrong flags alone.
  doc::Hatch untouched = hatch_with({loop(square(0, 0, 10, 10))});
  // A lone loop lies in no other, so recomputing would set this flag back to true. It stays false
  // only because an empty edit returns before that step.
  untouched.loops[0].outer = false;
  ASSERT_TRUE(edit_hatch_loops(untouched, {}, {}));
  EXPECT_FALSE(untouched.loops[0].outer);
}

TEST(HatchLoopEdit, LoopCountLimits) {
  doc::Hatch one = hatch_with({loop(square(0, 0, 1, 1))});
  auto none = edit_hatch_loops(one, {}, std::vector<std::size_t>{0});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().text(), "invalid parameters for `hatchedit`: a hatch needs at least one boundary loop");

  std::vector<doc::HatchLoop> many;
  // The squares are one unit wide with gaps of one unit, so no two merge. That matters because
  // duplicates are merged before the count is checked: 1999 loops and two distinct new ones give
  // 2001.
  for (int i = 0; i < 1999; ++i) many.push_back(loop(square(i * 2, 0, i * 2 + 1, 1)));
  doc::Hatch full = hatch_with(many);
  auto over = edit_hatch_loops(full, {loop(square(0, 5, 1, 6)), loop(square(0, 8, 1, 9))}, {});
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().text(), "invalid parameters for `hatchedit`: a hatch may have at most 2000 loops");
}

TEST(HatchLoopEdit, BoundariesMatch) {
  const auto a = square(0, 0, 10, 10);
  // Two half-circle arcs form a circle of radius 5 around (5, 5). Its area is about 78.5 against
  // the square's 100, while the areas may differ by only 21 × 0.0021, about 0.044.
  const std::vector<geom::PolyVertex> circle{{{0, 5}, 1, 0, 0}, {{10, 5}, 1, 0, 0}};
  EXPECT_TRUE(boundaries_match(a, square(10, 10, 0, 0)));
  EXPECT_TRUE(boundaries_match(a, std::vector<geom::PolyVertex>{a[2], a[3], a[0], a[1]}));
  // The 21 is width 10 plus height 10 plus 1, so corners may lie 0.0021 apart, and these lie 0.01
  // apart.
  EXPECT_FALSE(boundaries_match(a, square(0.01, 0, 10.01, 10)));  // moved beyond 1e-4 × 21
  EXPECT_FALSE(boundaries_match(a, circle));                      // the same box, another area
  EXPECT_FALSE(boundaries_match(a, std::vector<geom::PolyVertex>{}));
}

struct HatchLinkFixture : HatchFixture {};

TEST_F(HatchLinkFixture, LinksByShapeWithinTheBudget) {
  const doc::Handle box = rect(0, 0, 10, 10);
  const doc::Handle shifted = circle(50.01, 50, 5);  // beyond the tolerance of the circular loop
  // The same circle as `round_loop`, but with its vertices a quarter turn away, so the link has to
  // come from box and area rather than from equal vertices.
  const doc::Handle round = add(doc::LwPolyline{{{{25, 30}, 1, 0, 0}, {{35, 30}, 1, 0, 0}}, true, 0, 0, false});
  const std::vector<geom::PolyVertex> circle_loop{{{45, 50}, 1, 0, 0}, {{55, 50}, 1, 0, 0}};
  const std::vector<geom::PolyVertex> round_loop{{{30, 25}, 1, 0, 0}, {{30, 35}, 1, 0, 0}};
  // The stored hatch lends its handle, which selects the space to search and is itself left out of
  // the candidates. The loops being linked belong to the separate hatches below.
  const doc::Handle self = add(hatch_with({loop(square(0, 0, 10, 10))}));

  // Without candidates: the objects of the hatch's space; a loop with sources is skipped.
  doc::Hatch h = hatch_with({loop(square(0, 0, 10, 10)), loop(round_loop), loop(circle_loop, {doc::Handle{7}})});
  std::size_t budget = 10;
  EXPECT_EQ(link_hatch_loops(drawing(), self, h, std::nullopt, budget), 0u);
  // Only the two loops without sources are tried and take one each. The third is skipped at no
  // cost and does not count as unlinked, so the hatch can still become associative.
  EXPECT_EQ(budget, 8u);
  EXPECT_EQ(h.loops[0].sources, std::vector<doc::Handle>{box});
  EXPECT_EQ(h.loops[1].sources, std::vector<doc::Handle>{round});
  EXPECT_EQ(h.loops[2].sources, std::vector<doc::Handle>{doc::Handle{7}});
  EXPECT_TRUE(h.associative);

  // With candidates every loop is tried; the shifted circle and the hatch itself never link.
  doc::Hatch c = hatch_with({loop(square(0, 0, 10, 10)), loop(circle_loop)});
  budget = 10;
  EXPECT_EQ(link_hatch_loops(drawing(), self, c, std::vector<doc::Handle>{self, shifted, box}, budget), 1u);
  EXPECT_EQ(c.loops[0].sources, std::vector<doc::Handle>{box});
  EXPECT_FALSE(c.associative);

  // An empty list links nothing; a spent budget counts every further loop unlinked.
  doc::Hatch e = hatch_with({loop(square(0, 0, 10, 10))});
  // An empty list is still a list, so the space is not searched, although `box` there has the
  // right shape.
  EXPECT_EQ(link_hatch_loops(drawing(), self, e, std::vector<doc::Handle>{}, budget), 1u);
  budget = 0;
  doc::Hatch spent = hatch_with({loop(square(0, 0, 10, 10))});
  // Here the space is allowed and `box` would match, so the spent budget alone keeps the loop
  // unlinked.
  EXPECT_EQ(link_hatch_loops(drawing(), self, spent, std::nullopt, budget), 1u);
  EXPECT_TRUE(spent.loops[0].sources.empty());
}

}  // namespace
}  // namespace quodra::engine
