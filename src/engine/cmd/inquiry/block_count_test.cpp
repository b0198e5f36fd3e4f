// COUNT, `count` and `countlist`: nesting, multiplicity, scopes, likeness, highlight.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/block_definition.h"
#include "engine/cmd/inquiry/block_count.h"
#include "doc/table_style.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

// Runs the counting commands against small drawings and checks the JSON, messages, error texts,
// selection and undo steps that result. Each test defines its blocks with block(), makes inserts
// with ref(), and places them in model space, in a layout or inside another definition. References
// point to blocks by name alone, so nesting comes from listing ref() values inside a block. Most
// checks go through call() with JSON arguments; the last two tests also type the command to cover
// its prompts.
struct Counting : testing::SessionFixture {
  void block(const std::string& name, std::vector<doc::EntityKind> inside) {
    doc::BlockDefinition b = doc::new_block_definition(name);
    // Every nested entity takes its handle from the drawing itself, so entities inside definitions
    // and those placed in a space draw on one supply of handles.
    for (doc::EntityKind& k : inside)
      doc::store_upsert_entity(b.entities, doc::Entity{*doc::take_handle(edit()), doc::default_common(), std::move(k)});
    edit().blocks[name] = std::make_shared<const doc::BlockDefinition>(std::move(b));
  }
  // The name is not checked here, so a test can refer to a block in another letter case or before
  // it is defined.
  static doc::Insert ref(std::string name, std::uint32_t cols = 1, std::uint32_t rows = 1) {
    doc::Insert i;
    i.block = std::move(name);
    i.cols = cols;
    i.rows = rows;
    return i;
  }
};

TEST_F(Counting, BlockReportWithNesting) {
  Json empty = *call("count", Json::object());
  EXPECT_EQ(empty["message"], "No block references in model space.");
  EXPECT_EQ(empty["total"], 0);

  block("Chair", {doc::Line{}});
  // Each Table brings four chairs: one single reference plus a 3 by 1 array. The two spellings
  // must both be counted under the defined name Chair.
  block("Table", {ref("chair"), ref("CHAIR", 3, 1)});
  block("*U1", {ref("Chair")});
  add(ref("Table"));
  // An array of 0 by 0 still counts as one reference, so this Table adds four chairs like the
  // first.
  add(ref("Table", 0, 0));
  add(ref("*U1", 3, 2));
  add(ref("Chair"));
  line(0, 0, 1, 1);
  Json r = *call("count", Json::object());
  // Chairs: 4 + 4 from the tables, 3 * 2 = 6 through *U1, and 1 placed directly, which makes 15
  // with 14 of them nested. The anonymous block adds its contents but gets no row of its own.
  EXPECT_EQ(r["blocks"], (Json{{"Chair", 15}, {"Table", 2}}));
  EXPECT_EQ(r["nested"], (Json{{"Chair", 14}}));
  EXPECT_EQ(r["message"], "Block references in model space:\n  Chair: 15 (14 nested)\n  Table: 2\n\n  Total: 17");
  EXPECT_EQ(r["selfCheck"]["skipped"]["Line"]["count"], 1);
  EXPECT_EQ((*call("count", {{"nested", false}}))["blocks"], (Json{{"Chair", 1}, {"Table", 2}}));

  Json named = *call("count", {{"block", "chair"}, {"highlight", true}});
  EXPECT_EQ(named["block"], "Chair");
  EXPECT_EQ(named["count"], 15);
  EXPECT_EQ(named["message"], "Block Chair: 15 in model space (14 nested).");
  EXPECT_EQ(named["handles"].size(), 4u);  // both tables, the anonymous block and the chair itself
  EXPECT_EQ(doc().selection.size(), 4u);
  (void)call("count", {{"block", "Sofa"}, {"highlight", true}});
  // Highlighting a block that has no references empties the earlier selection of four instead of
  // leaving it in place.
  EXPECT_TRUE(doc().selection.empty());
}

TEST_F(Counting, DepthLimitAndScopes) {
  // B0 holds B1, which holds B2 … B16 holds a line: the top reference of B0 sees 15 levels.
  block("B16", {doc::Line{}});
  // B15 is the deepest block still counted below B0; the reference to B16 lies one level past the
  // limit and is dropped from the report.
  for (int i = 15; i >= 0; --i) block("B" + std::to_string(i), {ref("B" + std::to_string(i + 1))});
  add(ref("B0"));
  Json r = *call("count", Json::object());
  EXPECT_TRUE(r["blocks"].contains("B15"));
  EXPECT_FALSE(r["blocks"].contains("B16"));
  EXPECT_EQ(r["selfCheck"]["caps"]["blockDepth"], 16);

  doc::Drawing& d = edit();
  const std::string layout = d.layouts.front().name;
  (void)doc::add_entity(d, doc::Space::paper(layout), doc::default_common(), ref("B16"));
  EXPECT_TRUE((*call("countlist", Json::object()))["message"].get<std::string>().starts_with("Block references in all spaces:"));
  // The layout name is matched after trimming and without regard to case, while the message shows
  // the name as stored.
  Json in_layout = *call("count", {{"space", "  " + base::ascii_to_upper(layout) + " "}});
  EXPECT_EQ(in_layout["message"], "Block references in layout " + layout + ":\n  B16: 1\n\n  Total: 1");
  EXPECT_EQ(call("count", {{"space", 5}}).error().text(),
            "invalid parameters for `count`: `space` must be current, model, all or a layout name, got 5");
  EXPECT_EQ(call("count", {{"space", "nowhere"}}).error().text(), "invalid parameters for `count`: no layout named \"nowhere\"");
  // A handles list takes precedence over space, even when it is empty: the invalid 5 is not
  // reported.
  EXPECT_EQ((*call("count", {{"handles", Json::array()}, {"space", 5}}))["message"], "No block references in the selection.");
}

TEST_F(Counting, SelectedReferencesCountInTheirOwnSpaces) {
  block("Door", {doc::Line{}});
  block("a", {doc::Line{}});
  block("B", {doc::Line{}});
  const doc::Handle door = add(ref("Door"));
  const std::string layout = edit().layouts.front().name;
  const doc::Handle in_layout = *doc::add_entity(edit(), doc::Space::paper(layout), doc::default_common(), ref("a"));
  const doc::Handle grid = add(ref("B", 3, 2));
  // Model, then the layout, then model again: each reference stays with its own space.
  Json r = *call("count", {{"handles", {hex(door), hex(in_layout), hex(grid)}}, {"space", "model"}});
  // The space argument is overridden by the handles again. The 3 by 2 grid counts as 6, so the
  // total is 6 + 1 + 1 = 8.
  EXPECT_EQ(r["spaces"], (Json{{layout, {{"a", 1}}}, {"Model", {{"B", 6}, {"Door", 1}}}}));
  EXPECT_EQ(r["total"], 8);
}

TEST_F(Counting, ObjectsLikeAGivenOne) {
  doc::Handle a = add(doc::Circle{{0, 0, 0}, 2});
  add(doc::Circle{{10, 5, 0}, 2});
  add(doc::Circle{{10, 5, 0}, 3});
  line(0, 0, 1, 1);
  Json r = *call("count", {{"object", hex(a)}, {"highlight", true}});
  // Position is ignored and size is not: the circle of radius 2 at 10,5 matches, the one of radius
  // 3 does not, and the line is skipped for its type.
  EXPECT_EQ(r["count"], 2);
  EXPECT_EQ(r["message"], "Circle: 2 like the selected one in model space.");
  EXPECT_EQ(r["selfCheck"]["skipped"]["Line"]["reason"], "a different type");
  EXPECT_EQ(doc().selection.size(), 2u);
  EXPECT_EQ((*call("count", {{"object", a.value}}))["count"], 2);
  EXPECT_EQ(call("count", {{"object", "zz"}}).error().text(), "invalid parameters for `count`: `object`: \"zz\" is not an object handle");
  // FFFFF reads as a handle but belongs to nothing, unlike zz above, which fails to parse. The
  // text names count even though countlist was called.
  EXPECT_EQ(call("countlist", {{"object", "FFFFF"}}).error().text(), "invalid parameters for `count`: no object with handle FFFFF");

  type("count");
  input(CommandInput::keyword("Spaces"));
  EXPECT_EQ(s.history.back(), "No block references in all spaces.");
  EXPECT_FALSE(s.running);
}

TEST_F(Counting, CountTablePlacesTheCountsInTheCurrentSpace) {
  EXPECT_EQ(call("counttable", {{"at", {0, 0}}}).error().text(),
            "invalid parameters for `counttable`: No block references in model space.");
  EXPECT_EQ(call("counttable", Json::object()).error().text(),
            "invalid parameters for `counttable`: `at` ([x, y]) is required");
  // Neither refused call may leave a table behind.
  EXPECT_EQ(model_count(), 0u);

  block("Chair", {doc::Line{}});
  block("Table", {ref("Chair"), ref("Chair", 3, 1)});
  add(ref("Table"));
  add(ref("Table"));
  edit().table_styles = {doc::TableStyle{"First", 0.5, 0.1, true, true, {}}, doc::TableStyle{"Counts", 0.25, 0.1, true, true, {}}};
  // The style is found without regard to case, and the table records its stored spelling, Counts.
  set_var("CTABLESTYLE", std::string("COUNTS"));
  Json r = *call("counttable", {{"at", {10, 20}}});
  // Rows counts the blocks listed; the cells hold two more rows, for the title and the column
  // heads.
  EXPECT_EQ(r["rows"], 2);
  EXPECT_EQ(r["message"], "Table of 2 block(s) inserted.");
  EXPECT_EQ(r["selfCheck"]["analyzed"], 2);
  const auto* t = entity(handle_of(r["handle"]))->kind.get_if<doc::Table>();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->style, "Counts");
  ASSERT_EQ(t->cells.size(), 4u);
  EXPECT_EQ(t->cells[0][0].text, "Block Count");
  EXPECT_EQ(t->cells[1][0].text, "Name");
  EXPECT_EQ(t->cells[1][1].text, "Count");
  EXPECT_EQ(t->cells[2][0].text, "Chair");
  // Two tables with 1 + 3 chairs each give 8.
  EXPECT_EQ(t->cells[2][1].text, "8");
  EXPECT_EQ(t->cells[3][1].text, "2");
  EXPECT_EQ((*call("counttable", {{"at", {0, 0}}, {"nested", false}}))["rows"], 1);  // the Table only

  // Typed: a text is ignored, a point places the table, one undo step.
  set_var("CTABLESTYLE", std::string("missing"));
  const std::size_t steps = undo_steps();
  type("counttable");
  type("abc");
  click(5, 5);
  EXPECT_EQ(last_echo(), "Table of 2 block(s) inserted.");
  EXPECT_EQ(undo_steps(), steps + 1);
  // Two references plus three tables: two from the calls above and one from the click.
  EXPECT_EQ(model_count(), 5u);
  type("counttable");
  enter();
  // Enter at the point prompt ends the command without placing anything.
  EXPECT_EQ(model_count(), 5u);
}

}  // namespace
}  // namespace quodra::engine
