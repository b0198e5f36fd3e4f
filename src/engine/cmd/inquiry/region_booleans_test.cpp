// UNION, SUBTRACT and INTERSECT of regions by whole loops: what each keeps, the refusal
// of meeting boundaries, the refusals that change nothing, and SUBTRACT typed.
#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/entity/region_measures.h"
#include "engine/cmd/inquiry/inquiry_test_support.h"
#include "engine/cmd/inquiry/region_booleans.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

using doc::Handle;
using Loops = std::vector<doc::HatchLoop>;

using testing::square;

// A piece with no edge longer than 1e-12 is never kept, whichever side is wanted; a
// middle inside two overlapping loops of the other operand counts as outside.
TEST(RegionBooleans, PieceKeptBySideOfItsFirstEdgesMiddle) {
  using P = std::vector<geom::Vec2>;
  // In `one` a point within the square is inside a single loop, an odd count. `two` wraps a second
  // square around the first, so the same point counts two and is judged outside.
  const std::vector<P> one{P{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
  const std::vector<P> two{one[0], P{{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}};
  // The longest edge here is about 1e-13, under the 1e-12 limit, so no middle is taken and both
  // calls give false.
  const P point{{5, 5}, {5, 5}, {5, 5 + 1e-13}};
  // The first edge runs from (4,4) to (6,4), so the point judged is (5,4): one enclosing loop in
  // `one`, two in `two`.
  const P inner{{4, 4}, {6, 4}, {6, 6}};
  EXPECT_FALSE(region_piece_kept(point, one, true));
  EXPECT_FALSE(region_piece_kept(point, one, false));
  EXPECT_TRUE(region_piece_kept(inner, one, true));
  EXPECT_FALSE(region_piece_kept(inner, one, false));
  EXPECT_TRUE(region_piece_kept(inner, two, false));
  // A loop of fewer than three points contains nothing.
  EXPECT_TRUE(region_piece_kept(inner, std::vector<P>{P{{0, 0}, {10, 10}}}, false));
}

TEST(RegionBooleans, WholeLoopsKeptByModeAndMeetingBoundariesRefused) {
  using M = RegionBooleanMode;
  // The arguments are a corner and a side length: square(4, 4, 2) covers 4 to 6 both ways. It
  // therefore lies inside `big`, and also inside the hole of `holed`, which covers 2 to 8.
  const Loops big{square(0, 0, 10)}, small{square(4, 4, 2)}, apart{square(20, 0, 1)};
  const Loops holed{square(0, 0, 10), square(2, 2, 6)}, in_hole{square(4, 4, 2)};
  struct Case {
    const char* name;
    Loops a, b;
    M mode;
    // Expected area with holes taken off, and below it the number of loops that end up as holes.
    double area;
    std::size_t holes;
  };
  // The areas follow from which loops survive. Union into a hole keeps all three loops: 100 - 36 +
  // 4 = 68. Subtracting the holed region keeps the 12-wide square, the 10-wide loop as a hole and
  // the 6-wide loop as an island: 144 - 100 + 36 = 80. Intersecting `holed` with the 8-wide square
  // drops the 10-wide outline and leaves 64 - 36 = 28.
  const Case kept[] = {
      {"union apart", big, apart, M::Union, 101, 0},
      {"union nested", big, small, M::Union, 100, 0},
      {"union into a hole", holed, in_hole, M::Union, 64 + 4, 1},
      {"subtract inside", big, small, M::Subtract, 96, 1},
      {"subtract apart", big, apart, M::Subtract, 100, 0},
      {"subtract the container", small, big, M::Subtract, 0, 0},
      {"subtract a holed region: its hole becomes an island", Loops{square(-1, -1, 12)}, holed, M::Subtract, 144 - 64, 1},
      {"intersect apart", big, apart, M::Intersect, 0, 0},
      {"intersect nested", big, small, M::Intersect, 4, 0},
      {"intersect with a hole", holed, Loops{square(1, 1, 8)}, M::Intersect, 64 - 36, 1},
  };
  for (const Case& c : kept) {
    auto r = combine_two_regions(c.a, c.b, c.mode);
    ASSERT_TRUE(r) << c.name;
    // Success of the call alone is not enough: the variant may hold RegionsOverlap, in which case
    // get_if gives null and the assertion below stops before the dereference.
    const auto* loops = std::get_if<Loops>(&*r);
    ASSERT_TRUE(loops) << c.name;
    // The stored region's flags come from the loops' nesting.
    doc::Region stored{*loops};
    doc::classify_region_loops(stored);
    EXPECT_NEAR(doc::region_area(stored), c.area, 1e-9) << c.name;
    // Counts the loops whose `outer` flag is false, so it relies on the classification above
    // having run on the combined set.
    EXPECT_EQ(std::ranges::count(stored.loops, false, &doc::HatchLoop::outer), c.holes) << c.name;
  }
  // Shared edge, crossing, a corner touching and a gap under ten times the tolerance.
  const Loops meeting[] = {{square(10, 0, 5)}, {square(5, 5, 10)}, {square(10, 10, 1)}, {square(10.00001, 0, 5)}};
  // Meeting boundaries are refused whatever the mode, since each mode needs every loop to be
  // wholly on one side of the other region. The x of the first vertex in the failure text tells
  // which case broke.
  for (const Loops& b : meeting)
    for (M mode : {M::Union, M::Subtract, M::Intersect}) {
      auto r = combine_two_regions(big, b, mode);
      ASSERT_TRUE(r);
      EXPECT_TRUE(std::holds_alternative<RegionsOverlap>(*r)) << b[0].vertices[0].p.x;
    }
  // The accepted side of the same limit: a gap of 0.001 counts as apart, while the 0.00001 gap
  // above is refused.
  EXPECT_TRUE(std::holds_alternative<Loops>(*combine_two_regions(big, Loops{square(10.001, 0, 5)}, M::Union)));
}

TEST(RegionBooleans, ComplexityAndLoopCaps) {
  // One loop more than kMaxRegionLoops. With B empty there are no segment pairs, so only the loop
  // cap can refuse this.
  Loops many;
  for (int i = 0; i < 10'001; ++i) many.push_back(square(3.0 * i, 0, 1));
  EXPECT_EQ(combine_two_regions(many, {}, RegionBooleanMode::Union).error().text(), "Too many loops.");
  // 8,000 × 8,000 segments.
  Loops wide_a, wide_b;
  // Each side has 2,000 squares of four edges, which makes 64,000,000 pairs against a limit of
  // 50,000,000. The 4,000 loops in total stay under the loop cap, so the refusal comes from the
  // pair count.
  for (int i = 0; i < 2000; ++i) {
    wide_a.push_back(square(3.0 * i, 0, 1));
    wide_b.push_back(square(3.0 * i, 10, 1));
  }
  EXPECT_EQ(combine_two_regions(wide_a, wide_b, RegionBooleanMode::Union).error().text(),
            "These regions are too complex to combine.");
  // 7,000 corners each given twice are 7,000 segments: 7,000 × 7,000 is under the limit.
  doc::HatchLoop doubled, other;
  // The repeated corners give `doubled` 14,000 vertices. Counting its zero-length edges would make
  // 98,000,000 pairs and a refusal; leaving them out makes 49,000,000. `other` is the same unit
  // circle moved 10 to the right, so the boundaries stay well apart and both loops are kept.
  for (int i = 0; i < 7000; ++i) {
    const double a = 2 * 3.141592653589793 * i / 7000;
    const geom::Vec2 p{std::cos(a), std::sin(a)};
    doubled.vertices.push_back({p, 0});
    doubled.vertices.push_back({p, 0});
    other.vertices.push_back({{p.x + 10, p.y}, 0});
  }
  auto both = combine_two_regions({doubled}, {other}, RegionBooleanMode::Union);
  // The streamed text is evaluated only when the assertion fails, so error() is never called on a
  // result that holds a value.
  ASSERT_TRUE(both.has_value()) << both.error().text();
  EXPECT_EQ(std::get<Loops>(*both).size(), 2u);
}

// Adds regions straight to the drawing and checks refusals. `loops` dereferences its lookups
// unchecked, so its handle must name a region that still exists, and the reference should not be
// held across a command that replaces the region.
struct RegionCommands : testing::SessionFixture {
  Handle region(Loops loops, std::string layer = "0") { return add(doc::Region{std::move(loops)}, std::move(layer)); }
  const Loops& loops(Handle h) { return entity(h)->kind.get_if<doc::Region>()->loops; }
  void expect_refused(std::string_view id, const Json& args, std::string_view message) {
    // The comparison is of the drawing pointer, not its contents: a refused command must not even
    // put an equal copy in its place.
    const DrawingPtr before = doc().drawing;
    auto r = call(id, args);
    ASSERT_FALSE(r) << id << " " << args.dump();
    EXPECT_EQ(r.error().text(), message) << args.dump();
    EXPECT_EQ(doc().drawing, before) << args.dump();
  }
};

TEST_F(RegionCommands, ResultReplacesTheFirstRegionInOneStep) {
  Handle a = region({square(0, 0, 10)});
  Handle b = region({square(20, 0, 1)});
  Handle l = line(0, 0, 1, 1);
  // The line between the two regions shows that other objects in the list are passed over, neither
  // refused nor erased.
  auto r = call("union", {{"handles", {hex(a), hex(l), hex(b)}}});
  ASSERT_TRUE(r) << r.error().text();
  // The first region's handle lives on with the loops of both, while the second region is erased.
  EXPECT_EQ(*r, (Json{{"handle", hex(a)}, {"message", ""}}));
  EXPECT_EQ(loops(a).size(), 2u);
  EXPECT_EQ(entity(b), nullptr);
  EXPECT_NE(entity(l), nullptr);
  // Replacing `a` and erasing `b` count as a single undo step.
  EXPECT_EQ(undo_steps(), 1u);

  Handle inner = region({square(4, 4, 2)});
  r = call("subtract", {{"from", {hex(a)}}, {"remove", {hex(inner)}}});
  ASSERT_TRUE(r) << r.error().text();
  // The big square and the small one beside it, less the new hole: 100 + 1 - 4 = 97.
  EXPECT_NEAR(doc::region_area(*entity(a)->kind.get_if<doc::Region>()), 97, 1e-9);
  EXPECT_EQ(entity(inner), nullptr);

  // The square covers 4.5 to 5, within the hole from 4 to 6 cut above, so the two regions have no
  // area in common.
  Handle c = region({square(4.5, 4.5, 0.5)});  // in the hole
  r = call("intersect", {{"handles", {hex(c), hex(a)}}});
  ASSERT_TRUE(r) << r.error().text();
  // An empty result is a success, not a refusal: the handle is null and both operands are gone.
  EXPECT_EQ(*r, (Json{{"handle", nullptr}, {"message", "The result is empty: the regions were erased."}}));
  EXPECT_EQ(entity(a), nullptr);
  EXPECT_EQ(entity(c), nullptr);
  // One step for each of the union, the subtract and the intersect; adding regions through the
  // fixture makes none.
  EXPECT_EQ(undo_steps(), 3u);
}

TEST_F(RegionCommands, RefusalsChangeNothing) {
  Handle a = region({square(0, 0, 10)});
  // Covers 5 to 15, so its boundary crosses that of `a`.
  Handle b = region({square(5, 5, 10)});
  Handle locked = region({square(40, 0, 1)}, "L");
  Handle l = line(0, 0, 1, 1);
  lock_layer("L");
  const std::string overlap = "Combining regions whose boundaries overlap is not available yet.";
  expect_refused("intersect", {{"handles", {hex(a), hex(b)}}}, overlap);
  expect_refused("union", {{"handles", {hex(a), hex(b)}}}, overlap);
  expect_refused("subtract", {{"from", {hex(a)}}, {"remove", {hex(b)}}}, overlap);
  // The locked region lies apart from `a` and could be combined, so the layer lock alone causes
  // this refusal, on either side of a subtract.
  expect_refused("union", {{"handles", {hex(a), hex(locked)}}}, "An object is on a locked layer.");
  expect_refused("subtract", {{"from", {hex(a)}}, {"remove", {hex(locked)}}}, "An object is on a locked layer.");
  // A line and a handle that names nothing are both passed over, which leaves an empty operand
  // list.
  expect_refused("union", {{"handles", {hex(l), "FFFF"}}}, "Select at least one region.");
  expect_refused("intersect", {{"handles", {hex(l)}}}, "Select at least one region.");
  expect_refused("subtract", {{"from", {hex(l)}}, {"remove", {hex(a)}}}, "Select regions to subtract from.");
  expect_refused("subtract", {{"from", {hex(a)}}, {"remove", {hex(a)}}}, "A region can't be subtracted from itself.");

  const std::string bad = "invalid parameters for `subtract`: ";
  expect_refused("subtract", Json::object(), bad + "`from` (array of handles) is required");
  expect_refused("subtract", {{"from", hex(a)}}, bad + "`from` (array of handles) is required");
  expect_refused("subtract", {{"from", {hex(a)}}}, bad + "`remove` (array of handles) is required");
  // An empty `remove` list is valid, as the next test shows, so these two messages can only come
  // from the element in `from`.
  expect_refused("subtract", {{"from", {-1}}, {"remove", Json::array()}}, bad + "`from`: -1 is not a handle");
  expect_refused("subtract", {{"from", {1.5}}, {"remove", Json::array()}}, bad + "`from`: 1.5 is not a handle");
  expect_refused("subtract", {{"from", {hex(a)}}, {"remove", {"zz"}}}, bad + "`remove`: \"zz\" is not a handle");
}

TEST_F(RegionCommands, SubtractHandlesAsIntegersOrHexText) {
  Handle a = region({square(0, 0, 10)});
  // The same handle as a number, as lowercase hex, and as uppercase hex with spaces around it.
  // With nothing to remove, the call still succeeds and returns the region's own handle.
  for (Json from : {Json(a.value), Json(fmt::format("{:x}", a.value)), Json(fmt::format(" {:X} ", a.value))}) {
    auto r = call("subtract", {{"from", {from}}, {"remove", Json::array()}});
    ASSERT_TRUE(r) << from.dump() << ": " << r.error().text();
    EXPECT_EQ((*r)["handle"], hex(a));
  }
}

TEST_F(RegionCommands, SubtractTyped) {
  Handle a = region({square(0, 0, 10)});
  Handle b = region({square(2, 2, 1)});
  type("subtract");
  EXPECT_EQ(last_echo(), "Select regions to subtract from ..");
  // The first Enter closes the set to subtract from and moves to the second question; the next one
  // closes the set to remove and runs the command.
  input(CommandInput::handles({a}));
  enter();
  EXPECT_EQ(last_echo(), "Select regions to subtract ..");
  input(CommandInput::handles({b}));
  enter();
  EXPECT_FALSE(s.running);
  EXPECT_EQ(entity(b), nullptr);
  // The unit square becomes a hole: 100 - 1 = 99.
  EXPECT_NEAR(doc::region_area(*entity(a)->kind.get_if<doc::Region>()), 99, 1e-9);

  // An empty second selection ends the command and leaves the drawing alone.
  Handle c = region({square(3, 3, 1)});
  const DrawingPtr before = doc().drawing;
  type("su");
  input(CommandInput::handles({a}));
  // This Enter ends the first selection; the one after it answers the second question with
  // nothing.
  enter();
  enter();
  EXPECT_FALSE(s.running);
  EXPECT_EQ(doc().drawing, before);
  EXPECT_NE(entity(c), nullptr);
}

}  // namespace
}  // namespace quodra::engine
