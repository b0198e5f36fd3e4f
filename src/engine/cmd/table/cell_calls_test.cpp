// The table cell calls: cell styles of cells, the cell under a point, formulas, export,
// TABLEDIT and TABLEEXPORT typed, and the catalog entries.
#include "engine/cmd/table/cell_calls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "doc/entity/table_layout.h"
#include "engine/cmd/table/table_test_support.h"
#include "engine/session/catalog.h"

namespace quodra::engine {
namespace {

// Runs the table cell calls and the typed commands against a session and checks both the returned
// results and the tables stored in the drawing. The fixture adds helpers that compute a cell's
// centre for picks, build a table with title and header, and feed lines to the command line. Typed
// tests mix such lines with submitted points, handles and texts, and read the running command's
// prompt or the history between steps. Several cases build on edits made earlier in the same test,
// so their order matters. The last test checks the catalog entries in a session with no drawing.
struct TableCells : testing::TableFixture {
  // The centre of a cell of a table at the origin.
  static geom::Vec2 centre(const doc::Table& t, std::size_t row, std::size_t col) {
    // Starts at the top left corner of the table. Columns add to x and rows subtract from y,
    // because the table grows downwards.
    double x = t.insert.x, y = t.insert.y;
    for (std::size_t c = 0; c < col; ++c) x += t.col_widths[c];
    for (std::size_t r = 0; r < row; ++r) y -= t.row_heights[r];
    return {x + t.col_widths[col] / 2, y - t.row_heights[row] / 2};
  }
  // A title, a header and `data` rows of two columns; the first column holds the row numbers.
  std::string titled(std::size_t data) {
    Json cells = Json::array();
    // Numbering starts at 1 below the title and header, so with four data rows table row 2 holds
    // "1" and row 5 holds "4".
    for (std::size_t r = 0; r < data; ++r) cells.push_back({std::to_string(r + 1), "x"});
    return make({{"at", {0, 0}}, {"title", "T"}, {"header", {"N", "X"}}, {"cells", cells}});
  }
  void type(const std::vector<std::string>& lines) {
    // The result is dropped because the tests judge a line by the state it leaves in the session.
    for (const std::string& line : lines) (void)submit_typed_line(s, line);
  }
};

TEST_F(TableCells, CellStyleOfCellsAndRows) {
  const std::string h = grid(5, 3);
  // The name is trimmed and matched without regard to case. A count of 1000 rows is cut at the
  // table's end, leaving rows 3 and 4 of five, and the column given as a string is ignored, so
  // whole rows are styled.
  ASSERT_TRUE(call("table.cellstyle", {{"handle", h}, {"style", " title "}, {"row", 3}, {"rows", 1000}, {"col", "2"}}));
  EXPECT_EQ(table(h).row_styles, (std::vector<std::string>{"", "", "", "title", "title"}));
  // A column count of 0 still styles one cell: column 1 changes and column 2 does not.
  ASSERT_TRUE(call("table.cellstyle", {{"handle", h}, {"style", "Header"}, {"row", 3}, {"col", 1}, {"cols", 0}}));
  EXPECT_EQ(table(h).cells[3][1].style, "Header");
  EXPECT_EQ(table(h).cells[3][2].style, "");
  // Clearing whole rows also removes the style set on cell 3,1 itself. With no styled row left,
  // the row list becomes empty rather than a list of blanks.
  ASSERT_TRUE(call("table.cellstyle", {{"handle", h}, {"style", nullptr}, {"row", 3}, {"rows", 2}}));
  EXPECT_TRUE(table(h).row_styles.empty());
  EXPECT_EQ(table(h).cells[3][1].style, "");

  expect_refused("table.cellstyle", {{"handle", h}}, "invalid parameters for `table.cellstyle`: `style` (cell style name) is required");
  expect_refused("table.cellstyle", {{"handle", h}, {"style", 3}},
                 "invalid parameters for `table.cellstyle`: `style` must be a cell style name");
  expect_refused("table.cellstyle", {{"handle", h}, {"style", "Totals"}},
                 "invalid parameters for `table.cellstyle`: table style Standard has no cell style Totals (it has "
                 "Title, Header, Data)");
}

TEST_F(TableCells, EditByPointOrByCell) {
  const std::string first = grid(3, 3);
  const std::string second = grid(3, 3);  // the same place, later in draw order
  const geom::Vec2 p = centre(table(first), 2, 1);
  // Both tables cover the point, and the one made first is expected.
  EXPECT_EQ(table_cell_at_point(s, p), (TableCellHit{*doc::parse_hex_handle(first), 2, 1}));
  // The point wins over the explicit handle, row and column: the text lands in cell 2,1 of the
  // first table, and cell 0,0 of the second keeps its original "0,0".
  ASSERT_TRUE(call("tabledit", {{"handle", second}, {"row", 0}, {"col", 0}, {"at", {p.x, p.y}}, {"text", "hit"}}));
  EXPECT_EQ(table(first).cells[2][1].text, "hit");
  EXPECT_EQ(table(second).cells[0][0].text, "0,0");
  // A point that is not a two-number list is ignored.
  ASSERT_TRUE(call("tabledit", {{"handle", second}, {"row", 0}, {"col", 0}, {"at", {p.x, p.y, 0}}, {"text", "=1+2"}}));
  // The evaluated result is stored as the cell's text, and the source is kept beside it in
  // `formula`.
  EXPECT_EQ(table(second).cells[0][0].text, "3");
  EXPECT_EQ(table(second).cells[0][0].formula, "=1+2");
  expect_refused("tabledit", {{"at", {500, 500}}, {"text", "x"}},
                 "invalid parameters for `tabledit`: no table cell at that point");
  // An object is not a point list, so it is ignored. The call then lacks a row, and the refusal
  // names `table.set`, where the arguments end up.
  expect_refused("tabledit", {{"handle", first}, {"at", {{"x", 1}}}, {"text", "x"}},
                 "invalid parameters for `table.set`: `row` is required");
}

TEST_F(TableCells, BrokenTableIsPickedInEveryPart) {
  const std::string h = grid(6, 2);
  const double row = table(h).row_heights[0];
  // A height of three and a half rows holds three whole rows, so the six rows split into two
  // parts.
  ASSERT_TRUE(call("table.break", {{"handle", h}, {"height", row * 3.5}}));
  const auto parts = doc::table_fragments(table(h));
  ASSERT_EQ(parts.size(), 2u);
  // The second part stands to the right and shows rows 3 to 5 from its top.
  const geom::Vec2 p{parts[1].origin.x + table(h).col_widths[0] / 2, parts[1].origin.y - row / 2};
  const auto hit = table_cell_at_point(s, p);
  ASSERT_TRUE(hit);
  // The hit must give the row's index in the whole table, which is 3 here, and not its place
  // within the second part.
  EXPECT_EQ(hit->row, parts[1].rows[0]);
  EXPECT_EQ(hit->col, 0u);
}

TEST_F(TableCells, Formulas) {
  const std::string h = titled(4);  // rows: title 0, header 1, data 2..5
  // Thirty columns reach past Z, so that references with two letters are covered: column 26 is AA.
  const std::string plain = grid(3, 30);
  struct Case {
    std::string table;
    Json args;
    std::string formula;
  };
  // With a title and a header the default range starts at row 2, so row 5 gives B3:B5. The plain
  // table starts at row 0, so row 1 gives the single cell B1:B1. Blanks around names, ranges and
  // cells are dropped.
  const Case cases[] = {
      {h, {{"row", 5}, {"col", 1}}, "=Sum(B3:B5)"},
      {h, {{"row", 5}, {"col", 0}, {"function", " Average "}}, "=Average(A3:A5)"},
      {h, {{"row", 5}, {"col", 0}, {"function", "max"}, {"range", " A3:A4 "}}, "=Max(A3:A4)"},
      {plain, {{"row", 1}, {"col", 1}}, "=Sum(B1:B1)"},
      {plain, {{"row", 2}, {"col", 26}, {"function", "count"}}, "=Count(AA1:AA2)"},
      {h, {{"row", 5}, {"col", 1}, {"function", "cell"}, {"cell", " $a$3 "}}, "=$a$3"},
      {h, {{"row", 5}, {"col", 1}, {"function", "equation"}, {"expression", "A3*2"}}, "=A3*2"},
      {h, {{"row", 5}, {"col", 1}, {"function", "equation"}, {"expression", "=A3*2"}}, "=A3*2"},
  };
  for (const Case& c : cases) {
    Json args = c.args;
    args["handle"] = c.table;
    HandlerResult r = call("table.formula", args);
    ASSERT_TRUE(r) << args.dump() << " " << r.error().text();
    EXPECT_EQ((*r)["formula"], c.formula);
    EXPECT_EQ((*r)["handle"], c.table);
    // Checks the drawing as well as the result, since the result could echo a formula that was not
    // stored.
    EXPECT_EQ(table(c.table).cells[args["row"]][args["col"]].formula, c.formula);
  }
  // The last formula written to this cell was the maximum of A3:A4, whose cells hold 1 and 2.
  EXPECT_EQ(table(h).cells[5][0].text, "2");
  const std::string p = "invalid parameters for `table.formula`: ";
  // Row 2 is the first data row, so nothing above it can be summed. In the plain table below the
  // same holds for row 0.
  expect_refused("table.formula", {{"handle", h}, {"row", 2}, {"col", 1}}, p + "`range` is required (no data cells above this one)");
  expect_refused("table.formula", {{"handle", plain}, {"row", 0}, {"col", 1}}, p + "`range` is required (no data cells above this one)");
  // The message shows the name in lower case because it is lowered before it is matched.
  expect_refused("table.formula", {{"handle", h}, {"row", 3}, {"col", 1}, {"function", "Median"}},
                 p + "unknown function median (sum, average, count, min, max, cell, equation)");
  // One reference has row zero, which does not exist, and the other has its digits before the
  // letter.
  for (const char* bad : {"A0", "7A"})
    expect_refused("table.formula", {{"handle", h}, {"row", 3}, {"col", 1}, {"function", "cell"}, {"cell", bad}},
                   p + "invalid cell " + bad);
  expect_refused("table.formula", {{"handle", h}, {"row", 3}, {"col", 1}, {"function", "cell"}}, p + "`cell` (e.g. \"A1\") is required");
  expect_refused("table.formula", {{"handle", h}, {"row", 3}, {"col", 1}, {"function", "equation"}}, p + "`expression` is required");
  // A float, a string and a negative number do not count as an unsigned row and are reported as if
  // the row were missing.
  for (const Json& row : {Json(2.0), Json("2"), Json(-1)})
    expect_refused("table.formula", {{"handle", h}, {"row", row}, {"col", 1}}, p + "`row` is required");
}

TEST_F(TableCells, ExportToTheResultAndToAFile) {
  const std::string h = grid(2, 2);
  // Puts a comma into a cell so that the quoting below has work to do.
  ASSERT_TRUE(call("table.set", {{"handle", h}, {"row", 0}, {"col", 1}, {"text", "c,d"}}));
  // A path of blanks counts as no path, so the text is only returned.
  HandlerResult r = call("tableexport", {{"handle", h}, {"path", "   "}});
  ASSERT_TRUE(r);
  // Each cell contains the separator here, so each one is quoted. Every line ends in a carriage
  // return and line feed, the last one included.
  EXPECT_EQ((*r)["csv"], "\"0,0\",\"c,d\"\r\n\"1,0\",\"1,1\"\r\n");
  EXPECT_EQ((*r)["rows"], 2);
  EXPECT_EQ((*r)["cols"], 2);
  EXPECT_FALSE(r->contains("path"));
  // With a tab as separator the commas are plain text, and the quotes disappear.
  EXPECT_EQ((*call("tableexport", {{"handle", h}, {"separator", "tab"}}))["csv"], "0,0\tc,d\r\n1,0\t1,1\r\n");

  // The process id keeps test runs at the same time from sharing a file.
  const auto file = std::filesystem::temp_directory_path() / ("quodra_export_" + std::to_string(::getpid()) + ".csv");
  r = call("tableexport", {{"handle", h}, {"separator", ";"}, {"path", " " + file.string() + " "}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["message"], "Table exported to " + file.string() + ".");
  // Opened in binary so that the line ends are compared exactly as written, without translation.
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "0,0;c,d\r\n1,0;1,1\r\n");
  std::filesystem::remove(file);

  const std::string p = "invalid parameters for `tableexport`: ";
  // Separators are matched exactly, so a trailing blank or upper case is refused.
  for (const char* bad : {"|", "tab ", "TAB"})
    expect_refused("tableexport", {{"handle", h}, {"separator", bad}},
                   p + "unsupported separator " + Json(bad).dump() + " (\",\", \";\" or tab)");
  const std::string missing = "/nonexistent-folder/x.csv";
  HandlerResult w = call("tableexport", {{"handle", h}, {"path", missing}});
  ASSERT_FALSE(w);
  // Only the start is compared, because the reason after the path comes from the failed write and
  // may differ between systems.
  EXPECT_TRUE(w.error().text().starts_with(p + missing + ": ")) << w.error().text();
  // The handle names a real entity of another kind, which is a different case from a handle that
  // names nothing.
  const std::string line = doc::handle_hex(add(doc::EntityKind(doc::Line{})));
  expect_refused("tableexport", {{"handle", line}}, p + "object is not a table");
}

TEST_F(TableCells, ExportSuggestsAFileBesideTheDrawing) {
  // A drawing without a path has no folder to suggest, so the bare name is used.
  EXPECT_EQ(default_export_path(&doc()), "table.csv");
  doc().path = "/plans/site.dwg";
  EXPECT_EQ(default_export_path(&doc()), "/plans/site.csv");
  doc().path = "/plans/site";
  EXPECT_EQ(default_export_path(&doc()), "/plans/site.csv");
}

TEST_F(TableCells, TableditTyped) {
  // Twenty-eight columns make the last one AB, which puts a column with two letters in the prompt.
  const std::string h = grid(2, 28);
  const doc::Table t = table(h);
  type({"tabledit", ""});
  EXPECT_FALSE(s.running);  // Enter before a pick cancels

  // The miss is echoed and the command goes on running, so the next point is still taken as its
  // pick.
  type({"tabledit", "500,500"});
  EXPECT_EQ(s.history.back(), "No table cell there.");
  const geom::Vec2 ab1 = centre(t, 0, 27);
  (void)submit_input(s, CommandInput::point(ab1.x, ab1.y));
  ASSERT_TRUE(s.running);
  const geom::Vec2 other = centre(t, 1, 0);
  (void)submit_input(s, CommandInput::point(other.x, other.y));  // a second point changes nothing
  // Still AB1, which shows that the second point did not replace the first pick.
  EXPECT_EQ(s.running->command->prompt(s).text, "Enter text for cell AB1 (=formula)");
  EXPECT_EQ(s.running->command->prompt(s).default_keyword, "0,27");
  (void)submit_input(s, CommandInput::text("=Sum(A1:A"));
  ASSERT_TRUE(s.running);  // refused, the cell stays picked
  (void)submit_input(s, CommandInput::text("=1+1"));
  EXPECT_FALSE(s.running);
  // The formula typed after the refusal reached the cell that was picked before it.
  EXPECT_EQ(table(h).cells[0][27].formula, "=1+1");

  type({"tabledit"});
  (void)submit_input(s, CommandInput::point(ab1.x, ab1.y));
  // The default is now the formula's source and not its result, 2.
  EXPECT_EQ(s.running->command->prompt(s).default_keyword, "=1+1");
  const DrawingPtr before = doc().drawing;
  (void)submit_input(s, CommandInput::enter());
  EXPECT_FALSE(s.running);
  // Compares the drawing pointers: Enter on the default must leave the very same drawing in place,
  // not an equal new one.
  EXPECT_EQ(doc().drawing, before);
}

TEST_F(TableCells, TableexportTyped) {
  const std::string h = grid(1, 1);
  const auto file = std::filesystem::temp_directory_path() / ("quodra_typed_" + std::to_string(::getpid()) + ".csv");
  type({"tableexport"});
  (void)submit_input(s, CommandInput::handles({add(doc::EntityKind(doc::Line{}))}));
  // The wrong kind of object is echoed, and the command still waits for a table.
  EXPECT_EQ(s.history.back(), "The object is not a table.");
  // A click on the table picks it through the selection.
  const geom::Vec2 p = centre(table(h), 0, 0);
  (void)submit_input(s, CommandInput::point(p.x, p.y));
  // The prompt has moved on to the file name, which shows that the click chose the table.
  EXPECT_EQ(s.running->command->prompt(s).default_keyword, "table.csv");
  (void)submit_input(s, CommandInput::text(file.string()));
  EXPECT_FALSE(s.running);
  EXPECT_EQ(s.history.back(), "Table exported to " + file.string() + ".");
  EXPECT_TRUE(std::filesystem::exists(file));
  std::filesystem::remove(file);

  // A file that cannot be written ends the command with the reason.
  type({"tableexport"});
  (void)submit_input(s, CommandInput::point(p.x, p.y));
  (void)submit_input(s, CommandInput::text("/nonexistent-folder/x.csv"));
  // Unlike a refused text in TABLEDIT, a failed write does not leave the command running.
  EXPECT_FALSE(s.running);
  EXPECT_TRUE(s.history.back().starts_with("invalid parameters for `tableexport`: /nonexistent-folder/x.csv: "))
      << s.history.back();
}

TEST(TableCellCatalog, EntriesFollowTheTableFamilyAndNeedADrawing) {
  const Catalog& catalog = command_catalog();
  std::vector<std::string_view> ids;
  for (const CommandSpec& entry : catalog.entries) ids.push_back(entry.id);
  const auto at = std::find(ids.begin(), ids.end(), "table.unmerge");
  ASSERT_NE(at, ids.end());
  // Takes the nine entries after `table.unmerge`, so the comparison below fixes both their
  // presence and their order.
  const std::vector<std::string_view> after(at + 1, std::min(at + 10, ids.end()));
  EXPECT_EQ(after, (std::vector<std::string_view>{"tablestyle.cellstyle", "table.cellstyle", "table.formula", "table.recalc",
                                                  "tabledit", "tableexport", "table.break", "datalink", "datalinkupdate"}));
  // A new session has no drawing, so each precondition must return its reason for refusing.
  Session s = new_session();
  for (std::string_view id : after) {
    const CommandSpec* entry = find_command(catalog, id);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->precondition(s), "no drawing open") << id;
    EXPECT_TRUE(entry->edits_drawing) << id;
    // These entries can be typed at the command line and need a factory; the others in the list
    // are calls only and must have none.
    const bool typed = id == "tablestyle.cellstyle" || id == "tabledit" || id == "tableexport" || id == "table.break" ||
                       id == "datalinkupdate";
    EXPECT_EQ(entry->factory != nullptr, typed) << id;
  }
}

}  // namespace
}  // namespace quodra::engine
