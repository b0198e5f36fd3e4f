// table.break, datalink and datalinkupdate called and typed, with linked files on disk.
#include "engine/cmd/table/table_links.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/cmd/table/cell_calls.h"
#include "engine/cmd/table/table_test_support.h"

namespace quodra::engine {
namespace {

namespace fs = std::filesystem;

// Runs the break and link commands against a live session, partly as structured calls and partly
// as typed lines, and compares the tables, echoes and error texts that result. Each test has its
// own temporary folder, named from the process id and the test's name so that parallel runs do not
// share files, and removed at the end. The base SetUp has to run first, since it makes the drawing
// the helpers work on. Some linked tables are made by datalink, others by copying a table, setting
// its data_link by hand and adding the copy, which allows links such as a relative path.
struct TableLinks : testing::TableFixture {
  fs::path folder;
  void SetUp() override {
    TableFixture::SetUp();
    folder = fs::temp_directory_path() / ("quodra_links_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  // Binary mode keeps line ends and byte marks exactly as given. An existing file of that name is
  // overwritten, which the update test relies on, and the temporary stream is closed before the
  // path is returned.
  std::string file(const std::string& name, std::string_view bytes) {
    const fs::path p = folder / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  // Takes several lines and hides the fixture's own one-line type. Results are dropped, so the
  // tests look at the history and the running command instead.
  void type(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) (void)submit_typed_line(s, line);
  }
  std::vector<std::string> column(const std::string& h, std::size_t col) {
    std::vector<std::string> out;
    // Reading with at makes a row that has too few cells throw instead of reading past its end.
    for (const auto& row : table(h).cells) out.push_back(row.at(col).text);
    return out;
  }
};

TEST_F(TableLinks, BreakArgumentsAndParts) {
  const std::string h = grid(6, 2);
  const double row = table(h).row_heights[0];
  // A height of 0 passes the argument check but leaves the table without breaks, hence one part.
  HandlerResult r = call("table.break", {{"handle", h}, {"height", 0}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["parts"], 1);
  EXPECT_FALSE(table(h).breaks);
  // Two whole rows fit into 2.5 row heights, so six rows make 3 parts. The direction is also given
  // with blanks and a capital, which must not matter.
  r = call("table.break", {{"handle", h}, {"height", row * 2.5}, {"direction", " Down "}, {"enabled", "yes"}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["parts"], 3);
  EXPECT_EQ(table(h).breaks->direction, doc::BreakDirection::Down);
  // The number 3 as direction and the null height are passed over, so Down from the call before
  // remains.
  ASSERT_TRUE(call("table.break", {{"handle", h}, {"heights", Json::array()}, {"direction", 3}, {"height", nullptr}}));
  EXPECT_EQ(table(h).breaks->direction, doc::BreakDirection::Down);

  const std::string p = "invalid parameters for `table.break`: ";
  struct Case {
    Json args;
    std::string message;
  };
  // 1e13 lies above the limit of 1e12. The messages echo values as JSON prints them: a double with
  // its fraction, the integer -1 without one, a string in its quotes.
  for (const Case& c : {Case{{{"height", 1e13}}, "invalid height: 10000000000000.0"},
                        Case{{{"height", -1}}, "invalid height: -1"},
                        Case{{{"spacing", "wide"}}, "invalid spacing: \"wide\""},
                        Case{{{"heights", {1, -1}}}, "`heights` must be non-negative numbers"},
                        Case{{{"heights", "10"}}, "invalid heights: \"10\""},
                        Case{{{"direction", "Up"}}, "invalid direction up (right, left, down)"}}) {
    Json args = c.args;
    args["handle"] = h;
    expect_refused("table.break", args, p + c.message);
  }
  // Entries past the first thousand are not looked at.
  Json many = Json::array();
  for (int i = 0; i < 1000; ++i) many.push_back(1);
  many.push_back("ignored");
  r = call("table.break", {{"handle", h}, {"heights", many}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(table(h).breaks->heights.size(), 1000u);
}

TEST_F(TableLinks, TablebreakTyped) {
  const std::string h = grid(6, 2);
  const double row = table(h).row_heights[0];
  type({"table.break"});
  ASSERT_TRUE(s.running);
  // No keywords yet, because the command is still asking for the table; Off appears once one is
  // chosen.
  EXPECT_TRUE(s.running->command->prompt(s).keywords.empty());
  (void)submit_input(s, CommandInput::handles({*doc::parse_hex_handle(h)}));
  EXPECT_EQ(s.running->command->prompt(s).keywords, std::vector<std::string>{"Off"});
  // Each refused answer must leave the command running, or the next one would not reach it.
  for (const char* bad : {"0", "-5", "tall"}) {
    type({bad});
    EXPECT_EQ(s.history.back(), "Requires a positive number or Off.") << bad;
  }
  // Three whole rows fit into 3.5 row heights, so six rows make 2 parts.
  type({std::to_string(row * 3.5)});
  EXPECT_EQ(s.history.back(), "Table in 2 part(s).");
  EXPECT_FALSE(s.running);
  type({"table.break"});
  (void)submit_input(s, CommandInput::handles({*doc::parse_hex_handle(h)}));
  // The break record stays on the table with enabled false, so the table counts as one part again
  // without losing the record.
  type({"O"});
  EXPECT_EQ(s.history.back(), "Table in 1 part(s).");
  EXPECT_FALSE(table(h).breaks->enabled);

  // A break the table cannot take ends the command with the reason.
  const doc::Handle locked = add(doc::EntityKind(table(h)), "frozen");
  type({"table.break"});
  (void)submit_input(s, CommandInput::handles({locked}));
  // Locked only after the table was chosen, so that the refusal comes from the edit and not from
  // the choosing.
  lock_layer("frozen");
  type({"10"});
  EXPECT_EQ(s.history.back(), "The object is on a locked layer.");
  EXPECT_FALSE(s.running);
}

TEST_F(TableLinks, LinkImportAndUpdate) {
  const std::string h = make({{"at", {0, 0}}, {"rows", 2}, {"cols", 2}, {"title", "Parts"}});
  // The byte order mark, the semicolons and the CRLF line ends must all be gone from the cells,
  // which are compared exactly below.
  const std::string path = file("parts.csv", "\xEF\xBB\xBFname;qty\r\nbolt;4\r\nnut;12\r\n");
  HandlerResult r = call("datalink", {{"handle", h}, {"path", " " + path + " "}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(*r, (Json{{"handle", h}, {"rows", 4}, {"cols", 2}}));
  EXPECT_EQ(column(h, 0), (std::vector<std::string>{"Parts", "name", "bolt", "nut"}));
  // The title fills row 0, so without a startRow the link begins at row 1, and three file lines
  // give the 4 rows above.
  EXPECT_EQ(table(h).data_link, (doc::DataLink{path, 1}));
  EXPECT_EQ(table(h).cells[0][0].merged, (std::pair<std::uint32_t, std::uint32_t>{1, 2}));

  // One line fewer than before: the refresh has to shrink the table from 4 rows to 3, not leave
  // the old last row behind.
  file("parts.csv", "name;qty\nwasher;100\n");
  // Neither entry names a table, yet the list is present, so the call must not fall back to every
  // linked table.
  r = call("datalinkupdate", {{"handles", {"zz", 5}}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["message"], "0 data link(s) updated.");
  r = call("datalinkupdate", Json::object());
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["updated"], 1);
  EXPECT_EQ(column(h, 0), (std::vector<std::string>{"Parts", "name", "washer"}));

  ASSERT_TRUE(call("datalink", {{"handle", h}, {"remove", true}}));
  EXPECT_FALSE(table(h).data_link);
  // Removing a link that is already gone succeeds as well.
  EXPECT_EQ(*call("datalink", {{"handle", h}, {"remove", true}}), (Json{{"removed", true}}));
  expect_refused("datalink", {{"handle", h}, {"remove", false}},
                 "invalid parameters for `datalink`: `path` of a CSV file is required");
}

TEST_F(TableLinks, RelativeLinksFollowTheSavedDrawing) {
  const std::string h = grid(1, 1);
  // The comma stands before the tab, so a split at the wrong separator would put 1 into the second
  // cell instead of y.
  file("a.tsv", "x,1\ty\n");
  // Only the path is set; no drawing is written there, as the link needs just its folder.
  doc().path = (folder / "site.dwg").string();
  doc::Table linked = table(h);
  linked.data_link = doc::DataLink{"a.tsv", 0};
  const std::string other = doc::handle_hex(add(doc::EntityKind(linked)));
  HandlerResult r = call("datalinkupdate", {{"handle", other}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["updated"], 1);
  EXPECT_EQ(table(other).cells[0][1].text, "y");
}

TEST_F(TableLinks, ATypedPathIsStoredAbsolute) {
  const std::string h = grid(1, 1);
  file("rel.csv", "a\n");
  const std::filesystem::path before = std::filesystem::current_path();
  // The current folder belongs to the whole process. It is put back before the first assert,
  // because a failed assert leaves the test at once and TearDown deletes this folder.
  std::filesystem::current_path(folder);
  // The folder sub is never created, and the stored path must come out without it.
  HandlerResult r = call("datalink", {{"handle", h}, {"path", " ./sub/../rel.csv "}});
  std::filesystem::current_path(before);
  ASSERT_TRUE(r) << r.error().text();
  ASSERT_TRUE(table(h).data_link);
  EXPECT_EQ(table(h).data_link->path, (std::filesystem::absolute(folder) / "rel.csv").string());
  expect_refused("datalink", {{"handle", h}, {"path", "//server/share/a.csv"}},
                 "invalid parameters for `datalink`: //server/share/a.csv: the path is on another computer");
}

TEST_F(TableLinks, UnreadableFilesKeepTheCells) {
  const std::string h = grid(2, 2);
  // One byte over the limit, and below it a file exactly at the limit, which must still load.
  const std::string big = file("big.csv", std::string(kMaxDataLinkBytes + 1, 'a'));
  const std::string exact = file("exact.csv", std::string(kMaxDataLinkBytes, 'a'));
  const std::string missing = (folder / "missing.csv").string();
  const std::string p = "invalid parameters for `datalinkupdate`: ";

  ASSERT_TRUE(call("datalink", {{"handle", h}, {"path", exact}}));
  // With no separator and no line end, the whole file lands in a single cell.
  EXPECT_EQ(table(h).cells[0][0].text.size(), kMaxDataLinkBytes);

  HandlerResult r = call("datalink", {{"handle", h}, {"path", big}});
  ASSERT_FALSE(r);
  // The id is datalinkupdate although datalink was called, since both read the file through the
  // same function.
  EXPECT_EQ(r.error().text(), p + big + ": larger than 8 MB");
  r = call("datalink", {{"handle", h}, {"path", missing}});
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().text().starts_with(p + missing + ": ")) << r.error().text();

  // Bytes that are not UTF-8 read as U+FFFD; the text stays valid.
  const std::string latin = file("latin.csv", "caf\xE9,x\n");
  ASSERT_TRUE(call("datalink", {{"handle", h}, {"path", latin}}));
  EXPECT_EQ(table(h).cells[0][0].text, "caf\xEF\xBF\xBD");

  // Three links, one file gone: two updated, one error line.
  doc::Table base = table(h);
  for (const char* name : {"one.csv", "two.csv"}) {
    file(name, "v\n");
    base.data_link = doc::DataLink{(folder / name).string(), 0};
    add(doc::EntityKind(base));
  }
  base.data_link = doc::DataLink{missing, 0};
  add(doc::EntityKind(base));
  // The first table still links to this file, so four tables are linked now: two with a file and
  // two without.
  fs::remove(latin);
  r = call("datalinkupdate", Json::object());
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["updated"], 2);
  EXPECT_EQ((*r)["errors"].size(), 2u);  // the first table's file is gone too
  const std::string message = (*r)["message"];
  // The count line has no line break of its own, so each error adds exactly one.
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 2);

  doc::Table remote = table(h);
  remote.data_link = doc::DataLink{"//server/share/a.csv", 0};
  const std::string far = doc::handle_hex(add(doc::EntityKind(remote)));
  r = call("datalinkupdate", {{"handle", far}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["errors"][0], p + "//server/share/a.csv: not opened, the path is on another computer");
}

TEST_F(TableLinks, NoFileIsTouchedForTheAssistant) {
  const std::string h = grid(1, 1);
  const std::string path = file("v.csv", "fresh\n");
  doc::Table linked = table(h);
  linked.data_link = doc::DataLink{path, 0};
  const doc::Handle t = add(doc::EntityKind(linked));
  const fs::path out = folder / "out.csv";
  // Compared as a pointer at the end: the same pointer means the drawing was not replaced.
  const DrawingPtr before = doc().drawing;
  AssistantScope assistant(true);
  auto refreshed = update_table_data_link(s, t, true);
  ASSERT_FALSE(refreshed);
  EXPECT_EQ(refreshed.error().text(),
            "invalid parameters for `datalinkupdate`: " + path + ": Scrivel can't open or save files; ask the user.");
  HandlerResult exported = tableexport_api(s, {{"handle", h}, {"path", out.string()}});
  ASSERT_FALSE(exported);
  EXPECT_EQ(exported.error().text(), "invalid parameters for `tableexport`: " + out.string() +
                                         ": Scrivel can't open or save files; ask the user.");
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(doc().drawing, before);
}

TEST_F(TableLinks, DatalinkupdateTypedTakesTheSelection) {
  const std::string h = grid(1, 1);
  const std::string path = file("v.csv", "fresh\n");
  doc::Table linked = table(h);
  linked.data_link = doc::DataLink{path, 0};
  const doc::Handle t = add(doc::EntityKind(linked));
  // With a selection in place the command takes it and ends at once, without a prompt.
  doc().selection = {t};
  type({"datalinkupdate"});
  EXPECT_FALSE(s.running);
  EXPECT_EQ(s.history.back(), "1 data link(s) updated.");
  EXPECT_EQ(table(doc::handle_hex(t)).cells[0][0].text, "fresh");

  doc().selection.clear();
  type({"datalinkupdate"});
  ASSERT_TRUE(s.running);
  EXPECT_EQ(s.running->command->prompt(s).text, "Select objects");
  // The history already holds an "updated" line from the first run, so only what is added after
  // this point is searched.
  const std::size_t shown = s.history.size();
  type({""});
  // An empty selection ends the command without running the update.
  EXPECT_FALSE(s.running);
  for (std::size_t i = shown; i < s.history.size(); ++i) EXPECT_EQ(s.history[i].find("updated"), std::string::npos);
}

}  // namespace
}  // namespace quodra::engine
