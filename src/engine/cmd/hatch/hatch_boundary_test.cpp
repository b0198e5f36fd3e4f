// Boundary search from an internal point: nested boundaries, islands, gaps, the
// objects that take no part and the spaces searched.
#include <gtest/gtest.h>

#include <memory>

#include "doc/block_definition.h"

#include "engine/cmd/hatch/hatch_boundary.h"
#include "engine/cmd/hatch/hatch_test_support.h"

namespace quodra::engine {
namespace {

using hatch_test::HatchFixture;

struct BoundaryFixture : HatchFixture {
  // Searches the fixture's session, so a test that changes the current document or layout
  // redirects later calls.
  std::expected<std::vector<doc::HatchLoop>, CommandError> at(double x, double y) {
    return hatch_boundaries_at_point(s, {x, y});
  }
  // Boxes the vertices alone; the swell of a bulged segment is not counted.
  static geom::Extents box_of(const doc::HatchLoop& l) {
    geom::Extents b;
    for (const auto& v : l.vertices) b.add(v.p);
    return b;
  }
};

TEST_F(BoundaryFixture, NestedBoundariesGiveTheRegionAndItsIslands) {
  doc::Handle outer = rect(0, 0, 100, 100);
  doc::Handle ring = circle(30, 50, 10);
  doc::Handle inner = circle(30, 50, 4);        // an island inside the island
  doc::Handle square = rect(60, 40, 80, 60);    // a second island
  doc::Text note;                               // texts never bound a region
  note.insert = {50, 10, 0};
  note.value = "NOTE";
  add(note);

  // The point lies in the square but outside both circles, so the outer loop and all three closed
  // objects inside it come back, including the circle within the circle.
  auto between = at(5, 5);
  ASSERT_TRUE(between.has_value()) << between.error().text();
  ASSERT_EQ(between->size(), 4u);
  const doc::HatchLoop& o = (*between)[0];
  EXPECT_TRUE(o.outer);
  EXPECT_EQ(o.sources, (std::vector<doc::Handle>{outer}));
  EXPECT_EQ(box_of(o), (geom::Extents{{0, 0}, {100, 100}}));
  for (const auto& v : o.vertices) EXPECT_EQ(v.bulge, 0.0);
  // Islands by draw order, each once and with its own curve.
  EXPECT_EQ((*between)[1].sources, (std::vector<doc::Handle>{ring}));
  // A circle is two vertices, each with bulge 1, which is a half circle.
  ASSERT_EQ((*between)[1].vertices.size(), 2u);
  EXPECT_EQ((*between)[1].vertices[0].bulge, 1.0);
  EXPECT_FALSE((*between)[1].outer);
  EXPECT_EQ((*between)[2].sources, (std::vector<doc::Handle>{inner}));
  EXPECT_EQ((*between)[3].sources, (std::vector<doc::Handle>{square}));

  // The point is 8 from the centre, between the radii 4 and 10. The square is outside the ring's
  // box and drops out.
  auto in_ring = at(22, 50);  // between the two circles
  ASSERT_TRUE(in_ring.has_value());
  ASSERT_EQ(in_ring->size(), 2u);
  EXPECT_EQ((*in_ring)[0].sources, (std::vector<doc::Handle>{ring}));
  EXPECT_EQ((*in_ring)[1].sources, (std::vector<doc::Handle>{inner}));

  auto in_core = at(30, 50);
  ASSERT_TRUE(in_core.has_value());
  ASSERT_EQ(in_core->size(), 1u);
  EXPECT_EQ((*in_core)[0].sources, (std::vector<doc::Handle>{inner}));

  auto outside = at(500, 500);
  ASSERT_FALSE(outside.has_value());
  EXPECT_EQ(outside.error().text(), "Valid hatch boundary not found.");
}

// None of the four lines closes by itself, so the island can only come from the pass over traced
// islands.
TEST_F(BoundaryFixture, IslandsOfOpenObjects) {
  rect(0, 0, 100, 100);
  doc::Handle a = line(40, 40, 60, 40), b = line(60, 40, 60, 60), c = line(60, 60, 40, 60), d = line(40, 60, 40, 40);
  auto got = at(5, 5);
  ASSERT_TRUE(got.has_value());
  ASSERT_EQ(got->size(), 2u);
  EXPECT_FALSE((*got)[1].outer);
  // Sources are sorted by handle, and the lines were added in the order a to d.
  EXPECT_EQ((*got)[1].sources, (std::vector<doc::Handle>{a, b, c, d}));
  EXPECT_EQ(box_of((*got)[1]), (geom::Extents{{40, 40}, {60, 60}}));
}

TEST_F(BoundaryFixture, GapsCloseUpToTheGapTolerance) {
  // Four lines; the top and right lines stop 2 short of their common corner.
  line(0, 0, 100, 0);
  line(0, 0, 0, 100);
  line(0, 100, 98, 100);
  line(100, 0, 100, 98);
  struct Case {
    doc::HeaderValue gap;
    bool closes;
  };
  // The free ends (98, 100) and (100, 98) are about 2.83 apart, so 1 is too small and 3 is enough.
  // Unreadable text and a negative number both become 0, while 1e9 is clamped to 5000 and still
  // closes the gap.
  const Case cases[] = {{0.0, false}, {std::int64_t{1}, false}, {std::string(" 3 "), true}, {std::string("abc"), false},
                        {-3.0, false}, {1e9, true}};
  for (const Case& c : cases) {
    set_var("HPGAPTOL", c.gap);
    EXPECT_EQ(at(50, 50).has_value(), c.closes) << hatch_gap_tolerance(drawing());
  }
  set_var("HPGAPTOL", 1e9);
  EXPECT_EQ(hatch_gap_tolerance(drawing()), 5000.0);
}

// No gap tolerance is set here: the end is joined by snapping, since 0.001 is well below T = (100
// + 100) / 20000.
TEST_F(BoundaryFixture, NearMissEndsAreHealed) {
  line(0, 0, 100, 0);
  line(0, 0, 0, 100);
  line(0, 100, 100, 100);
  line(100, 100, 100, 0.001);  // stops a hair short of the bottom line (T = 0.01)
  EXPECT_TRUE(at(50, 50).has_value());
}

TEST_F(BoundaryFixture, ConstructionLinesSplitRegionsAndStayFinite) {
  rect(0, 0, 10, 10);
  add(doc::XLine{{{0, 5, 0}, {1, 0, 0}}});
  auto lower = at(5, 2);
  ASSERT_TRUE(lower.has_value());
  // The line at y = 5 cuts the square in two, and the point at y = 2 gets the lower half.
  EXPECT_EQ(box_of((*lower)[0]), (geom::Extents{{0, 0}, {10, 5}}));

  HatchFixture::SetUp();  // a second drawing with an XLine crossing nothing closed
  // The search follows the current index, so it has to be moved to the drawing just added.
  s.current = s.documents.size() - 1;
  line(0, 0, 10, 0);
  line(0, 0, 5, 5);
  line(10, 0, 5, 5);
  add(doc::XLine{{{0, 3, 0}, {1, 0, 0}}});
  auto tri = at(4, 1);
  ASSERT_TRUE(tri.has_value());
  // The triangle is 10 wide and 5 high, so its size is 15 and the bound is 4 × 15 + 10 = 70.
  for (const auto& v : (*tri)[0].vertices) EXPECT_LE(std::abs(v.p.x), 4 * 15.0 + 10);
}

TEST_F(BoundaryFixture, HiddenObjectsAndMissingSpaces) {
  doc::Handle r = rect(0, 0, 10, 10);
  EXPECT_TRUE(at(5, 5).has_value());
  // The square is the only object, so hiding it leaves no linework at all.
  edit().hidden_handles.insert(r.value);
  EXPECT_FALSE(at(5, 5).has_value());
  edit().hidden_handles.clear();
  // An unknown layout has no entity store, and that ends in the same message as a missing
  // boundary.
  doc().current_layout = "No such layout";
  EXPECT_EQ(at(5, 5).error().text(), "Valid hatch boundary not found.");
  // The index points past the open documents, so the search stops before it looks for a space.
  s.current = 99;
  EXPECT_EQ(at(5, 5).error().text(), "no active document");
}

// The search sees the block's parts where the reference places them, but names the reference as
// the source, since that is the object in the searched space.
TEST_F(BoundaryFixture, BlockReferencesBoundByTheirParts) {
  auto def = [&](std::string name, std::vector<doc::EntityKind> parts) {
    auto b = std::make_shared<doc::BlockDefinition>();
    b->name = name;
    std::uint64_t h = 1;
    // Parts are numbered from 1 within the definition's own entity store.
    for (auto& k : parts) doc::store_upsert_entity(b->entities, doc::Entity{doc::Handle{h++}, doc::default_common(), k});
    edit().blocks[name] = b;
  };
  doc::LwPolyline sq;
  sq.vertices = {{{0, 0}, 0, 0, 0}, {{10, 0}, 0, 0, 0}, {{10, 10}, 0, 0, 0}, {{0, 10}, 0, 0, 0}};
  sq.closed = true;
  def("FRAME", {sq});
  doc::Handle ref = add(doc::Insert{"FRAME", {100, 100, 0}});
  // The 10 by 10 frame inserted at (100, 100) covers 100 to 110 both ways, so this point is inside
  // it.
  auto got = at(105, 102);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ((*got)[0].sources, (std::vector<doc::Handle>{ref}));
  EXPECT_EQ(box_of((*got)[0]), (geom::Extents{{100, 100}, {110, 110}}));

}

TEST(BoundaryRules, CrossingRuleAndArea) {
  std::vector<geom::Vec2> sq{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  EXPECT_TRUE(crossing_rule_inside(sq, {2, 2}));
  EXPECT_FALSE(crossing_rule_inside(sq, {5, 2}));
  // Two points enclose nothing: the rule answers false and the area is 0, even for a point on the
  // segment.
  EXPECT_FALSE(crossing_rule_inside({{0, 0}, {1, 1}}, {0.5, 0.5}));
  EXPECT_EQ(shoelace_area(sq), 16.0);
  EXPECT_EQ(shoelace_area({{0, 0}, {1, 1}}), 0.0);
}

}  // namespace
}  // namespace quodra::engine
