// Table construction, normalisation and the grid edits with their merged areas.
#include <gtest/gtest.h>

#include <cmath>

#include "doc/table/table_grid.h"

namespace quodra::doc {
namespace {

// A grid of rows × cols with texts "r,c" and unit sizes.
Table grid(std::size_t rows, std::size_t cols) {
  // The flags are set explicitly so that no title or header affects the row limit or the filling.
  // Each text names its original position, so a test can tell which cell moved where.
  Table t;
  t.title = false;
  t.header = false;
  t.row_heights.assign(rows, 1.0);
  t.col_widths.assign(cols, 1.0);
  t.cells.assign(rows, std::vector<TableCell>(cols));
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t c = 0; c < cols; ++c) t.cells[r][c].text = std::to_string(r) + "," + std::to_string(c);
  return t;
}

// Goes through apply_merge_regions, so an area that does not fit the grid would be clipped here.
Table merged(std::size_t rows, std::size_t cols, MergeRegion area) {
  Table t = grid(rows, cols);
  apply_merge_regions(t, {area});
  return t;
}

std::vector<std::string> column_texts(const Table& t, std::size_t col) {
  std::vector<std::string> out;
  for (const auto& row : t.cells) out.push_back(row[col].text);
  return out;
}

TEST(TableGrid, BuildFromStyle) {
  const TableStyle style = standard_table_style();
  // Zero rows and columns without a title or header are raised to a 1 × 1 grid.
  const Table bare = build_table_geometry(style, {.rows = 0, .cols = 0});
  EXPECT_EQ(bare.row_heights.size(), 1u);
  EXPECT_EQ(bare.col_widths, std::vector<double>{2.5});
  EXPECT_FALSE(bare.title);
  EXPECT_FALSE(bare.header);

  // Here zero data rows stay zero, because the title already gives the table a row.
  const Table titled = build_table_geometry(style, {.x = 1, .y = 2, .rows = 0, .cols = 3, .title = "T"});
  ASSERT_EQ(titled.row_heights.size(), 1u);
  // The 0.18 text at 1.4 times its height gives 0.18 * 1.4 * 5/3 = 0.42, and the two margins add
  // 0.12.
  EXPECT_NEAR(titled.row_heights[0], 0.54, 1e-12);
  EXPECT_EQ(titled.cells[0][0].text, "T");
  EXPECT_EQ(titled.cells[0][0].merged, (std::pair<std::uint32_t, std::uint32_t>{1, 3}));
  EXPECT_EQ(titled.insert, (Vec3{1, 2, 0}));
  EXPECT_TRUE(titled.title);

  const Table full = build_table_geometry(
      style, {.rows = 2, .cols = 2, .header = std::vector<std::string>{"a", "b", "dropped"},
              .cells = {{"x"}, {"y", "z", "dropped"}, {"dropped row"}}});
  // One header row and two data rows: the third row of texts is beyond the requested count and is
  // ignored.
  ASSERT_EQ(full.cells.size(), 3u);
  // Row 1 is the first data row: 0.18 * 5/3 = 0.3 plus 0.12 for the margins.
  EXPECT_NEAR(full.row_heights[1], 0.42, 1e-12);
  EXPECT_EQ(full.cells[0][1].text, "b");
  EXPECT_EQ(full.cells[1][0].text, "x");
  // The first data row gives one text for two columns, so its second cell stays empty.
  EXPECT_EQ(full.cells[1][1].text, "");
  EXPECT_EQ(full.cells[2][1].text, "z");
  EXPECT_FALSE(full.cells[0][0].merged);

  // Both counts are clamped, while the given height and width are used as they are.
  const Table clamped = build_table_geometry(style, {.rows = 5000, .cols = 500, .row_height = 3, .col_width = 4});
  EXPECT_EQ(clamped.row_heights.size(), kMaxTableRows);
  EXPECT_EQ(clamped.col_widths.size(), kMaxTableCols);
  EXPECT_EQ(clamped.row_heights[0], 3);
  EXPECT_EQ(clamped.col_widths[0], 4);
}

// The columns of a new table hold a dozen characters of the style's text: 2.5 wide
// under the standard 0.18 text, as many text heights under the metric style's 2.5
// (a 2.5 column there is as narrow as one letter). A given width is kept; a style
// without a usable text height falls back to 2.5.
TEST(TableGrid, DefaultColumnsFitTheStylesText) {
  struct Case {
    TableStyle style;
    double width;
  };
  TableStyle zero = standard_table_style(), nan = zero;
  zero.text_height = 0;
  nan.text_height = std::nan("");
  for (const Case& c : {Case{standard_table_style(), 2.5}, Case{metric_table_style(), 2.5 * 2.5 / 0.18},
                        Case{zero, 2.5}, Case{nan, 2.5}}) {
    const Table t = build_table_geometry(c.style, {.rows = 2, .cols = 3});
    EXPECT_EQ(t.col_widths, std::vector<double>(3, c.width)) << c.style.text_height;
  }
  const Table metric = build_table_geometry(metric_table_style(), {.cols = 2});
  // The metric width is about 34.7 for 2.5 text, nearly 14 text heights, so the bound of 12 * 2.5
  // = 30 holds.
  EXPECT_GE(metric.col_widths[0], 12 * metric.text_height);
  EXPECT_EQ(build_table_geometry(metric_table_style(), {.cols = 2, .col_width = 40}).col_widths[0], 40);
}

TEST(TableGrid, NormaliseMakesTheCellsMatchTheSizes) {
  Table t = grid(5, 2);
  // Sets up three mismatches: five rows of cells for three heights, one row shorter than the
  // others, and more widths than the limit allows.
  t.row_heights.resize(3);
  t.cells[1].resize(1);
  t.col_widths.resize(300, 1.0);
  normalize_table_grid(t);
  ASSERT_EQ(t.cells.size(), 3u);
  EXPECT_EQ(t.col_widths.size(), kMaxTableCols);
  for (const auto& row : t.cells) EXPECT_EQ(row.size(), kMaxTableCols);
  // The text "1,1" went when the row was shortened; normalising adds the cell back empty, while
  // "2,1" below was never touched.
  EXPECT_EQ(t.cells[1][1].text, "");
  EXPECT_EQ(t.cells[2][1].text, "2,1");

  // A new table of 2000 data rows under a title and a header keeps all 2002 rows.
  Table full = build_table_geometry(standard_table_style(), {.rows = 5000, .cols = 1, .title = "T",
                                                   .header = std::vector<std::string>{"H"}});
  ASSERT_EQ(full.row_heights.size(), kMaxTableRows + 2);
  // Marks the last row, to show that normalising cuts nothing from a table at its full size.
  full.cells.back()[0].text = "last";
  normalize_table_grid(full);
  ASSERT_EQ(full.cells.size(), kMaxTableRows + 2);
  EXPECT_EQ(full.cells.back()[0].text, "last");
  // Each flag allows one row on top of the 2000, so with both cleared the same table is cut from
  // 2002 rows to 2000.
  full.title = full.header = false;
  normalize_table_grid(full);
  EXPECT_EQ(full.cells.size(), kMaxTableRows);
}

TEST(TableGrid, InsertRowMovesOrGrowsMergedAreas) {
  struct Case {
    std::size_t at;
    MergeRegion expected;
  };
  // A 2-row area anchored at row 1 of a 5 × 3 grid.
  for (const Case& c : {Case{1, {2, 0, 2, 2}}, {2, {1, 0, 3, 2}}, {3, {1, 0, 2, 2}}, {0, {2, 0, 2, 2}}}) {
    // The area covers rows 1 and 2. Positions 0 and 1 move it down, 2 falls inside and grows it,
    // and 3 is just past its end.
    Table t = merged(5, 3, {1, 0, 2, 2});
    insert_table_row(t, c.at, 7.0);
    EXPECT_EQ(collect_merge_regions(t), std::vector<MergeRegion>{c.expected}) << c.at;
    EXPECT_EQ(t.row_heights.size(), 6u);
    EXPECT_EQ(t.row_heights[c.at], 7.0);
    // Every original cell has a text, so an empty one at this position is the inserted row itself.
    EXPECT_EQ(t.cells[c.at][0].text, "");
  }
  Table styled = grid(3, 1);
  // Two styles for three rows: the list may be shorter than the table.
  styled.row_styles = {"Title", "Header"};
  insert_table_row(styled, 1, 1.0);
  EXPECT_EQ(styled.row_styles, (std::vector<std::string>{"Title", "", "Header"}));
  // Row 4 lies past the three style entries, so the list stays as it is.
  insert_table_row(styled, 4, 1.0);
  EXPECT_EQ(styled.row_styles.size(), 3u);
}

TEST(TableGrid, DeleteRowKeepsAreasAndTheirAnchorText) {
  Table t = merged(5, 2, {1, 0, 3, 1});
  t.cells[1][0].text = "anchor";
  t.row_styles = {"", "Data", "Header"};
  // Removes the anchor row of a three-row area: the area stays at row 1 with two rows, and
  // "anchor" replaces the text "2,0" of the row that moves up.
  delete_table_row(t, 1);
  EXPECT_EQ(collect_merge_regions(t), std::vector<MergeRegion>({{1, 0, 2, 1}}));
  EXPECT_EQ(t.cells[1][0].text, "anchor");
  EXPECT_EQ(t.row_styles, (std::vector<std::string>{"", "Header"}));

  Table one_row = merged(3, 3, {1, 0, 1, 3});
  // The area has this row only, so it disappears and passes no text on: "2,0" survives below.
  delete_table_row(one_row, 1);
  EXPECT_TRUE(collect_merge_regions(one_row).empty());
  EXPECT_EQ(column_texts(one_row, 0), (std::vector<std::string>{"0,0", "2,0"}));

  Table spanning = merged(4, 2, {0, 0, 3, 2});
  spanning.title = true;
  // Row 2 is inside the area but not its anchor, so only the span shrinks, and the title flag
  // stays because row 0 is still there.
  delete_table_row(spanning, 2);
  EXPECT_EQ(collect_merge_regions(spanning), std::vector<MergeRegion>({{0, 0, 2, 2}}));
  EXPECT_TRUE(spanning.title);
  Table below = merged(4, 2, {2, 0, 2, 1});
  below.title = true;
  below.header = true;
  // Deleting row 0 clears the title flag, leaves the header flag and moves the area below up by
  // one.
  delete_table_row(below, 0);
  EXPECT_EQ(collect_merge_regions(below), std::vector<MergeRegion>({{1, 0, 2, 1}}));
  EXPECT_FALSE(below.title);
  EXPECT_TRUE(below.header);
}

TEST(TableGrid, ColumnEditsAreTheRowEditsTurned) {
  Table t = merged(2, 4, {0, 1, 1, 2});
  t.cells[0][1].text = "anchor";
  // Column 2 is the second column of the area, so the area grows from two columns to three.
  insert_table_column(t, 2, 5.0);
  EXPECT_EQ(collect_merge_regions(t), std::vector<MergeRegion>({{0, 1, 1, 3}}));
  EXPECT_EQ(t.col_widths, (std::vector<double>{1, 1, 5, 1, 1}));
  // Column 1 is the anchor column: the area keeps its place with two columns left, and the text
  // moves into the cell that takes over.
  delete_table_column(t, 1);
  EXPECT_EQ(collect_merge_regions(t), std::vector<MergeRegion>({{0, 1, 1, 2}}));
  EXPECT_EQ(t.cells[0][1].text, "anchor");
  // Inserting before the area moves its anchor from column 1 to column 2.
  insert_table_column(t, 0, 1.0);
  EXPECT_EQ(collect_merge_regions(t), std::vector<MergeRegion>({{0, 2, 1, 2}}));
  // Takes the second of the area's two columns. The remaining single cell is no merge, so applying
  // the regions drops it, and the next deletion removes an ordinary column.
  delete_table_column(t, 3);
  delete_table_column(t, 2);
  EXPECT_TRUE(collect_merge_regions(t).empty());
  for (const auto& row : t.cells) EXPECT_EQ(row.size(), t.col_widths.size());
}

TEST(TableGrid, MergeJoinsTextsAndReplacesOverlaps) {
  Table t = grid(3, 3);
  t.cells[0][0].text = "a";
  t.cells[0][1].text = "";
  t.cells[1][0].text = "b";
  t.cells[1][1].text = "c";
  apply_merge_regions(t, {{1, 1, 2, 2}, {0, 2, 1, 1}});  // the second is one cell: no area
  EXPECT_EQ(collect_merge_regions(t).size(), 1u);
  // Applying a new list replaces the old one entirely. These two areas lie directly below and
  // directly right of the block merged next.
  apply_merge_regions(t, {{2, 0, 1, 2}, {1, 2, 2, 1}});
  merge_table_cells(t, {0, 0, 2, 2});
  // The empty cell at row 0, column 1 leaves no double space, and the other texts join in reading
  // order.
  EXPECT_EQ(t.cells[0][0].text, "a b c");
  EXPECT_EQ(t.cells[0][1].text, "");
  EXPECT_EQ(t.cells[1][0].text, "");
  EXPECT_EQ(t.cells[1][1].text, "");
  // The area below touches the merged one without overlapping it: it stays.
  EXPECT_EQ(collect_merge_regions(t), std::vector<MergeRegion>({{0, 0, 2, 2}, {1, 2, 2, 1}, {2, 0, 1, 2}}));
  // This block shares cell (1,1) with the first area, (1,2) with the second and (2,1) with the
  // third, so all three give way to it.
  merge_table_cells(t, {1, 1, 2, 2});
  EXPECT_EQ(collect_merge_regions(t), std::vector<MergeRegion>({{1, 1, 2, 2}}));
}

// Containment is row <= r < row + rows (and so for columns); areas that only touch
// share no cell.
TEST(TableGrid, MergedAreasOutsideACellOrDisjointFromAnArea) {
  // The area covers rows 2 and 3 and columns 3 and 4: (3,4) is its last cell, and (4,3) lies just
  // below it.
  const std::vector<MergeRegion> two_by_two{{2, 3, 2, 2}};
  EXPECT_TRUE(merges_outside_cell(two_by_two, 3, 4).empty());
  EXPECT_EQ(merges_outside_cell(two_by_two, 4, 3), two_by_two);
  const std::vector<MergeRegion> corner{{0, 0, 1, 1}, {1, 1, 1, 1}};
  // The tested area covers (1,0) and (1,1). It shares the second corner cell but only touches the
  // first.
  EXPECT_EQ(merges_disjoint_from(corner, {1, 0, 1, 2}), (std::vector<MergeRegion>{{0, 0, 1, 1}}));
}

TEST(TableGrid, UnmergeAndSetGoThroughTheArea) {
  Table t = merged(3, 3, {0, 0, 2, 2});
  // The position (1,1) is covered by the area, so the text lands in the anchor and the covered
  // cell keeps its own "1,1".
  set_table_cell(t, 1, 1, "written", std::nullopt);
  EXPECT_EQ(t.cells[0][0].text, "written");
  EXPECT_EQ(t.cells[1][1].text, "1,1");
  t.cells[0][0].formula = "=A2";
  // Also redirected to the anchor. The old formula is replaced, a '=' is put in front, and the
  // text passed along is not stored.
  set_table_cell(t, 0, 1, "ignored", "Sum(A1:A3)");
  EXPECT_EQ(t.cells[0][0].formula, "=Sum(A1:A3)");
  EXPECT_EQ(t.cells[0][0].text, "written");
  set_table_cell(t, 2, 2, "plain", std::nullopt);
  EXPECT_EQ(t.cells[2][2].text, "plain");

  // The cell lies outside the area, so nothing is dissolved; the next call names a covered cell,
  // which works as well as naming the anchor.
  unmerge_table_cell(t, 2, 2);
  EXPECT_EQ(collect_merge_regions(t).size(), 1u);
  unmerge_table_cell(t, 1, 0);
  EXPECT_TRUE(collect_merge_regions(t).empty());
  EXPECT_EQ(t.cells[0][0].text, "written");
}

TEST(TableGrid, FillFromRowsResizesTheGrid) {
  Table t = merged(3, 2, {0, 0, 1, 2});
  // Distinct heights show that the added row copies the last one, 3.
  t.row_heights = {1, 2, 3};
  t.cells[1][0].formula = "=A1";
  // One row is kept and three are written, giving four rows; the widest row sets three columns.
  fill_table_from_rows(t, 1, {{"a", "b", "c"}, {"d"}, {"e"}});
  ASSERT_EQ(t.row_heights, (std::vector<double>{1, 2, 3, 3}));
  EXPECT_EQ(t.col_widths.size(), 3u);
  EXPECT_EQ(t.cells[1][0].text, "a");
  EXPECT_FALSE(t.cells[1][0].formula);
  // The row {"d"} is padded with empty texts up to the grid width.
  EXPECT_EQ(t.cells[2][1].text, "");
  EXPECT_EQ(t.cells[3][0].text, "e");
  // The table has no title, so the kept merge stays two columns wide although the grid now has
  // three.
  EXPECT_EQ(collect_merge_regions(t), std::vector<MergeRegion>({{0, 0, 1, 2}}));

  // Starting at 0 keeps no row, so the merge anchored in row 0 goes too and the grid shrinks to 1
  // × 1.
  fill_table_from_rows(t, 0, {{"only"}});
  EXPECT_EQ(t.row_heights.size(), 1u);
  EXPECT_EQ(t.col_widths.size(), 1u);
  EXPECT_TRUE(collect_merge_regions(t).empty());

  Table empty;
  // Without a last row or column to copy, the sizes fall back to 5/3 of the table's text height
  // and a width of 2.5.
  empty.row_heights.clear();
  empty.col_widths.clear();
  empty.cells.clear();
  fill_table_from_rows(empty, 0, {{"x", "y"}});
  EXPECT_NEAR(empty.row_heights[0], 5.0 * empty.text_height / 3.0, 1e-12);
  EXPECT_EQ(empty.col_widths, (std::vector<double>{2.5, 2.5}));
}

TEST(TableGrid, FillFromRowsKeepsTheRowsAboveTheStart) {
  // Title and header kept; a merge of the header spanning 4 columns is cut to 3; the
  // merge anchored in a replaced row goes with the row.
  Table t = grid(4, 4);
  t.title = true;
  t.header = true;
  apply_merge_regions(t, {{0, 0, 1, 4}, {1, 0, 1, 4}, {2, 1, 2, 2}});
  // One formula sits in a kept row and one in a replaced row; only the second may be lost.
  t.cells[1][0].formula = "=1";
  t.cells[3][0].formula = "=2";
  t.cells[3][1].text_height = 9.0;
  // Rows 0 and 1 are kept and two are written, so the table still has four rows, while its width
  // drops from four columns to three.
  fill_table_from_rows(t, 2, {{"a", "b", "c"}, {"d"}});
  EXPECT_EQ(t.row_heights.size(), 4u);
  EXPECT_EQ(t.col_widths.size(), 3u);
  // The title's merge is rebuilt over all three columns, and the header's is clipped from 4 to 3
  // when applied.
  EXPECT_EQ(collect_merge_regions(t), (std::vector<MergeRegion>{{0, 0, 1, 3}, {1, 0, 1, 3}}));
  EXPECT_EQ(t.cells[1][0].formula, "=1");
  EXPECT_FALSE(t.cells[3][0].formula);
  EXPECT_FALSE(t.cells[3][1].text_height);
  EXPECT_EQ(column_texts(t, 0), (std::vector<std::string>{"0,0", "1,0", "a", "d"}));

  // A start past the end appends; an empty file leaves one empty row and one column.
  fill_table_from_rows(t, 99, {{"e"}});
  // The start is pulled back to 4, the row count, so "e" becomes row 4. Its single field also
  // narrows the grid to one column, which is why only column 0 is compared.
  EXPECT_EQ(column_texts(t, 0), (std::vector<std::string>{"0,0", "1,0", "a", "d", "e"}));
  fill_table_from_rows(t, 1, {});
  // One kept row plus the one blank row that stands in for the empty input.
  EXPECT_EQ(t.row_heights.size(), 2u);
  EXPECT_EQ(t.col_widths.size(), 1u);
  EXPECT_EQ(t.cells[1][0].text, "");
  EXPECT_TRUE(collect_merge_regions(t).empty());  // a one-column title is not merged
}

}  // namespace
}  // namespace quodra::doc
