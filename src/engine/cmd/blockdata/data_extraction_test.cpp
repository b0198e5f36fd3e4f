/*
 * Runs block references through the `dataextraction` handler, the typed command and
 * `extract_block_data` itself, and compares the returned grid, the bytes of the file and the
 * inserted table with exact values. The fixture gives each test a temporary directory of its own,
 * and `doors()` fills the drawing with a mix of references that several tests share. Whole grids
 * are compared in order, so the sorting of rows and columns is pinned along with their content.
 * Where an extraction must leave no trace, undo steps, the number of entities and the directory's
 * contents are checked too.
 */
#include "engine/cmd/blockdata/data_extraction.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <fstream>
#include <numbers>
#include <sstream>

#include <gtest/gtest.h>

#include "doc/drawing_lookup.h"
#include "engine/cmd/blockdata/blockdata_test_support.h"

namespace quodra::engine::testing {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF pairs as they stand in the file. A file that can't be opened reads as an
// empty string, the same as an empty file.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ExtractionTest : BlockDataFixture {
  fs::path dir;
  void SetUp() override {
    BlockDataFixture::SetUp();
    // The process id and the test's name keep test programs and tests that run at the same time
    // out of each other's directory.
    dir = fs::temp_directory_path() / ("quodra_extract_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  // GoogleTest calls this after a failed ASSERT too, so the directory also goes when a test stops
  // early.
  void TearDown() override { fs::remove_all(dir); }

  // DOOR (a line, an attribute W and a constant MAKER) twice with W=90 in model space and
  // once with W=80 in a layout; WINDOW without attributes; a reference of an anonymous
  // block, one of a block flagged anonymous and one of a missing block.
  void doors() {
    // MAKER is constant, so the references below carry no such attribute and its value can come
    // only from this definition.
    define("DOOR", {item(doc::Line{{0, 0, 0}, {1, 0, 0}}), item(attdef("W", "0")), item(attdef("MAKER", "ACME", true))});
    define("WINDOW", {item(doc::Line{{0, 0, 0}, {1, 0, 0}})});
    define("*U1", {item(doc::Line{{0, 0, 0}, {1, 0, 0}})});
    define("HIDDEN", {});
    doc::BlockDefinition& hidden = doc::make_block_unique(edit().blocks["HIDDEN"]);
    // The name has no leading asterisk, so only this flag can keep the block out of the rows.
    hidden.anonymous = true;
    // The lower-case tag here and the lower-case block name in the next reference must still land
    // in column W of DOOR, or the two would not combine.
    d1 = reference("DOOR", {1, 2}, {attrib("w", "90")}, "DOORS");
    d2 = reference("door", {3, 4}, {attrib("W", "90")});
    reference("WINDOW", {5, 6});
    reference("*U1", {0, 0});
    reference("HIDDEN", {0, 0});
    // With no definition behind it, the column NOTE can come only from the attribute on the
    // reference.
    reference("GHOST", {7, 8}, {attrib("NOTE", "a,b")});
    reference("DOOR", {9, 9}, {attrib("W", "80")}, "0", first_layout());
  }
  // Set by `doors()`; they name the two model space references with W=90.
  doc::Handle d1, d2;
};

TEST_F(ExtractionTest, CombinesEqualRowsAndCountsThemPerBlockAndValues) {
  doors();
  auto r = call("dataextraction", Json::object());
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["columns"], Json::parse(R"(["Count","Name","W","MAKER","NOTE"])"));
  // Five of the seven references count: 1 + 2 + 1 + 1, without the two anonymous ones. Rows sort
  // by name, then by value, so the layout's 80 precedes 90.
  EXPECT_EQ((*r)["rows"], Json::parse(R"([[1,"DOOR","80","ACME",""],[2,"DOOR","90","ACME",""],
                                          [1,"GHOST","","","a,b"],[1,"WINDOW","","",""]])"));
  EXPECT_FALSE(r->contains("file"));
  EXPECT_FALSE(r->contains("table"));
  EXPECT_EQ(undo_steps(), 0u);

  // Tags that name nothing leave the count per block name.
  auto by_name = call("dataextraction", {{"tags", "NOPE"}, {"blocks", "d*, win*"}});
  ASSERT_TRUE(by_name);
  // Without a tag column the W values no longer part the DOOR rows: 2 with 90 and 1 with 80 give
  // 3. The patterns ignore case and the blank after the comma.
  EXPECT_EQ((*by_name)["rows"], Json::parse(R"([[3,"DOOR"],[1,"WINDOW"]])"));
}

TEST_F(ExtractionTest, OneRowPerReferenceWithPlaceAndRotation) {
  doors();
  // Stored in radians, extracted in degrees: pi / 2 becomes 90, compared below with a tolerance.
  edit().model.edit(d2)->kind.get_if<doc::Insert>()->rotation = std::numbers::pi / 2;
  auto r = call("dataextraction", {{"combine", false}, {"blocks", "gh?st,DOOR"}, {"tags", "w"}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["columns"], Json::parse(R"(["Name","Handle","Layer","Position X","Position Y","Rotation","W"])"));
  ASSERT_EQ((*r)["rows"].size(), 4u);
  // DOOR comes first although the pattern names GHOST first: the order of the patterns does not
  // order the rows.
  EXPECT_EQ((*r)["rows"][0], Json::array({"DOOR", hex(d1), "DOORS", 1.0, 2.0, 0.0, "90"}));
  EXPECT_EQ((*r)["rows"][1][1], hex(d2));
  EXPECT_NEAR((*r)["rows"][1][5].get<double>(), 90.0, 1e-9);
  EXPECT_EQ((*r)["rows"][2][6], "80");
  // The handle is compared with itself because `doors()` keeps none for GHOST; the other cells are
  // the real check.
  EXPECT_EQ((*r)["rows"][3], Json::array({"GHOST", (*r)["rows"][3][1], "0", 7.0, 8.0, 0.0, ""}));

  // Only the given objects are examined, twice when given twice; none for an empty list.
  auto twice = call("dataextraction", {{"handles", Json::array({hex(d1), hex(d1), "FFFFF"})}, {"tags", "W"}});
  ASSERT_TRUE(twice);
  // The unknown handle FFFFF is passed over without an error.
  EXPECT_EQ((*twice)["rows"], Json::parse(R"([[2,"DOOR","90"]])"));
  auto none = call("dataextraction", {{"handles", Json::array()}});
  ASSERT_TRUE(none);
  EXPECT_EQ((*none)["rows"], Json::array());
  EXPECT_EQ((*none)["columns"], Json::parse(R"(["Count","Name"])"));
}

TEST_F(ExtractionTest, ConstantDefinitionsFillOnlyTagsTheReferenceLacks) {
  define("K", {item(attdef("Tag", "constant", true)), item(attdef("EXTRA", "e", true))});
  reference("K", {0, 0}, {attrib("tag", "own")});
  auto r = call("dataextraction", Json::object());
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["columns"], Json::parse(R"(["Count","Name","TAG","EXTRA"])"));
  // The reference's "tag" and the definition's "Tag" are one column, headed in upper case, and the
  // reference's own value wins over the constant.
  EXPECT_EQ((*r)["rows"], Json::parse(R"([[1,"K","own","e"]])"));
}

TEST_F(ExtractionTest, ArgumentsReadLeniently) {
  doors();
  // A text "false" is no boolean: combined. Blank blocks mean every block, a blank file
  // no file, a null point no table.
  auto r = call("dataextraction", {{"combine", "false"}, {"blocks", "  "}, {"file", " "}, {"at", nullptr}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["columns"][0], "Count");
  EXPECT_EQ((*r)["rows"].size(), 4u);
  EXPECT_FALSE(r->contains("file"));
  EXPECT_FALSE(r->contains("table"));
  // Unlike a text for `combine`, a text for `at` is an error and not ignored.
  auto bad = call("dataextraction", {{"at", "nowhere"}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().text(), "invalid parameters for `dataextraction`: `at` must be a point [x, y]");
}

TEST_F(ExtractionTest, WritesQuotedDelimitedFilesWithCrLf) {
  define("B", {item(attdef("V", ""))});
  reference("B", {0, 0}, {attrib("V", "a,b \"q\"")});
  reference("B", {0, 0}, {attrib("V", "tab\there")});
  reference("B", {0, 0}, {attrib("V", "two\nlines")});
  const std::string csv = (dir / "out.csv").string();
  auto r = call("dataextraction", {{"file", csv}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["file"], csv);
  // A comma, quote or line break puts a value in quotes, with inner quotes doubled; a tab does
  // not. The line feed inside a value stays bare, while rows end in CR LF.
  EXPECT_EQ(read_file(csv), "Count,Name,V\r\n1,B,\"a,b \"\"q\"\"\"\r\n1,B,tab\there\r\n1,B,\"two\nlines\"\r\n");

  const std::string txt = (dir / "out.TXT").string();
  ASSERT_TRUE(call("dataextraction", {{"file", txt}}));
  // The extension counts in any case and makes the tab the delimiter, so now the value holding a
  // tab is quoted.
  EXPECT_EQ(read_file(txt), "Count\tName\tV\r\n1\tB\t\"a,b \"\"q\"\"\"\r\n1\tB\t\"tab\there\"\r\n1\tB\t\"two\nlines\"\r\n");

  // A dot that begins the file name is no extension.
  const std::string dotted = (dir / ".txt").string();
  ASSERT_TRUE(call("dataextraction", {{"file", dotted}, {"blocks", "none"}}));
  // No block matches, so the header alone is written, and its comma shows that the name was not
  // taken as a .txt file.
  EXPECT_EQ(read_file(dotted), "Count,Name\r\n");
}

TEST_F(ExtractionTest, InsertsATableSizedToItsTexts) {
  define("B", {item(attdef("LONG", ""))});
  reference("B", {0, 0}, {attrib("LONG", std::string(120, 'x'))});
  auto r = call("dataextraction", {{"at", {10, 20}}, {"title", "Doors"}});
  ASSERT_TRUE(r) << r.error().text();
  ASSERT_TRUE(r->contains("table"));
  const doc::Entity* e = entity(handle_of((*r)["table"]));
  ASSERT_NE(e, nullptr);
  const doc::Table* t = e->kind.get_if<doc::Table>();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->insert.x, 10.0);
  ASSERT_EQ(t->col_widths.size(), 3u);
  doc::TableStyle style = doc::standard_table_style();
  if (const doc::TableStyle* s = doc::table_style_by_name(drawing(), "Standard")) style = *s;
  // Two margins, 0.9 of the text height per character, and one more text height: 5 characters give
  // 2 * margin + 5.5 * height, 80 give 2 * margin + 73 * height.
  auto width = [&](double n) { return 2 * style.margin + n * style.text_height * 0.9 + style.text_height; };
  EXPECT_DOUBLE_EQ(t->col_widths[0], width(5));   // "Count"
  EXPECT_DOUBLE_EQ(t->col_widths[2], width(80));  // 120 characters, held to 80
  EXPECT_EQ(undo_steps(), 1u);
}

TEST_F(ExtractionTest, RefusesWithoutChangingAnything) {
  define("B", {item(attdef("P", "")), item(attdef("Q", ""))});
  // All rows are equal apart from place and handle, so the calls below need `combine` false to
  // reach the size limit. Six fixed columns plus P and Q make 8.
  for (int i = 0; i < 1999; ++i) reference("B", {double(i), 0}, {attrib("P", "p"), attrib("Q", "q")});
  const std::size_t before = model_count();
  const fs::path csv = dir / "big.csv";
  auto big = call("dataextraction", {{"combine", false}, {"at", {0, 0}}, {"file", csv.string()}});
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().text(), "Too much data for a table (1999 rows, 8 columns).");
  EXPECT_FALSE(fs::exists(csv));
  EXPECT_EQ(model_count(), before);

  // A file that cannot be written: its message, no table, no leftover file.
  const std::string blocked = (dir / "missing" / "x.csv").string();
  // The pattern "none" keeps the grid small, so the size check passes and the failure comes from
  // the file.
  auto unwritable = call("dataextraction", {{"file", blocked}, {"at", {0, 0}}, {"blocks", "none"}});
  ASSERT_FALSE(unwritable);
  EXPECT_TRUE(unwritable.error().text().starts_with(blocked + ": ")) << unwritable.error().text();
  EXPECT_EQ(model_count(), before);
  EXPECT_TRUE(fs::is_empty(dir));

  // On behalf of the assistant (the catalog refuses the command itself; this is the
  // engine's own guard) no file is written, and so no table inserted.
  {
    // Ends with this block, so the last extraction below runs on the user's behalf again.
    AssistantScope assistant(true);
    const std::string refused = (dir / "refused.csv").string();
    auto r = extract_block_data(s, Json::object(), {.blocks = "none"}, refused, geom::Vec2{0, 0}, std::nullopt);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), refused + ": Scrivel can't open or save files; ask the user.");
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_EQ(model_count(), before);
  }

  // 1998 rows still make a table.
  doc::remove_entity_by_handle(edit(), drawing().model.chunks().back()->entities.back()->handle);
  auto fits = call("dataextraction", {{"combine", false}, {"at", {0, 0}}});
  ASSERT_TRUE(fits) << fits.error().text();
  EXPECT_TRUE(fits->contains("table"));
}

TEST(ExtractionCellText, RealsKeepFourDecimalsWithoutTrailingZeros) {
  const std::vector<std::pair<ExtractionValue, std::string>> cases{
      {12.5, "12.5"},
      {90.0, "90"},
      {2.00004, "2"},
      {-2.5, "-2.5"},
      {-0.00001, "0"},
      {1.23456, "1.2346"},
      {1e20, "100000000000000000000"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::nan(""), "NaN"},
      {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
      {std::string("007"), "007"}};
  // Zeros are cut only behind the point, so 1e20 keeps its own. The largest count would come out
  // as 18446744073709551616 if it passed through a double.
  for (const auto& [cell, text] : cases) EXPECT_EQ(extraction_cell_text(cell), text);
}

TEST_F(ExtractionTest, TypedRunAsksForWhatTheChosenOutputsNeed) {
  doors();
  const std::string path = (dir / "typed.csv").string();
  type("dataextraction");
  type("DOOR");
  type("No");
  type("Both");
  // Answers the insertion point, which is asked before the file name.
  click(50, 50);
  type(path);
  EXPECT_TRUE(fs::exists(path));
  // A reference to the live history, so the lines of the second run show up in it too.
  const auto& h = s.history;
  ASSERT_GE(h.size(), 2u);
  EXPECT_NE(std::find(h.begin(), h.end(), "3 rows extracted."), h.end());
  EXPECT_EQ(last_echo(), "Written to " + path + ".");
  // The step belongs to the table; the file adds none, as the second run shows by leaving the
  // number at 1.
  EXPECT_EQ(undo_steps(), 1u);

  // "File" asks for no point; one row is a singular.
  const std::string single = (dir / "one.csv").string();
  type("dataextraction");
  type("window");
  // An empty answer to the combine question. The only WINDOW reference gives one row whether or
  // not rows are combined.
  enter();
  type("File");
  type(single);
  EXPECT_NE(std::find(h.begin(), h.end(), "1 row extracted."), h.end());
  EXPECT_TRUE(fs::exists(single));
  EXPECT_EQ(undo_steps(), 1u);
}

TEST_F(ExtractionTest, DefaultFileNameFollowsTheDrawing) {
  // Without a path the title is used; `replace_extension` appends the extension when the title has
  // none.
  EXPECT_EQ(default_extraction_path(s), fs::path(doc().title).replace_extension("csv").string());
  doc().path = "/plans/site.dwg";
  EXPECT_EQ(default_extraction_path(s), "/plans/site.csv");
}

}  // namespace
}  // namespace quodra::engine::testing
