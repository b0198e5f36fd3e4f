// PURGE: what counts as used, kind by kind and all at once, the report, patterns,
// geometry without length or text, and -PURGE's questions.
#include "engine/cmd/exchange/purge.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/block_definition.h"
#include "doc/drawing_lookup.h"
#include "doc/dynamic/dynamic_block_fixture.h"
#include "engine/blocks/block_editor_session.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

struct Purge : testing::SessionFixture {
  void block(const std::string& name, std::vector<doc::EntityKind> inside = {}, std::string layer = "0") {
    doc::BlockDefinition b = doc::new_block_definition(name);
    for (doc::EntityKind& k : inside) {
      doc::Common c = doc::default_common();
      c.layer = layer;
      doc::store_upsert_entity(b.entities, doc::Entity{*doc::take_handle(edit()), c, std::move(k)});
    }
    edit().blocks[name] = std::make_shared<const doc::BlockDefinition>(std::move(b));
  }
  std::vector<std::string> unreferenced(PurgeKind kind) { return unreferenced_names(drawing(), kind, std::nullopt); }
};

// A name goes into its kind's list; a key the report already holds with another value,
// null included, is left as it is.
TEST(PurgeReportKeys, NamesGoOnlyIntoLists) {
  PurgeReport report;
  report.result = {{"blocks", nullptr}, {"layers", 5}};
  purge_report_add(report, PurgeKind::Blocks, "B");
  purge_report_add(report, PurgeKind::Layers, "L");
  purge_report_add(report, PurgeKind::Groups, "G");
  purge_report_add(report, PurgeKind::Groups, "H");
  EXPECT_EQ(report.result, (Json{{"blocks", nullptr}, {"layers", 5}, {"groups", {"G", "H"}}}));
  EXPECT_EQ(report.lines.size(), 4u);
}

TEST_F(Purge, UsedBlocksAndStyles) {
  block("Used");
  block("Inner", {doc::Line{}});
  block("Outer", {doc::Insert{.block = "INNER"}});  // only Outer refers to Inner
  block("CycleA", {doc::Insert{.block = "CycleB"}});
  block("CycleB", {doc::Insert{.block = "CycleA"}});
  block("Arrow");
  block("Arr2");
  block("OverrideArrow");
  add(doc::Insert{.block = "used"});
  edit().dim_styles.push_back(doc::DimStyle{.name = "Arch"});
  edit().dim_styles.back().arrow_block = "Arrow";
  edit().dim_styles.back().arrow_block2 = " Arr2 ";  // names the block Arr2
  doc::Dimension dim;
  dim.overrides = doc::DimOverrides{{"DIMBLK2", Json(" OverrideArrow ")}};
  add(std::move(dim));
  EXPECT_EQ(unreferenced(PurgeKind::Blocks), (std::vector<std::string>{"CycleA", "CycleB", "Inner", "Outer"}));
  EXPECT_TRUE(unreferenced_names(drawing(), PurgeKind::Blocks, "Outer") ==
              (std::vector<std::string>{"CycleA", "CycleB"}));  // the block being edited and what it refers to

  doc::ensure_layer(edit(), "Defpoints");
  doc::ensure_layer(edit(), "Walls");
  doc::ensure_layer(edit(), "Doors");
  block("Door", {doc::Line{}}, "Doors");
  add(doc::Insert{.block = "Door"});
  EXPECT_EQ(unreferenced(PurgeKind::Layers), std::vector<std::string>{"Walls"});
  edit().groups.push_back(doc::DrawingGroup{.name = "Gone", .members = {doc::Handle{0xFFFF}}});
  edit().groups.push_back(doc::DrawingGroup{.name = "Kept", .members = {doc::Handle{0xFFFF}, line(0, 0, 1, 1)}});
  EXPECT_EQ(unreferenced(PurgeKind::Groups), std::vector<std::string>{"Gone"});
}

TEST_F(Purge, NamesThatOnlyStylesLeadersOrViewportsUseAreKept) {
  for (const char* lt : {"Dashed", "Hidden", "Center", "Spare"}) edit().linetypes.push_back(doc::Linetype{.name = lt});
  edit().dim_styles.push_back(doc::DimStyle{.name = "Notes"});
  edit().dim_styles.back().dim_linetype = "dashed";
  edit().dim_styles.push_back(doc::DimStyle{.name = "Callouts"});
  edit().mline_styles.push_back(doc::MLineStyle{.name = "Wall", .elements = {{0.5, doc::Color::by_layer(), "Hidden"}}});
  add(doc::Leader{.vertices = {{0, 0, 0}, {1, 1, 0}}, .style = "NOTES"});
  edit().plot_style_names = {"Normal", "Thick", "Spare"};
  doc::Viewport vp;
  vp.layer_plot_styles = {{"0", "Thick"}};
  ASSERT_TRUE(doc::add_entity(edit(), doc::Space::paper("Layout1"), doc::default_common(), vp));
  EXPECT_EQ(unreferenced(PurgeKind::Linetypes), (std::vector<std::string>{"Center", "Spare"}));
  EXPECT_EQ(unreferenced(PurgeKind::DimStyles), std::vector<std::string>{"Callouts"});
  EXPECT_EQ(unreferenced(PurgeKind::PlotStyles), std::vector<std::string>{"Spare"});
}

TEST_F(Purge, PlotStyleNamesGoOneByOneAndEachIsReported) {
  edit().plot_style_names = {"Normal", "Thick", "THICK", "Thin"};
  Json r = *call("purge", Json{{"type", "plotstyles"}});
  EXPECT_EQ(r["purged"]["plotstyles"], Json::array({"Thick", "THICK", "Thin"}));
  EXPECT_EQ(drawing().plot_style_names, std::vector<std::string>{"Normal"});
}

// The walk over block definitions yields one name per referring entity, as stored, and
// ends where the shared budget runs out, also inside a block.
TEST(BlockStyleNames, OneNamePerEntityWithinTheBudget) {
  auto block = [](std::vector<doc::EntityKind> kinds) {
    doc::BlockDefinition b;
    std::uint64_t h = 1;
    for (doc::EntityKind& k : kinds) doc::store_upsert_entity(b.entities, doc::Entity{doc::Handle{h++}, {}, std::move(k)});
    return std::make_shared<const doc::BlockDefinition>(std::move(b));
  };
  doc::Dimension arch;
  arch.style = "Arch";
  doc::Tolerance iso;
  iso.style = "ISO";
  doc::Table table;
  table.style = "Grid";
  const std::map<std::string, doc::SharedBlock> blocks{
      {"A", block({arch, arch, iso})}, {"B", block({doc::Line{}, doc::Line{}, doc::Line{}, table, table})}};
  std::size_t budget = 100;
  EXPECT_EQ(block_dim_style_names(blocks, budget), (std::vector<std::string>{"Arch", "Arch", "ISO"}));
  EXPECT_EQ(budget, 92u);
  budget = 100;
  EXPECT_EQ(block_table_style_names(blocks, budget), (std::vector<std::string>{"Grid", "Grid"}));
  EXPECT_TRUE(block_mline_style_names(blocks, budget).empty());
  budget = 6;  // A's three entities, then three of B's: the tables are not reached
  EXPECT_TRUE(block_table_style_names(blocks, budget).empty());
  EXPECT_EQ(budget, 0u);
}

TEST_F(Purge, ADynamicBlockReferencedOnlyThroughItsEvaluatedFormsIsKept) {
  edit() = doc::testing::door_drawing();  // DOOR, whose block record is 2F
  block("*U1", {doc::Line{}});
  doc::set_block_record_xdata(doc::drawing_objects_make_mut(edit().objects), "*U1",
                              {{1001, "AcDbBlockRepBTag"}, {1070, "1"}, {1005, "2F"}});
  block("*U2");
  add(doc::Insert{.block = "*U1"});
  EXPECT_EQ(unreferenced(PurgeKind::Blocks), std::vector<std::string>{"*U2"});
}

TEST_F(Purge, AllAtOnceReportsEveryKind) {
  block("Inner", {doc::MLine{.style = "Twin"}});
  block("Outer", {doc::Insert{.block = "Inner"}});
  edit().mline_styles.push_back(doc::MLineStyle{.name = "Twin"});
  doc::ensure_layer(edit(), "Old");
  Json r = *call("purge", Json::object());
  EXPECT_EQ(r["blocks"], 2);
  EXPECT_EQ(r["layers"], 1);
  EXPECT_EQ(r["purged"]["mlinestyles"], Json::array({"Twin"}));  // used only inside a purged block
  EXPECT_NE(r["message"].get<std::string>().find("Deleting block \"Inner\".\nDeleting block \"Outer\".\n2 blocks deleted."),
            std::string::npos);
  EXPECT_NE(r["message"].get<std::string>().find("1 layer deleted."), std::string::npos);
  EXPECT_EQ(undo_steps(), 1u);

  // Nothing left: ten summaries of the form for none.
  Json again = *call("purge", {{"type", "ALL"}});
  EXPECT_EQ(again["purged"], Json::object());
  const std::string m = again["message"];
  EXPECT_EQ(std::count(m.begin(), m.end(), '\n'), 9);
  EXPECT_NE(m.find("No unreferenced blocks found."), std::string::npos);
}

TEST_F(Purge, TypesPatternsAndGeometry) {
  block("Door1");
  block("door2");
  block("Window");
  Json r = *call("purge", {{"type", "blocks"}, {"names", " Door* ,, x "}});
  EXPECT_EQ(r["purged"]["blocks"], Json::array({"Door1", "door2"}));
  EXPECT_TRUE(doc::block_by_name(drawing(), "Window"));
  EXPECT_EQ(*call("purge", {{"type", "shapes"}}),
            (Json{{"blocks", 0}, {"layers", 0}, {"linetypes", 0},
                  {"message", "No unreferenced objects of this type found."}, {"purged", Json::object()}}));
  EXPECT_EQ(call("purge", {{"type", "allBlocks"}}).error().text(), "invalid parameters for `purge`: unknown type `allBlocks`");
  for (const char* word : {"Zero-length geometry", "ZEROLENGTH", "zero length"}) {
    const PurgeType* t = parse_purge_type(word);
    ASSERT_TRUE(t) << word;
    EXPECT_EQ(t->kind, PurgeKind::ZeroLength);
  }

  const doc::Handle dot = line(1, 1, 1, 1);
  line(0, 0, 1, 0);
  // Only white space makes a text empty, an MText's paragraph break being its line feed;
  // other formatting codes, and an escaped backslash before a P, count as text.
  Json blank = Json::array();
  for (const char* contents : {" \n ", "\u00A0\t\u3000", " \\P \\P", "  \\P  ", "\\P"})
    blank.push_back(hex(add(doc::MText{.contents = contents})));
  blank.push_back(hex(add(doc::Text{.value = " \t "})));
  for (const char* contents : {"{\\fArial;}", "{\\fArial|b1;\\C1; \\P}", " \\~ ", "\\\\P", "{\\C1;x}",
                               "\\S1#2;"})
    add(doc::MText{.contents = contents});
  const doc::Handle sheet_dot =
      *doc::add_entity(edit(), doc::Space::paper("Layout1"), doc::default_common(), doc::Circle{{0, 0, 0}, 0});
  block("Dots", {doc::Line{}});  // inside a block: kept
  EXPECT_EQ((*call("purge", {{"type", "zerolength"}}))["purged"]["zeroLength"], Json::array({hex(dot), hex(sheet_dot)}));
  EXPECT_EQ((*call("purge", {{"type", "emptytext"}}))["purged"]["emptyText"], blank);
  EXPECT_EQ(model_count(), 7u);
  EXPECT_FALSE(doc::block_by_name(drawing(), "Dots")->entities.count() == 0);

  EXPECT_TRUE(is_zero_length_or_empty_text(PurgeKind::ZeroLength, doc::LwPolyline{{{{1, 1}, 0.5}}}));
  EXPECT_FALSE(is_zero_length_or_empty_text(PurgeKind::ZeroLength, doc::LwPolyline{}));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(is_zero_length_or_empty_text(PurgeKind::ZeroLength, doc::Line{{nan, 0, 0}, {nan, 0, 0}}));
}

TEST_F(Purge, TypedPurgeAsksPerName) {
  doc::ensure_layer(edit(), "Old");
  doc::ensure_layer(edit(), "Older");
  type("-purge");
  enter();  // no default: Enter ends it
  EXPECT_FALSE(s.running);

  type("-purge");
  type("xyz");
  EXPECT_EQ(last_echo(), "Invalid option keyword.");
  type("la");
  enter();  // all names
  enter();  // verify each
  EXPECT_EQ(prompt_line(s), "PURGE Purge layer \"Old\"? [Yes/No] <N>:");
  click(0, 0);
  EXPECT_EQ(last_echo(), "Enter Yes or No.");
  type("y");
  EXPECT_EQ(last_echo(), "Deleting layer \"Old\".");
  enter();
  EXPECT_FALSE(s.running);
  EXPECT_EQ(last_echo(), "1 layer deleted.");
  EXPECT_FALSE(doc::layer_by_name(drawing(), "Old"));
  EXPECT_TRUE(doc::layer_by_name(drawing(), "Older"));

  type("-purge");
  type("Blocks");
  type("x*");
  type("No");
  EXPECT_FALSE(s.running);
  EXPECT_EQ(last_echo(), "No unreferenced blocks found.");

  // A keyword is read as written, ASCII case aside: no other spelling of a type, and
  // only Orphaned data's own keyword purges at once.
  type("-purge");
  input(CommandInput::keyword("zero_length"));
  EXPECT_EQ(last_echo(), "Invalid option keyword.");
  input(CommandInput::keyword("ORPHANEDDATA"));
  EXPECT_EQ(prompt_line(s), "PURGE Enter name(s) to purge <*>:");
  input(CommandInput::cancel());
}

// In the Block Editor, use is judged over the whole drawing: a block that only the
// drawing's own model space references is kept.
TEST_F(Purge, TypedPurgeInTheBlockEditorKeepsWhatTheDrawingUses) {
  block("X", {doc::Line{}});
  block("Spare", {doc::Line{}});
  block("E", {doc::Line{}});
  add(doc::Insert{.block = "X"});
  ASSERT_TRUE(open_block_editor(doc(), "E", false));
  type("-purge");
  type("Blocks");
  enter();       // every name
  type("No");    // without asking for each
  EXPECT_FALSE(s.running);
  EXPECT_TRUE(doc::block_by_name(drawing(), "X"));
  EXPECT_FALSE(doc::block_by_name(drawing(), "Spare"));
  EXPECT_TRUE(doc().block_editor_open);
}

}  // namespace
}  // namespace quodra::engine
