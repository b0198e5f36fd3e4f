// ACAD_TABLE records as other programs and this one write them: grid limits, row and
// column sizes, cell texts, merges and heights, and the program's table-wide values.
#include <gtest/gtest.h>

#include <vector>

#include "io/dxf_read/entity_record.h"

namespace quodra::io {
namespace {

using dxf::DxfPair;

// The budget is a copy, so each call starts afresh and what is left of it is lost; the test of the
// shared budget calls read_table_geometry itself.
doc::Table read_table(std::vector<DxfPair> pairs, std::uint64_t budget = 4'000'000) {
  return read_table_geometry(pairs, budget);
}

// The number of 171 markers is given apart from the grid size, so a test can claim more cells than
// the record holds.
std::vector<DxfPair> grid(std::int64_t rows, std::int64_t cols, std::int64_t markers) {
  std::vector<DxfPair> p = {DxfPair::text(100, "AcDbTable"), DxfPair::integer(91, rows), DxfPair::integer(92, cols)};
  for (std::int64_t i = 0; i < markers; ++i) p.push_back(DxfPair::integer(171, 1));
  return p;
}

TEST(TableRecord, SizesAndGridLimits) {
  // There is no AcDbTable marker or 171 here, so the whole list is read as the head. The heights 0
  // and -2 are not positive and become 0.27; the second column has no 142 and is filled up with
  // 2.5.
  doc::Table t = read_table({DxfPair::integer(91, 3), DxfPair::integer(92, 2), DxfPair::real(141, 1),
                             DxfPair::real(141, 0), DxfPair::real(141, -2), DxfPair::real(142, 5)});
  EXPECT_EQ(t.row_heights, (std::vector<double>{1, 0.27, 0.27}));
  EXPECT_EQ(t.col_widths, (std::vector<double>{5, 2.5}));
  EXPECT_EQ(t.cells.size(), 3u);
  EXPECT_EQ(t.cells[0].size(), 2u);
  // Whole-number pairs serve as sizes too, and a 141 beyond the row count is ignored.
  EXPECT_EQ(read_table({DxfPair::integer(91, 1), DxfPair::integer(141, 2), DxfPair::integer(141, 3)}).row_heights,
            std::vector<double>{2});

  struct Case {
    std::int64_t rows, cols, markers;
    std::size_t rows_read;
  };
  // 2000 x 600 is over the limit of 1,000,000 cells. 200 x 100 is 20,000, and above 10,000 a grid
  // needs a marker for each cell: 50 are too few, 20,000 are enough.
  for (const Case& c : {Case{2000, 600, 0, 0}, Case{200, 100, 50, 0}, Case{200, 100, 20000, 200}})
    EXPECT_EQ(read_table(grid(c.rows, c.cols, c.markers)).cells.size(), c.rows_read) << c.rows << "x" << c.cols;

  // The budget is shared by the tables of one file.
  std::uint64_t budget = 10;
  std::vector<DxfPair> nine = grid(3, 3, 9);
  // The insertion point stands before the AcDbTable marker, as it is looked up in the whole record
  // and not just in the part after the marker.
  nine.insert(nine.begin(), DxfPair::real(10, 7));
  EXPECT_EQ(read_table_geometry(nine, budget).cells.size(), 3u);
  EXPECT_EQ(budget, 1u);
  // The first read took 9 of 10. This one needs 9 with 1 left, so it returns early and takes
  // nothing from the budget.
  doc::Table over = read_table_geometry(nine, budget);
  EXPECT_TRUE(over.cells.empty()) << "past the budget only the insertion point is kept";
  EXPECT_EQ(over.insert.x, 7);
  EXPECT_FALSE(over.title || over.header) << "the empty default table claims no title or header row";
  EXPECT_EQ(budget, 1u);
}

TEST(TableRecord, CellsMergesAndHeights) {
  std::vector<DxfPair> p = grid(2, 4, 0);
  auto cell = [&](std::initializer_list<DxfPair> c) {
    p.push_back(DxfPair::integer(171, 1));
    p.insert(p.end(), c);
  };
  // The text is the 2 and 3 pieces followed by the 1. Of the heights, 2.5 is replaced by the later
  // 0.4, and the 9 is passed over because it lies between 301 and 304.
  cell({DxfPair::text(2, "AB"), DxfPair::text(3, "CD"), DxfPair::text(1, "EF"), DxfPair::integer(176, 1),
        DxfPair::integer(175, 4), DxfPair::real(140, 2.5), DxfPair::integer(301, 1), DxfPair::real(140, 9),
        DxfPair::integer(304, 1), DxfPair::real(140, 0.4)});
  // None of these four cells has a merge: 1 x 1 covers only itself, 0 and -1 are no row counts,
  // and the last has no 175. The heights 0 and 2e9 are out of range.
  cell({DxfPair::text(1, "X"), DxfPair::integer(176, 1), DxfPair::integer(175, 1), DxfPair::real(140, 0)});
  cell({DxfPair::integer(176, 0), DxfPair::integer(175, 3), DxfPair::real(140, 2e9)});
  cell({DxfPair::integer(176, -1), DxfPair::integer(175, 2)});
  cell({DxfPair::integer(176, 2)});
  doc::Table t = read_table(p);
  ASSERT_EQ(t.cells.size(), 2u);
  EXPECT_EQ(t.cells[0][0].text, "ABCDEF");
  EXPECT_EQ(t.cells[0][0].merged, std::make_pair(1u, 4u));
  EXPECT_EQ(t.cells[0][0].text_height, 0.4);
  EXPECT_EQ(t.cells[0][1].text, "X");
  for (int c = 1; c < 4; ++c) {
    EXPECT_FALSE(t.cells[0][c].merged) << c;
    EXPECT_FALSE(t.cells[0][c].text_height) << c;
  }
  EXPECT_FALSE(t.cells[1][0].merged);
  EXPECT_EQ(t.cells[1][3], doc::TableCell{}) << "cells the record lacks are empty";
  EXPECT_TRUE(t.title) << "without the program's values a first cell across the table is a title";
  EXPECT_FALSE(t.header);
  EXPECT_EQ(t.style, "Standard");
}

TEST(TableRecord, ProgramTableValues) {
  std::vector<DxfPair> p = grid(1, 1, 1);
  // The first 1000 after "TABLE" is the style name, so "Custom" must come before "TABLEX".
  p.insert(p.end(), {DxfPair::text(1001, "VANTEL"), DxfPair::text(1000, "TABLE"), DxfPair::integer(1070, 1),
                     DxfPair::integer(1070, 0), DxfPair::real(1040, 0.25), DxfPair::text(1000, "Custom"),
                     DxfPair::text(1000, "TABLEX"), DxfPair::text(1000, R"({"v":1,"rows":["Title","extra"]})")});
  doc::Table t = read_table(p);
  EXPECT_TRUE(t.title);
  EXPECT_FALSE(t.header);
  EXPECT_EQ(t.text_height, 0.25);
  EXPECT_EQ(t.style, "Custom");
  EXPECT_EQ(t.row_styles, std::vector<std::string>{"Title"}) << "cut to the grid's rows";
  // Fourth from the end is the 1040 height, so adding pairs to the list above moves it. A height
  // of -1 falls back to 0.18.
  p[p.size() - 4] = DxfPair::real(1040, -1);
  EXPECT_EQ(read_table(p).text_height, 0.18);
}

}  // namespace
}  // namespace quodra::io
