// Table fragments, cell picking and extents.
#include "doc/entity/table_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "doc/test_util.h"

namespace quodra::doc {
namespace {

using RowIndices = std::vector<std::uint32_t>;
using testing::kInf;

// The expected origins below rest on these numbers: corner (10, 20) and a default width of 2 + 3 =
// 5. Title and header keep their default of true, so a test that counts body rows from row 0 must
// clear them.
Table sized_table(std::size_t rows, double row_height, std::vector<double> cols = {2, 3}) {
  Table t;
  t.insert = {10, 20, 0};
  t.row_heights.assign(rows, row_height);
  t.col_widths = std::move(cols);
  return t;
}

TableBreak broken(double height, BreakDirection dir = BreakDirection::Down) {
  TableBreak b;
  b.enabled = true;
  b.height = height;
  b.direction = dir;
  return b;
}

TEST(TableFragments, UnbrokenTablesAreOneFragmentAtTheInsertionPoint) {
  Table t = sized_table(3, 1);
  TableBreak off = broken(2);
  off.enabled = false;
  // Breaks are enabled here, but 0, -1 and NaN all count as size 0, so nothing splits the table.
  TableBreak no_limit = broken(0);
  no_limit.heights = {-1, NAN};
  for (const std::optional<TableBreak>& b : {std::optional<TableBreak>{}, std::optional{off}, std::optional{no_limit}}) {
    t.breaks = b;
    auto f = table_fragments(t);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].rows, (RowIndices{0, 1, 2}));
    EXPECT_EQ(f[0].origin, (Vec2{10, 20}));
  }
  EXPECT_EQ(table_fragments(Table{}).size(), 1u) << "a table without rows still has its one fragment";
}

TEST(TableFragments, RepeatedTopRowsGoDownByFragmentHeightAndSpacing) {
  Table t = sized_table(8, 1);
  t.title = t.header = true;
  // Two header rows and two body rows use 4 of the 4.5; a fifth row would need 5.
  t.breaks = broken(4.5);
  t.breaks->repeat_top = true;
  t.breaks->spacing = 0.5;
  auto f = table_fragments(t);
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].rows, (RowIndices{0, 1, 2, 3}));
  EXPECT_EQ(f[1].rows, (RowIndices{0, 1, 4, 5}));
  EXPECT_EQ(f[2].rows, (RowIndices{0, 1, 6, 7}));
  // The first fragment is 4 high, so the next corner is 20 - 4 - 0.5 = 15.5, and the one after is
  // 4.5 lower at 11.
  EXPECT_EQ(f[1].origin, (Vec2{10, 15.5}));
  EXPECT_EQ(f[2].origin, (Vec2{10, 11}));

  // Without repetition only the first fragment shows the header rows.
  t.breaks->repeat_top = false;
  f = table_fragments(t);
  // With no header rows to carry, the second fragment has room for four body rows.
  EXPECT_EQ(f[1].rows, (RowIndices{4, 5, 6, 7}));
}

TEST(TableFragments, RepeatedLastRowCountsInEveryBudget) {
  Table t = sized_table(6, 1);
  t.title = true;
  t.header = false;
  // The limit of 3 always pays for row 5 first. Fragment one also holds the title, leaving room
  // for one body row; fragment two has no title and takes two; row 4 is left for the third.
  t.breaks = broken(3, BreakDirection::Left);
  t.breaks->repeat_bottom = true;
  t.breaks->spacing = 1;
  auto f = table_fragments(t);
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].rows, (RowIndices{0, 1, 5}));
  EXPECT_EQ(f[1].rows, (RowIndices{2, 3, 5}));
  EXPECT_EQ(f[2].rows, (RowIndices{4, 5}));
  EXPECT_EQ(f[1].origin, (Vec2{4, 20}));  // width 5 plus spacing 1, leftwards
  EXPECT_EQ(f[2].origin, (Vec2{-2, 20}));
}

TEST(TableFragments, LimitsOffsetsAndBounds) {
  // A row taller than its limit still makes a fragment; per-fragment heights win over
  // the common one; a non-finite offset is ignored for its fragment only.
  Table t = sized_table(4, 1);
  t.title = t.header = false;
  // Row 1 is far over its limit of 1, yet must still be placed, alone in its fragment.
  t.row_heights[1] = 9;
  t.breaks = broken(1, BreakDirection::Right);
  // The first fragment gets limit 2, but row 1 does not fit after row 0. The entry 0 is no size,
  // so the second fragment falls back to the common height 1.
  t.breaks->heights = {2, 0};
  t.breaks->offsets = {{0, 1}, {kInf, 0}};
  auto f = table_fragments(t);
  ASSERT_EQ(f.size(), 4u);
  for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(f[k].rows, (RowIndices{k}));
  // The step right is the width 5, giving (15, 20), and the first offset adds (0, 1).
  EXPECT_EQ(f[1].origin, (Vec2{15, 21}));
  EXPECT_EQ(f[2].origin, (Vec2{20, 20})) << "offsets do not accumulate";
  EXPECT_EQ(f[3].origin, (Vec2{25, 20}));

  Table many = sized_table(20000, 1);
  many.title = many.header = false;
  many.breaks = broken(1);
  f = table_fragments(many);
  ASSERT_EQ(f.size(), 1000u);
  // The first 999 fragments take rows 0 to 998 one each, so the thousandth starts at row 999 and
  // collects the rest up to row 9999: 9001 rows.
  EXPECT_EQ(f.back().rows.front(), 999u);
  EXPECT_EQ(f.back().rows.back(), 9999u) << "rows past 10000 are never placed";
  EXPECT_EQ(f.back().rows.size(), 9001u);
}

TEST(TableQueries, CellAtAndExtentsTreatBadSizesAsZero) {
  // The widths -4 and infinity count as 0, so the column edges lie at 2, 2, 2 and 5 from the
  // corner. A point 2.5 to the right therefore falls in column 3, and the table ends at x = 15.
  Table t = sized_table(2, 1, {2, -4, kInf, 3});
  struct Case {
    Vec2 p;
    std::optional<std::pair<std::size_t, std::size_t>> cell;
  };
  const Case cases[] = {
      {{10, 20}, std::pair<std::size_t, std::size_t>{0, 0}},  // the corner itself
      {{12, 19}, std::pair<std::size_t, std::size_t>{0, 0}},  // shared edges: upper row, left column
      {{12.5, 18.5}, std::pair<std::size_t, std::size_t>{1, 3}},
      {{15.5, 19}, std::nullopt},  // right of the last column
      {{11, 20.1}, std::nullopt},  // above
      {{NAN, 19}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(table_cell_at(t, c.p), c.cell) << c.p.x << "," << c.p.y;
  const geom::Extents e = table_extents(t);
  EXPECT_EQ(e.min, (Vec2{10, 18}));
  EXPECT_EQ(e.max, (Vec2{15, 20}));

  t.breaks = broken(1, BreakDirection::Down);
  t.title = t.header = false;
  // The second fragment starts at (10, 19) and shows row 1, so the point is 1 right and 0.5 down
  // from its corner.
  EXPECT_EQ(table_cell_at(t, {11, 18.5}), (std::pair<std::size_t, std::size_t>{1, 0})) << "second fragment";
  EXPECT_EQ(table_extents(t).min, (Vec2{10, 18}));

  // A NaN x spoils the origin and the opposite corner of both fragments, so nothing enters the
  // box.
  t.insert = {NAN, 0, 0};
  EXPECT_TRUE(table_extents(t).is_empty());
}

TEST(TableQueries, GridFollowsTheFragments) {
  Table t = sized_table(2, 1, {2, 3});
  t.title = t.header = false;
  t.breaks = broken(1, BreakDirection::Right);
  // The second row has one cell for two columns; the grid follows the sizes, not the cells, and
  // stays complete.
  t.cells = {{TableCell{"a"}, TableCell{"b"}}, {TableCell{"c"}}};
  auto f = table_fragments(t);
  auto lines = table_grid_lines(t, f);
  ASSERT_EQ(lines.size(), 10u);  // per fragment: two row lines, three column lines
  // Index 5 is the first line of the second fragment, the top edge, after the five lines of the
  // first.
  EXPECT_EQ(lines[5], (geom::LineGeom{{15, 20}, {20, 20}}));
}

TEST(TableQueries, DefaultTable) {
  Table t = default_table_entity();
  EXPECT_TRUE(t.col_widths.empty() && t.row_heights.empty() && t.cells.empty());
  EXPECT_EQ(t.style, "Standard");
  // Title and header are worth checking because a plain Table has both set.
  EXPECT_FALSE(t.title || t.header || t.breaks || t.data_link);
  EXPECT_EQ(t.text_height, 0.18);
}

}  // namespace
}  // namespace quodra::doc
