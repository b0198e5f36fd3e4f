// Hatch creation: closed loops of single objects, loop equality and merging, the
// geometry of one hatch and the groups that become hatches.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/cmd/hatch/hatch_create.h"
#include "engine/cmd/hatch/hatch_settings.h"
#include "engine/cmd/hatch/hatch_test_support.h"

namespace quodra::engine {
namespace {

using geom::PolyVertex;
using hatch_test::HatchFixture;

std::vector<PolyVertex> pts(std::initializer_list<std::pair<geom::Vec2, double>> v) {
  std::vector<PolyVertex> out;
  for (auto [p, b] : v) out.push_back({p, b, 0, 0});
  return out;
}

TEST(HatchLoops, ClosedLoopOfOneObject) {
  doc::LwPolyline almost;
  almost.vertices = pts({{{0, 0}, 0}, {{1, 0}, 0}, {{1, 1}, 0}, {{0, 1e-10}, 0}});
  doc::LwPolyline open = almost;
  open.vertices.back().p.y = 1e-8;
  doc::Ellipse half{{0, 0, 0}, {2, 0, 0}, 0.5, 0, geom::kPi};
  doc::Ellipse full{{0, 0, 0}, {2, 0, 0}, 0.5, 0, geom::kTau};
  geom::Spline closed_spline{1, {0, 0, 0.5, 1, 1}, {{0, 0}, {1, 1}, {0, 0}}, {}, {}, true, {}};
  geom::Spline open_spline = closed_spline;
  open_spline.closed = false;
  struct Case {
    const char* what;
    doc::EntityKind kind;
    bool closed;
  };
  const Case cases[] = {
      {"circle", doc::Circle{{1, 2, 0}, 3}, true},
      {"polyline whose ends meet", almost, true},
      {"polyline whose ends are 1e-8 apart", open, false},
      {"elliptical arc", half, false},
      {"full ellipse", full, true},
      {"closed spline", closed_spline, true},
      {"open spline", open_spline, false},
      {"line", doc::Line{{0, 0, 0}, {1, 1, 0}}, false},
      {"arc", doc::Arc{{0, 0, 0}, 1, 0, 1}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(closed_loop_of_entity(c.kind).has_value(), c.closed) << c.what;

  EXPECT_EQ(*closed_loop_of_entity(doc::Circle{{1, 2, 0}, 3}), pts({{{-2, 2}, 1}, {{4, 2}, 1}}));
  auto ellipse = *closed_loop_of_entity(full);
  ASSERT_GT(ellipse.size(), 8u);
  EXPECT_GT(geom::length(ellipse.front().p - ellipse.back().p), 1e-6);  // the end point is not repeated
}

TEST(HatchLoops, EqualityIgnoresStartAndDirection) {
  auto square = pts({{{0, 0}, 0}, {{1, 0}, 0}, {{1, 1}, 0}, {{0, 1}, 0}});
  auto from_corner = pts({{{1, 1}, 0}, {{0, 1}, 0}, {{0, 0}, 0}, {{1, 0}, 0}});
  auto reversed = pts({{{0, 0}, 0}, {{0, 1}, 0}, {{1, 1}, 0}, {{1, 0}, 0}});
  auto moved = pts({{{0, 0}, 0}, {{1, 0}, 0}, {{1, 1}, 0}, {{0, 1.00001}, 0}});
  // One arc from (1,0) to (1,1): walked backwards it is the arc before the partner, negated.
  auto arcs = pts({{{0, 0}, 0}, {{1, 0}, 0.5}, {{1, 1}, 0}, {{0, 1}, 0}});
  auto arcs_back = pts({{{0, 0}, 0}, {{0, 1}, 0}, {{1, 1}, -0.5}, {{1, 0}, 0}});
  auto arcs_back_same_sign = pts({{{0, 0}, 0}, {{0, 1}, 0}, {{1, 1}, 0.5}, {{1, 0}, 0}});
  EXPECT_TRUE(loops_equal(square, from_corner));
  EXPECT_TRUE(loops_equal(square, reversed));
  EXPECT_FALSE(loops_equal(square, moved));
  EXPECT_TRUE(loops_equal(arcs, arcs_back));
  EXPECT_FALSE(loops_equal(arcs, arcs_back_same_sign));
  // Bulges must differ by less than the tolerance, while points may be exactly that far apart.
  auto bulge_at_tolerance = pts({{{0, 0}, 1e-6}, {{1, 0}, 0}, {{1, 1}, 0}, {{0, 1}, 0}});
  auto bulge_within = pts({{{0, 0}, 0.9e-6}, {{1, 0}, 0}, {{1, 1}, 0}, {{0, 1}, 0}});
  EXPECT_FALSE(loops_equal(square, bulge_at_tolerance));
  EXPECT_TRUE(loops_equal(square, bulge_within));
  EXPECT_FALSE(loops_equal(square, std::span(square).first(3)));
  EXPECT_TRUE(loops_equal({}, {}));
}

TEST(HatchLoops, DuplicatesMergeTheirSources) {
  auto c = pts({{{-1, 0}, 1}, {{1, 0}, 1}});
  auto c_from_right = pts({{{1, 0}, 1}, {{-1, 0}, 1}});
  HatchGroup g{{c, false, {doc::Handle{5}}}, {c_from_right, true, {doc::Handle{5}, doc::Handle{9}}},
               {pts({{{0, 0}, 0}, {{1, 0}, 0}, {{0, 1}, 0}}), false, {doc::Handle{7}}}};
  merge_duplicate_loops(g);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].sources, (std::vector<doc::Handle>{doc::Handle{5}, doc::Handle{9}}));
  EXPECT_FALSE(g[0].outer);  // the entry found first keeps its part: an island found again as an outer loop stays one
  EXPECT_EQ(g[1].sources, (std::vector<doc::Handle>{doc::Handle{7}}));
}

// Equal loops whose lower-left corners differ by less than the equality tolerance are one
// loop, wherever the corners fall against the 0.001 grid the search is filed under.
TEST(HatchLoops, DuplicatesFoundAcrossGridCells) {
  auto square_at = [](double x, double y) {
    return pts({{{x, y}, 0}, {{x + 1, y}, 0}, {{x + 1, y + 1}, 0}, {{x, y + 1}, 0}});
  };
  const std::pair<geom::Vec2, geom::Vec2> corners[] = {
      {{0.0004999, 0}, {0.0005001, 0}},
      {{0.0009999, 5}, {0.0010001, 5}},
      {{-0.0000001, -0.0000001}, {0.0000001, 0.0000001}},
      {{3, 0.0019999}, {3.0000002, 0.0020001}},
  };
  for (const auto& [a, b] : corners) {
    HatchGroup g{{square_at(a.x, a.y), true, {doc::Handle{1}}}, {square_at(b.x, b.y), false, {doc::Handle{2}}}};
    merge_duplicate_loops(g);
    ASSERT_EQ(g.size(), 1u) << a.x << "," << a.y;
    EXPECT_EQ(g[0].sources, (std::vector<doc::Handle>{doc::Handle{1}, doc::Handle{2}}));
  }
  // Near the integer limits of the cells the neighbours are looked up without overflow.
  HatchGroup far{{square_at(1e300, -1e300), true, {}}, {square_at(1e300, -1e300), true, {}}};
  merge_duplicate_loops(far);
  EXPECT_EQ(far.size(), 1u);
}

// Only the indices filed near the key are tried, the lowest equal one wins, and an
// index past the known loops is ignored; a loop set matches only loop for loop in the
// same order.
TEST(HatchLoops, EqualLoopsAndLoopSetsNearby) {
  const auto square = pts({{{0, 0}, 0}, {{1, 0}, 0}, {{1, 1}, 0}, {{0, 1}, 0}});
  const auto other = pts({{{5, 5}, 0}, {{6, 5}, 0}, {{6, 6}, 0}});
  HatchGroup kept(8, FoundLoop{other, false, {}});
  kept[3].vertices = kept[7].vertices = kept[5].vertices = square;
  const LoopCellKey key = loop_key(square);
  LoopGrid grid;
  grid[key] = {7, 12, 0};
  grid[{key.count, key.cell_x + 1, key.cell_y - 1}] = {3};  // a neighbouring cell
  grid[{key.count, key.cell_x + 2, key.cell_y}] = {5};      // two cells away: not looked at
  EXPECT_EQ(first_equal_loop_nearby(grid, kept, square, key), 7u);
  EXPECT_EQ(lowest_equal_loop_nearby(grid, kept, square, key, 7), 3u);
  EXPECT_EQ(lowest_equal_loop_nearby(grid, kept, square, key, 1), 1u);
  grid.erase({key.count, key.cell_x + 1, key.cell_y - 1});
  grid[key] = {12, 0};
  EXPECT_EQ(first_equal_loop_nearby(grid, kept, square, key), std::nullopt);

  const HatchGroup both{{square, true, {}}, {other, false, {}}};
  const HatchGroup swapped{{other, true, {}}, {square, false, {}}};
  const std::vector<HatchGroup> boundaries{swapped, {both[0]}, both};
  LoopGrid sets;
  sets[key] = {0, 1, 2};
  EXPECT_TRUE(any_equal_loop_set_nearby(sets, boundaries, both, key));
  sets[key] = {0, 1, 5};
  EXPECT_FALSE(any_equal_loop_set_nearby(sets, boundaries, both, key));
  EXPECT_EQ(loop_key({}), (LoopCellKey{0, std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()}));
  EXPECT_EQ(loop_key(pts({{{-0.0015, 0.0005}, 0}})), (LoopCellKey{1, -2, 0}));
}

TEST(HatchLoops, OneHatchGeometry) {
  HatchSettings st;
  HatchGroup g{{pts({{{-10, 0}, 0}, {{30, 0}, 0}, {{30, 4}, 0}}), true, {doc::Handle{3}}}};
  struct Case {
    std::uint8_t mode;
    geom::Vec2 origin;
  };
  st.origin = {7, 7};
  for (Case c : {Case{0, {7, 7}}, Case{1, {-10, 0}}, Case{2, {30, 0}}, Case{3, {30, 4}}, Case{4, {-10, 4}}, Case{5, {10, 2}}}) {
    st.origin_mode = c.mode;
    EXPECT_EQ(hatch_test::built_hatch(st, g).origin, c.origin) << int(c.mode);
  }
  st.origin_mode = 5;
  EXPECT_EQ(hatch_test::built_hatch(st, {}).origin, (geom::Vec2{7, 7}));  // no vertices: the settings' origin

  st.pattern = "solid";
  doc::Hatch h = hatch_test::built_hatch(st, g);
  EXPECT_EQ(h.pattern, "solid");
  EXPECT_FALSE(h.solid);
  st.pattern = "SOLID";
  EXPECT_TRUE(hatch_test::built_hatch(st, g).solid);

  st.associative = false;
  EXPECT_TRUE(hatch_test::built_hatch(st, g).loops[0].sources.empty());
  st.gradient = doc::Gradient{};
  st.pattern = "ANSI31";
  h = hatch_test::built_hatch(st, g);
  EXPECT_EQ(h.pattern, "SOLID");
  EXPECT_TRUE(h.solid && h.gradient);
  EXPECT_TRUE(h.pattern_lines.empty());
}

struct CreateFixture : HatchFixture {};

TEST_F(CreateFixture, GroupsBecomeHatchesAtTheBack) {
  doc::Handle r = rect(0, 0, 10, 10);
  doc::Handle c = circle(20, 0, 2);
  auto loops = loops_from_handles(s, std::vector<doc::Handle>{line(0, 0, 1, 1), r, c, doc::Handle{0xFFFF}});
  ASSERT_TRUE(loops.has_value());
  ASSERT_EQ(loops->size(), 2u);
  EXPECT_TRUE((*loops)[0].outer);
  EXPECT_FALSE((*loops)[1].outer);
  EXPECT_EQ((*loops)[1].sources, (std::vector<doc::Handle>{c}));
  auto none = loops_from_handles(s, std::vector<doc::Handle>{doc::Handle{0xFFFF}});
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().text(), "No closed boundary objects selected.");

  // Apart, every loop bounds an area of its own.
  const std::vector<HatchGroup> apart = separate_loops(*loops);
  ASSERT_EQ(apart.size(), 2u);
  EXPECT_TRUE(apart[1].size() == 1 && apart[1][0].outer);
  EXPECT_EQ(apart[1][0].sources, (std::vector<doc::Handle>{c}));

  HatchSettings st;
  st.separate = true;
  HatchGroup first{(*loops)[0]}, again{(*loops)[0]}, other{(*loops)[1]};
  auto made = create_hatches(s, st, {first, again, other, {}});
  ASSERT_TRUE(made.has_value());
  ASSERT_EQ(made->size(), 2u);  // the area named twice gives one hatch
  std::vector<doc::Handle> order;
  drawing().model.for_each([&](const doc::Entity& e) { order.push_back(e.handle); });
  EXPECT_EQ(order.front(), (*made)[1]);  // each new hatch goes under everything before it
  EXPECT_EQ(order[1], (*made)[0]);

  st.separate = false;
  made = create_hatches(s, st, {first, again, other});
  ASSERT_TRUE(made.has_value());
  ASSERT_EQ(made->size(), 1u);
  EXPECT_EQ(hatch(made->front())->loops.size(), 2u);
  EXPECT_TRUE(create_hatches(s, st, {})->empty());
}

}  // namespace
}  // namespace quodra::engine
