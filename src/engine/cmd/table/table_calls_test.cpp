// The structured table calls: what they build and edit, and what they refuse.
#include <gtest/gtest.h>

#include "doc/table/table_grid.h"
#include "engine/cmd/table/table_test_support.h"

namespace quodra::engine {
namespace {

using testing::TableFixture;

// Spells out the whole refusal text, so the tests compare the call's name and the exact wording
// and not just that an error came back.
std::string inv(std::string_view id, std::string_view message) {
  return "invalid parameters for `" + std::string(id) + "`: " + std::string(message);
}

// at() throws for a row that does not exist, which fails the test instead of reading past the end.
std::vector<std::string> row_texts(const doc::Table& t, std::size_t row) {
  std::vector<std::string> out;
  for (const doc::TableCell& c : t.cells.at(row)) out.push_back(c.text);
  return out;
}

using TableCalls = TableFixture;

TEST_F(TableCalls, CreateFromCellsTitleAndHeader) {
  // With nothing but a point, the table is one cell, and the point gets a z of 0.
  const doc::Table& bare = table(make({{"at", {1, 2}}}));
  EXPECT_EQ(bare.cells.size(), 1u);
  EXPECT_EQ(bare.col_widths.size(), 1u);
  EXPECT_EQ(bare.insert, (doc::Vec3{1, 2, 0}));

  // The point may also be given as text. The second row is one cell short and is filled up with an
  // empty text.
  const doc::Table& two = table(make({{"at", "3,4"}, {"cells", Json::array({Json::array({"a", "b"}), Json::array({"c"})})}}));
  ASSERT_EQ(two.cells.size(), 2u);
  EXPECT_EQ(row_texts(two, 1), (std::vector<std::string>{"c", ""}));

  // Strings go into cells as they are, without added quotes; other values are written as JSON
  // text, so null becomes "null" and the inner array "[1,2]".
  Json mixed = Json::array({"A", 1.5, true, nullptr, 5, "say \"hi\"", Json::array({1, 2})});
  // 250 values are more than the 200 columns a table may have. The surplus is dropped without an
  // error, which leaves "199" as the last text.
  Json wide = Json::array();
  for (int i = 0; i < 250; ++i) wide.push_back(i);
  // The string in place of a row still takes up a row, with empty cells. The header treats a
  // number differently from the cells: its 5 becomes an empty text.
  const doc::Table& texts =
      table(make({{"at", {0, 0}}, {"cells", {mixed, "not a row", wide}}, {"header", {5, "h"}}, {"title", "T"}}));
  ASSERT_EQ(texts.cells.size(), 5u);  // title, header, three data rows
  EXPECT_EQ(texts.col_widths.size(), 200u);
  EXPECT_EQ(texts.cells[0][0].text, "T");
  EXPECT_EQ(row_texts(texts, 1)[0], "");
  EXPECT_EQ(row_texts(texts, 1)[1], "h");
  const std::vector<std::string> first = row_texts(texts, 2);
  EXPECT_EQ(std::vector<std::string>(first.begin(), first.begin() + 7),
            (std::vector<std::string>{"A", "1.5", "true", "null", "5", "say \"hi\"", "[1,2]"}));
  EXPECT_EQ(row_texts(texts, 3)[0], "");
  EXPECT_EQ(row_texts(texts, 4)[199], "199");
  // A text that looks like a formula stays a text.
  const doc::Table& eq = table(make({{"at", {0, 0}}, {"cells", Json::array({Json::array({"=A1"})})}}));
  EXPECT_EQ(eq.cells[0][0].text, "=A1");
  // Only table.set looks for a leading "=" in a text; creating a table does not.
  EXPECT_FALSE(eq.cells[0][0].formula);

  // Zero rows leave just the title row.
  const doc::Table& title_only = table(make({{"at", {0, 0}}, {"rows", 0}, {"cols", 3}, {"title", "Only"}}));
  EXPECT_EQ(title_only.cells.size(), 1u);
  EXPECT_TRUE(title_only.title);
  // Without a title, zero rows still produce a table of one row, so no table comes out empty.
  EXPECT_EQ(table(make({{"at", {0, 0}}, {"rows", 0}})).cells.size(), 1u);

  const doc::Table& sized = table(make({{"at", {0, 0}}, {"rows", 2}, {"cols", 3}, {"rowHeight", 1.5}, {"colWidth", 4}}));
  EXPECT_EQ(sized.row_heights, (std::vector<double>{1.5, 1.5}));
  EXPECT_EQ(sized.col_widths, (std::vector<double>{4, 4, 4}));
}

TEST_F(TableCalls, CreateTakesTheCurrentTableStyle) {
  doc::Drawing& d = doc::drawing_make_mut(doc().drawing);
  d.table_styles = {doc::TableStyle{"First", 1.0, 0.5, true, true, {}}, doc::TableStyle{"Big", 3.0, 0.0, true, true, {}}};
  // The style is found although the case differs: "big" selects "Big".
  d.header["CTABLESTYLE"] = std::string("big");
  const doc::Table& big = table(make({{"at", {0, 0}}}));
  EXPECT_EQ(big.style, "Big");
  // 3.0 times 5/3 is 5.0, the same ratio table_insert_row_api uses for a table without rows. The
  // tolerance allows for rounding.
  EXPECT_NEAR(big.row_heights[0], 5.0, 1e-12);
  // The drawing is fetched again because the table made in between may have replaced the one that
  // d refers to.
  doc::drawing_make_mut(doc().drawing).header["CTABLESTYLE"] = std::string("missing");
  // A style name that matches nothing falls back to the first style in the list.
  EXPECT_EQ(table(make({{"at", {0, 0}}})).style, "First");
}

TEST_F(TableCalls, CreateRefusals) {
  // The limits are written out as numbers, so a change of the constants shows up here.
  const std::string bounds = "rows must be \u2264 2000 and columns 1..=200";
  struct Case {
    Json args;
    std::string message;
  };
  // 2000 times 40 is 80000 bytes, well over the 65536 a cell may hold.
  const std::string long_text(doc::kMaxTableRows * 40, 'x');
  // Each case breaks a single rule and is otherwise valid, so the message shows which check
  // refused it.
  for (const Case& c : {Case{{{"rows", 1}}, "`at` ([x, y]) is required"},
                        {{{"at", {0, 0}}, {"cols", 0}}, bounds},
                        {{{"at", {0, 0}}, {"cols", 201}}, bounds},
                        {{{"at", {0, 0}}, {"rows", 2001}}, bounds},
                        {{{"at", {0, 0}}, {"rows", 5000000000u}}, bounds},
                        {{{"at", {0, 0}}, {"rowHeight", -1}}, "`rowHeight` must be positive"},
                        {{{"at", {0, 0}}, {"colWidth", 0}}, "`colWidth` must be positive"},
                        {{{"at", {0, 0}}, {"cells", Json::array({Json::array({long_text})})}},
                         "`cells`: a cell text may hold at most 65536 bytes"},
                        {{{"at", {0, 0}}, {"title", long_text}}, "`title`: a cell text may hold at most 65536 bytes"}})
    expect_refused("table", c.args, inv("table", c.message));
  // The largest table there is is built.
  const doc::Table& largest = table(make({{"at", {0, 0}}, {"rows", 2000}, {"cols", 200}}));
  // Both limits are inclusive: 2000 rows and 200 columns pass, while 2001 and 201 are refused
  // above.
  EXPECT_EQ(largest.cells.size(), 2000u);
  EXPECT_EQ(largest.cells.back().size(), 200u);
}

TEST_F(TableCalls, SetTextAndFormula) {
  // The cells of a grid hold their own position as text, such as "1,0", which lets the tests see
  // where a cell has moved.
  const std::string h = grid(3, 3);
  ASSERT_TRUE(call("table.set", {{"handle", h}, {"row", 0}, {"col", 1}, {"text", "plain"}}));
  EXPECT_EQ(table(h).cells[0][1].text, "plain");
  // The blank in front does not hide the formula, and it is not stored.
  ASSERT_TRUE(call("table.set", {{"handle", h}, {"row", 1}, {"col", 1}, {"text", " =A1+1"}}));
  EXPECT_EQ(table(h).cells[1][1].formula, "=A1+1");
  // The formula wins over the text given with it. It is stored trimmed, with "=" added and its
  // letters unchanged.
  ASSERT_TRUE(call("table.set", {{"handle", h}, {"row", 2}, {"col", 0}, {"formula", " Sum(A1:A2) "}, {"text", "x"}}));
  EXPECT_EQ(table(h).cells[2][0].formula, "=Sum(A1:A2)");
  // A number is not accepted as a text here: the cell ends up empty instead of showing "5", and
  // the formula set above is gone.
  ASSERT_TRUE(call("table.set", {{"handle", h}, {"row", 1}, {"col", 1}, {"text", 5}}));
  EXPECT_EQ(table(h).cells[1][1].text, "");
  EXPECT_FALSE(table(h).cells[1][1].formula);

  // The merge starts at (1, 0) and covers (2, 1), so a text set at the covered cell lands in the
  // first cell of the merge.
  ASSERT_TRUE(call("table.merge", {{"handle", h}, {"row", 1}, {"col", 0}, {"rows", 2}, {"cols", 2}}));
  ASSERT_TRUE(call("table.set", {{"handle", h}, {"row", 2}, {"col", 1}, {"text", "into the anchor"}}));
  EXPECT_EQ(table(h).cells[1][0].text, "into the anchor");
}

// A text set in a cell too narrow for it wraps there, and its row grows to hold the lines;
// the other rows keep their height.
TEST_F(TableCalls, ARowGrowsToHoldAWrappedText) {
  const std::string h = grid(3, 2);
  const std::vector<double> before = table(h).row_heights;
  // The number of W's follows the column width, so the text stays long if the grid's columns get
  // wider.
  const double narrow = table(h).col_widths[0];
  ASSERT_TRUE(call("table.set", {{"handle", h}, {"row", 1}, {"col", 0},
                                 {"text", "FLANGE FL-150-06 " + std::string(static_cast<std::size_t>(narrow), 'W')}}));
  const std::vector<double> after = table(h).row_heights;
  ASSERT_EQ(after.size(), before.size());
  EXPECT_GT(after[1], before[1]);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[2], before[2]);
}

// Covers the ways to name a table: a number, a hexadecimal text with a blank and a plus sign in
// front, or the selection when there is no handle.
TEST_F(TableCalls, FindingTheTable) {
  const std::string h = grid(2, 2);
  const doc::Handle handle = *doc::parse_hex_handle(h);
  const doc::Handle line = add(doc::Line{{0, 0, 0}, {1, 1, 0}});
  ASSERT_TRUE(call("table.set", {{"handle", handle.value}, {"row", 0}, {"col", 0}, {"text", "by number"}}));
  ASSERT_TRUE(call("table.set", {{"handle", " +" + h}, {"row", 0}, {"col", 1}, {"text", "by text"}}));
  // The selected line comes first, yet the table is found: selected objects that are not tables
  // are passed over.
  set_selection(s, {line, handle});
  ASSERT_TRUE(call("table.set", {{"row", 1}, {"col", 0}, {"text", "selected"}}));
  // A null handle counts as none, so this call uses the selection too.
  ASSERT_TRUE(call("table.set", {{"handle", nullptr}, {"row", 1}, {"col", 1}, {"text", "null"}}));
  EXPECT_EQ(row_texts(table(h), 0), (std::vector<std::string>{"by number", "by text"}));
  EXPECT_EQ(row_texts(table(h), 1), (std::vector<std::string>{"selected", "null"}));

  // With only a line selected, there is no table left to fall back on.
  set_selection(s, {line});
  const Json cell = {{"row", 0}, {"col", 0}};
  // Adds the handle to a valid cell position, so that only the handle can be the reason for the
  // refusal.
  auto with = [&](Json extra) {
    Json args = cell;
    args.update(extra);
    return args;
  };
  expect_refused("table.set", cell, inv("table.set", "`handle` of a table is required"));
  expect_refused("table.set", with({{"handle", 1.5}}),
                 inv("table.set", "`handle`: 1.5 is not an object handle (a hex string such as \"1A2\")"));
  expect_refused("table.set", with({{"handle", "zz"}}),
                 inv("table.set", "`handle`: \"zz\" is not an object handle (a hex string such as \"1A2\")"));
  // A handle of another kind of object gets the same message as one that leads to no table at all.
  expect_refused("table.set", with({{"handle", doc::handle_hex(line)}}), inv("table.set", "object is not a table"));
  expect_refused("table.set", with({{"handle", "FFFFFF"}}), inv("table.set", "object is not a table"));

  // The copy sits on a layer that is then locked. This refusal comes without the "invalid
  // parameters" prefix, since the parameters themselves are fine.
  const doc::Handle locked = add(doc::EntityKind(table(h)), "frozen");
  lock_layer("frozen");
  expect_refused("table.insertrow", {{"handle", doc::handle_hex(locked)}}, "The object is on a locked layer.");
}

TEST_F(TableCalls, CellPositionsAndFormulaChecks) {
  const std::string h = grid(2, 3);
  // A null leaves the parameter out altogether; the other values are passed as given.
  auto at = [&](Json row, Json col) {
    Json args = {{"handle", h}, {"text", "x"}};
    if (!row.is_null()) args["row"] = row;
    if (!col.is_null()) args["col"] = col;
    return args;
  };
  expect_refused("table.set", at(nullptr, 0), inv("table.set", "`row` is required"));
  // Only unsigned whole numbers count as a position. A negative number, the floating-point 1.0 and
  // the text "1" are all reported as if the parameter were missing.
  expect_refused("table.set", at(-1, 0), inv("table.set", "`row` is required"));
  expect_refused("table.set", at(1.0, 0), inv("table.set", "`row` is required"));
  expect_refused("table.set", at("1", 0), inv("table.set", "`row` is required"));
  expect_refused("table.set", at(0, nullptr), inv("table.set", "`col` is required"));
  // Positions start at 0, so row 2 and column 3 are the first ones outside a table of two rows and
  // three columns.
  expect_refused("table.set", at(2, 0), inv("table.set", "cell (2, 0) is outside the 2\u00d73 table"));
  expect_refused("table.set", at(0, 3), inv("table.set", "cell (0, 3) is outside the 2\u00d73 table"));
  Json long_text = at(0, 0);
  // One byte over the limit.
  long_text["text"] = std::string(65537, 'y');
  expect_refused("table.set", long_text, inv("table.set", "`text`: a cell text may hold at most 65536 bytes"));
  Json long_formula = at(0, 0);
  // The formula has no "=" of its own, so the message shows it with the one that was added. Only
  // that part is compared, which leaves the error code in front of it open.
  long_formula["formula"] = "1" + std::string(1100, '+');
  const HandlerResult r = call("table.set", long_formula);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().text().find(": not a formula Quodra can evaluate: =1++") != std::string::npos) << r.error().text();
}

TEST_F(TableCalls, RowsAndColumns) {
  const std::string h = grid(3, 2);
  // Neither value is refused: row 99 becomes the end of the table, and the height of -1 gives way
  // to that of the last row.
  ASSERT_TRUE(call("table.insertrow", {{"handle", h}, {"row", 99}, {"height", -1}}));
  EXPECT_EQ(table(h).row_heights.size(), 4u);
  EXPECT_EQ(table(h).row_heights[3], table(h).row_heights[2]);
  // Inserting at 0 pushes the old first row to index 1, where its texts are found unchanged.
  ASSERT_TRUE(call("table.insertrow", {{"handle", h}, {"row", 0}, {"height", 2.5}}));
  EXPECT_EQ(table(h).row_heights[0], 2.5);
  EXPECT_EQ(row_texts(table(h), 1), (std::vector<std::string>{"0,0", "0,1"}));
  ASSERT_TRUE(call("table.deleterow", {{"handle", h}, {"row", 0}}));
  ASSERT_TRUE(call("table.insertcol", {{"handle", h}, {"col", 1}, {"width", 7}}));
  EXPECT_EQ(table(h).col_widths[1], 7);
  // The width is not a number and no column is given, so the new column goes last with the width
  // of the one before it.
  ASSERT_TRUE(call("table.insertcol", {{"handle", h}, {"width", "wide"}}));
  EXPECT_EQ(table(h).col_widths.back(), table(h).col_widths[2]);
  // Removes the empty column of width 7; the empty text that remains at the end belongs to the
  // column appended after it.
  ASSERT_TRUE(call("table.deletecol", {{"handle", h}, {"col", 1}}));
  EXPECT_EQ(row_texts(table(h), 0), (std::vector<std::string>{"0,0", "0,1", ""}));

  const std::string one = grid(1, 1);
  // Row 0 exists, but it is the only one, so it has to stay.
  expect_refused("table.deleterow", {{"handle", one}, {"row", 0}},
                 inv("table.deleterow", "no such row (a table keeps at least one row)"));
  // Three rows, two inserted and one deleted make four, so index 4 is just past the end.
  expect_refused("table.deleterow", {{"handle", h}, {"row", 4}},
                 inv("table.deleterow", "no such row (a table keeps at least one row)"));
  expect_refused("table.deleterow", {{"handle", h}}, inv("table.deleterow", "`row` is required"));
  expect_refused("table.deletecol", {{"handle", one}, {"col", 0}},
                 inv("table.deletecol", "no such column (a table keeps at least one column)"));
  expect_refused("table.deletecol", {{"handle", h}, {"col", -1}}, inv("table.deletecol", "`col` is required"));

  // A table at both limits, so neither a row nor a column can be added.
  const std::string full = make({{"at", {0, 0}}, {"rows", 2000}, {"cols", 200}});
  expect_refused("table.insertrow", {{"handle", full}}, inv("table.insertrow", "too many rows"));
  expect_refused("table.insertcol", {{"handle", full}}, inv("table.insertcol", "too many columns"));
}

TEST_F(TableCalls, MergeAndUnmerge) {
  const std::string h = grid(3, 3);
  // From row 1 only two of the three rows are left, so 10 is cut to 2; the missing `cols` counts
  // as 1. The texts of the merged cells are joined with a blank.
  ASSERT_TRUE(call("table.merge", {{"handle", h}, {"row", 1}, {"col", 0}, {"rows", 10}}));
  EXPECT_EQ(table(h).cells[1][0].merged, (std::pair<std::uint32_t, std::uint32_t>{2, 1}));
  EXPECT_EQ(table(h).cells[1][0].text, "1,0 2,0");
  // A span of 0 counts as 1, and 5 columns are cut to the 2 that remain from column 1.
  ASSERT_TRUE(call("table.merge", {{"handle", h}, {"row", 0}, {"col", 1}, {"rows", 0}, {"cols", 5}}));
  EXPECT_EQ(table(h).cells[0][1].merged, (std::pair<std::uint32_t, std::uint32_t>{1, 2}));
  // From the last corner there is room for one row and one column, so nothing would be merged.
  expect_refused("table.merge", {{"handle", h}, {"row", 2}, {"col", 2}, {"rows", 3}},
                 inv("table.merge", "merge at least two cells (`rows` / `cols`)"));
  // The position is checked before the spans, so the message is about the cell.
  expect_refused("table.merge", {{"handle", h}, {"row", 3}, {"col", 0}, {"rows", 2}},
                 inv("table.merge", "cell (3, 0) is outside the 3\u00d73 table"));

  // (2, 0) is a covered cell, not the first one, and still undoes the whole merge that starts at
  // (1, 0).
  ASSERT_TRUE(call("table.unmerge", {{"handle", h}, {"row", 2}, {"col", 0}}));
  EXPECT_FALSE(table(h).cells[1][0].merged);
  // (2, 2) lies in no merge: the call succeeds, and the merge at (0, 1) is untouched.
  EXPECT_TRUE(call("table.unmerge", {{"handle", h}, {"row", 2}, {"col", 2}}));
  EXPECT_TRUE(table(h).cells[0][1].merged);
}

TEST_F(TableCalls, EachCallIsOneUndoStep) {
  const std::size_t steps = doc().undo.steps.size();
  const std::uint64_t changes = doc().change_counter;
  const std::string h = grid(2, 2);
  // A copy, not a reference, so that it keeps the state before the next two edits.
  const doc::Table made = table(h);
  ASSERT_TRUE(call("table.insertrow", {{"handle", h}}));
  ASSERT_TRUE(call("table.merge", {{"handle", h}, {"row", 0}, {"col", 0}, {"cols", 2}}));
  // Three calls, three steps: the create, the insert and the merge.
  EXPECT_EQ(doc().undo.steps.size(), steps + 3);
  EXPECT_EQ(doc().change_counter, changes + 3);
  EXPECT_EQ(doc().undo.steps.back().label, "Merge Cells");
  // Two undos take back the merge and the insert but not the create, so the table is still there
  // and equals the copy.
  ASSERT_TRUE(run_command_handler(s, "undo", Json::object()));
  ASSERT_TRUE(run_command_handler(s, "undo", Json::object()));
  EXPECT_EQ(table(h), made);
}

TEST_F(TableCalls, FormulasFollowEditsAndRecalculate) {
  // The explicit arrays matter: nlohmann::json reads a brace list of pairs that start with a
  // string as an object, so {{"1", "2"}, {"3", ""}} would not be two rows.
  const std::string h = make({{"at", {0, 0}}, {"cells", Json::array({Json::array({"1", "2"}), Json::array({"3", ""})})}});
  // A1, B1 and A2 hold 1, 2 and 3, so B2 shows 6.
  ASSERT_TRUE(call("table.set", {{"handle", h}, {"row", 1}, {"col", 1}, {"formula", "A1+B1+A2"}}));
  EXPECT_EQ(table(h).cells[1][1].text, "6");
  // A new first row and first column move the formula from (1, 1) to (2, 2), and its references
  // move along: A1+B1+A2 becomes B2+C2+B3 with the same result.
  ASSERT_TRUE(call("table.insertrow", {{"handle", h}, {"row", 0}}));
  ASSERT_TRUE(call("table.insertcol", {{"handle", h}, {"col", 0}}));
  EXPECT_EQ(table(h).cells[2][2].formula, "=B2+C2+B3");
  EXPECT_EQ(table(h).cells[2][2].text, "6");
  // This cell is now B2, the former A1. 10 + 2 + 3 gives 15 without a separate recalculation.
  ASSERT_TRUE(call("table.set", {{"handle", h}, {"row", 1}, {"col", 1}, {"text", "10"}}));
  EXPECT_EQ(table(h).cells[2][2].text, "15");
  // Deletes the row that holds B2 and C2. The formula moves up to (1, 2) and has lost cells it
  // refers to.
  ASSERT_TRUE(call("table.deleterow", {{"handle", h}, {"row", 1}}));
  EXPECT_EQ(table(h).cells[1][2].text, "#REF");

  // The "=" makes this text a formula, and one that cannot be parsed is refused instead of being
  // stored as text.
  const HandlerResult refused = call("table.set", {{"handle", h}, {"row", 0}, {"col", 0}, {"text", "=1+*2"}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), inv("table.set", "#SYNTAX: not a formula Quodra can evaluate: =1+*2"));
  // A formula that refers to its own cell is well formed, so the call succeeds and the error
  // appears as the cell's text.
  ASSERT_TRUE(call("table.set", {{"handle", h}, {"row", 0}, {"col", 0}, {"formula", "=A1"}}));
  EXPECT_EQ(table(h).cells[0][0].text, "#CYCLE");
}

TEST_F(TableCalls, RecalcStoresOnlyChangedTables) {
  doc::Table t = table(make({{"at", {0, 0}}, {"cells", Json::array({Json::array({"2", "3"})})}}));
  // Writing the field directly skips the evaluation that table.set brings, which is how the old
  // "3" stays next to a formula worth 2 * 4 = 8.
  t.cells[0][1].formula = "=A1*4";  // its text is stale
  const doc::Handle second = add(doc::EntityKind(t));
  const doc::Handle third = add(doc::EntityKind(t));
  // Naming the second table leaves the third one stale for the next step.
  EXPECT_EQ(*call("table.recalc", {{"handle", doc::handle_hex(second)}}), (Json{{"changed", 1}}));
  EXPECT_EQ(table(doc::handle_hex(second)).cells[0][1].text, "8");
  EXPECT_EQ(table(doc::handle_hex(third)).cells[0][1].text, "3");
  // A number is no handle here: every table is recalculated, and only the stale one changes.
  EXPECT_EQ(*call("table.recalc", {{"handle", second.value}}), (Json{{"changed", 1}}));
  EXPECT_EQ(table(doc::handle_hex(third)).cells[0][1].text, "8");
  // Comparing the pointer, not the contents, shows that a recalculation without changes does not
  // even replace the drawing; it adds no undo step either.
  const DrawingPtr settled = doc().drawing;
  const std::size_t steps = doc().undo.steps.size();
  EXPECT_EQ(*call("table.recalc", Json::object()), (Json{{"changed", 0}}));
  EXPECT_EQ(doc().drawing, settled);
  EXPECT_EQ(doc().undo.steps.size(), steps);
}

TEST_F(TableCalls, RecalcCounts) {
  EXPECT_EQ(*call("table.recalc", Json::object()), (Json{{"changed", 0}}));
  grid(2, 2);
  const DrawingPtr before = doc().drawing;
  // The number is not read as a handle, so all tables are recalculated; the grid has no formulas,
  // and nothing changes.
  EXPECT_EQ(*call("table.recalc", {{"handle", 5}}), (Json{{"changed", 0}}));
  // A well-formed handle that leads to no table is not an error here, unlike in table.set: the
  // count is just 0.
  EXPECT_EQ(*call("table.recalc", {{"handle", "FFFF"}}), (Json{{"changed", 0}}));
  EXPECT_EQ(doc().drawing, before);
}

}  // namespace
}  // namespace quodra::engine
