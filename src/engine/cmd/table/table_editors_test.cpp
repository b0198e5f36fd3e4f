// Cell styles, data links and break settings applied through the table edit pipeline.
#include <gtest/gtest.h>

#include "doc/table/table_grid.h"
#include "engine/cmd/table/table_editors.h"
#include "engine/cmd/table/table_test_support.h"

namespace quodra::engine {
namespace {

using TableEditors = testing::TableFixture;

// Calls the table editors directly on tables stored in a test drawing and reads each table back
// after the edit. Within a test the steps build on one another: the same table is edited
// repeatedly, and an expected value often includes what earlier steps left behind. Moving or
// removing a step can therefore change the results of later ones.
constexpr std::string_view kId = "table.cellstyle";

TEST_F(TableEditors, CellStylesOfRowsAndBlocks) {
  const std::string h = grid(4, 3);
  std::vector<doc::TableStyle> styles = {doc::standard_table_style()};
  doc::table_style_put_cell_style(styles[0], doc::CellStyle{.name = "Note", .text_height = 0.3});
  // `args` is taken by value so that the handle can be added to each call's own copy.
  auto apply = [&](Json args, std::string_view name) {
    args["handle"] = h;
    return apply_table_cell_style(s, args, kId, styles, name);
  };
  // "note" finds the style "Note" because case is ignored, and it is stored as typed.
  ASSERT_TRUE(apply({{"handle", h}, {"row", 1}, {"col", 0}}, "note"));
  EXPECT_EQ(table(h).cells[1][0].style, "note");
  // Rows 1 and 2 take the style and row 0 gets an empty name in front of them. The cell styled in
  // the step before loses its own style.
  ASSERT_TRUE(apply({{"row", 1}, {"rows", 2}}, "Header"));
  EXPECT_EQ(table(h).row_styles, (std::vector<std::string>{"", "Header", "Header"}));
  EXPECT_EQ(table(h).cells[1][0].style, "");
  // Clearing the only styled rows leaves nothing but empty names, which are trimmed away
  // completely.
  ASSERT_TRUE(apply({{"row", 1}, {"rows", 2}}, ""));
  EXPECT_TRUE(table(h).row_styles.empty());

  // Only rows 2 and 3 exist from there on, so 50 is cut to 2 and the list ends at 4 names.
  ASSERT_TRUE(apply({{"row", 2}, {"rows", 50}}, "data"));
  EXPECT_EQ(table(h).row_styles.size(), 4u);
  // Without `row` the edit starts at row 0, and a span of 0 counts as 1, so just the first row
  // changes.
  ASSERT_TRUE(apply({{"rows", 0}}, "Title"));
  EXPECT_EQ(table(h).row_styles, (std::vector<std::string>{"Title", "", "data", "data"}));
  // From column 1 of 3 there is room for two columns, so 9 is cut to 2 and column 0 stays
  // untouched.
  ASSERT_TRUE(apply({{"row", 3}, {"col", 1}, {"cols", 9}}, "Note"));
  EXPECT_EQ(table(h).cells[3][0].style, "");
  EXPECT_EQ(table(h).cells[3][1].style, "Note");
  EXPECT_EQ(table(h).cells[3][2].style, "Note");

  const DrawingPtr before = doc().drawing;
  struct Case {
    Json args;
    std::string name;
    std::string message;
  };
  // The grid has 4 rows and 3 columns, so row 4 and column 3 are the first positions outside it.
  for (const Case& c : {Case{{{"row", 0}}, "Missing", "table style Standard has no cell style Missing (it has Title, Header, Data, Note)"},
                        {{{"row", 4}}, "Data", "row 4 is outside the table"},
                        {{{"row", 0}, {"col", 3}}, "Data", "column 3 is outside the table"}}) {
    HandlerResult r = apply(c.args, c.name);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), CommandError::invalid_params(std::string(kId), c.message));
  }
  // None of the refused edits may have stored a drawing.
  EXPECT_EQ(doc().drawing, before);

  // With no rows at all, even the default row 0 has to be refused before any cell is indexed.
  doc::Table rowless = table(h);
  rowless.row_heights.clear();
  rowless.cells.clear();
  const doc::Handle empty = add(doc::EntityKind(rowless));
  HandlerResult r = apply_table_cell_style(s, {{"handle", doc::handle_hex(empty)}}, kId, styles, "Data");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), CommandError::invalid_params(std::string(kId), "row 0 is outside the table"));
}

TEST_F(TableEditors, DataLink) {
  // A title row and two data rows make 3 rows, so the default link start is 1, just below the
  // title.
  const std::string titled = make({{"at", {0, 0}}, {"rows", 2}, {"title", "T"}});
  const Json args = {{"handle", titled}};
  ASSERT_TRUE(set_table_data_link(s, args, "datalink", "parts.csv", std::nullopt));
  EXPECT_EQ(table(titled).data_link, (doc::DataLink{"parts.csv", 1}));
  // 99 is cut to the row count, 3.
  ASSERT_TRUE(set_table_data_link(s, args, "datalink", "parts.csv", 99));
  EXPECT_EQ(table(titled).data_link->start_row, 3u);

  std::pair<std::uint64_t, std::uint64_t> size;
  // Three data rows from row 1 on fill rows 1 to 3, so the table grows from 3 rows to 4 and the
  // title in row 0 is kept.
  ASSERT_TRUE(refresh_table_from_data_link(s, args, "datalinkupdate", 1, {{"a", "b"}, {"c"}, {"d"}}, size));
  EXPECT_EQ(size, (std::pair<std::uint64_t, std::uint64_t>{4, 2}));
  EXPECT_EQ(table(titled).cells[3][0].text, "d");
  EXPECT_EQ(table(titled).cells[0][0].text, "T");

  ASSERT_TRUE(clear_table_data_link(s, args, "datalink"));
  EXPECT_FALSE(table(titled).data_link);
  const std::string plain = grid(2, 2);
  // Without a title row the link starts at row 0.
  ASSERT_TRUE(set_table_data_link(s, {{"handle", plain}}, "datalink", "p.csv", std::nullopt));
  EXPECT_EQ(table(plain).data_link->start_row, 0u);
}

TEST_F(TableEditors, Breaks) {
  const std::string h = grid(3, 2);
  const Json args = {{"handle", h}};
  // No `enabled` is given: the positive height alone switches the breaks on, and the other
  // settings come from the defaults.
  ASSERT_TRUE(apply_table_breaks(s, args, "table.break", {.height = 10.0}));
  ASSERT_TRUE(table(h).breaks);
  EXPECT_TRUE(table(h).breaks->enabled);
  EXPECT_TRUE(table(h).breaks->repeat_top);
  EXPECT_EQ(table(h).breaks->spacing, 0.5);

  // `enabled` must be given here, since a height of 0 alone would leave the breaks on. With both
  // back at their defaults the record is dropped.
  ASSERT_TRUE(apply_table_breaks(s, {{"handle", h}, {"enabled", false}}, "table.break", {.height = 0.0}));
  EXPECT_FALSE(table(h).breaks);

  // Offsets cannot be set through `apply_table_breaks`, which can only clear them, so a table that
  // already has one is added directly.
  doc::Table with_offsets = table(h);
  with_offsets.breaks = doc::absent_table_breaks();
  with_offsets.breaks->offsets = {{1, 2}};
  const std::string moved = doc::handle_hex(add(doc::EntityKind(with_offsets)));
  // A false `resetPositions` acts like an absent one and the offset stays. No height is given, so
  // `enabled` remains false.
  ASSERT_TRUE(apply_table_breaks(s, {{"handle", moved}, {"resetPositions", false}, {"repeatBottom", true}},
                                 "table.break", {.direction = doc::BreakDirection::Down, .spacing = 2.0}));
  const doc::TableBreak& b = *table(moved).breaks;
  EXPECT_EQ(b.offsets.size(), 1u);
  EXPECT_TRUE(b.repeat_bottom);
  EXPECT_FALSE(b.enabled);
  EXPECT_EQ(b.direction, doc::BreakDirection::Down);
  EXPECT_EQ(b.spacing, 2.0);
  // Each changed setting is put back and the offset is cleared, so the breaks equal the defaults
  // again and are removed.
  ASSERT_TRUE(apply_table_breaks(s, {{"handle", moved}, {"resetPositions", true}, {"repeatBottom", false}},
                                 "table.break", {.direction = doc::BreakDirection::Right, .spacing = 0.5}));
  EXPECT_FALSE(table(moved).breaks);
}

}  // namespace
}  // namespace quodra::engine
