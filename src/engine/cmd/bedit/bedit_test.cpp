/*
 * Drives the Block Editor from opening a block to closing it, through command calls and typed
 * lines on a fixture session. Opening puts a working drawing in the document, with the block's
 * objects as its model space; saving writes them back into the host drawing, and closing puts the
 * host back. The tests lean on shared drawing pointers: one captured before a command and equal
 * afterwards shows that the command stored nothing. Such pointers and handles must therefore be
 * taken before the step under test. The tests of tag splitting and tag listing need no session.
 */
#include <gtest/gtest.h>

#include "doc/block_definition.h"
#include "doc/dynamic/dynamic_block_fixture.h"
#include "engine/blocks/block_editor_session.h"
#include "engine/cmd/bedit/battorder.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/session/block_editor_state.h"
#include "engine/undo/undo_steps.h"

namespace quodra::engine {
namespace {

// A drawing with block Door (base point (12, 5), one line) referenced once in model
// space beside a line of its own.
struct BeditFixture : testing::SessionFixture {
  // door_line lives inside the block's own store, while door_ref and model_line stand in model
  // space. A test that replaces the whole drawing can't use them afterwards.
  doc::Handle door_line{}, door_ref{}, model_line{};
  void SetUp() override {
    SessionFixture::SetUp();
    model_line = line(0, 0, 50, 0);
    door_ref = add(doc::Insert{.block = "Door", .insert = {100, 100, 0}});
    doc::Drawing& d = edit();
    doc::BlockDefinition door = doc::new_block_definition("Door");
    door.base_point = {12, 5, 0};
    // The handle comes from the drawing's own counter, so the line inside the block can't share
    // one with the objects already in model space.
    door_line = *doc::take_handle(d);
    // The line starts exactly at the base point, so the editor shows it from (0, 0) to (10, 0).
    doc::store_upsert_entity(door.entities, doc::Entity{door_line, doc::default_common(), doc::Line{{12, 5, 0}, {22, 5, 0}}});
    d.blocks["Door"] = std::make_shared<const doc::BlockDefinition>(std::move(door));
    doc::BlockDefinition xref = doc::new_block_definition("Site");
    // The path is what makes Site an external reference; the tests use it as the block that may be
    // neither opened nor redefined.
    xref.xref_path = "site.dwg";
    d.blocks["Site"] = std::make_shared<const doc::BlockDefinition>(std::move(xref));
    // Taking the present drawing as the saved one makes the document count as unmodified, so a
    // test can tell whether a command changed it.
    doc().saved_drawing = doc().drawing;
  }
  // Looks in the document's current drawing, which is the working one while the editor is open and
  // the host once it has closed.
  doc::SharedBlock block(std::string_view name) { return doc::block_by_name(drawing(), name); }
  // Copies the entities in store order, so an index into the result stands for a place in the draw
  // order.
  std::vector<doc::Entity> entities(const doc::EntityStore& s) {
    std::vector<doc::Entity> out;
    s.for_each([&](const doc::Entity& e) { out.push_back(e); });
    return out;
  }
  // Gives an empty text for a success, so it can be streamed into an assertion or searched without
  // first testing the result.
  std::string error_text(const HandlerResult& r) { return r ? "" : r.error().text(); }
};

// Follows one block through the whole cycle and checks both coordinate shifts: the base point (12,
// 5) is taken off on opening and put back on saving.
TEST_F(BeditFixture, EditSaveCloseStoresTheLineAndKeepsModelSpace) {
  // Holding this pointer keeps the drawing from before the edit alive, for comparing records,
  // model space and the result of undo.
  const DrawingPtr host = doc().drawing;
  const std::size_t steps = undo_steps();
  // The name is typed in lower case; the answer carries the spelling of the definition.
  auto opened = call("bedit", {{"name", "door"}});
  ASSERT_TRUE(opened) << error_text(opened);
  EXPECT_EQ((*opened)["block"], "Door");
  EXPECT_EQ((*opened)["new"], false);
  ASSERT_TRUE(doc().block_editor_open);
  // The working model space shows the block with its base point at the origin.
  std::vector<doc::Entity> shown = entities(drawing().model);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].handle, door_line);
  EXPECT_EQ((*shown[0].kind.get_if<doc::Line>()).b, (geom::Vec3{10, 0, 0}));
  EXPECT_EQ(block_editor_block_name(s), "Door");

  // Drawn from (0, 0) to (0, 8) in the editor, this line must be stored from (12, 5) to (12, 13).
  const doc::Handle added = line(0, 0, 0, 8);
  EXPECT_EQ(current_block_definition(s, "DOOR")->entities.count(), 2u);  // seen before it is saved
  auto saved = call("bsave", Json::object());
  ASSERT_TRUE(saved) << error_text(saved);
  EXPECT_EQ(last_echo(), "Block \"Door\" saved.");
  auto closed = call("bclose", Json::object());
  ASSERT_TRUE(closed) << error_text(closed);
  EXPECT_EQ(*closed, (Json{{"block", "Door"}, {"saved", false}}));  // nothing changed since the save
  EXPECT_FALSE(doc().block_editor_open);

  // The block holds both lines in block coordinates; the untouched one is the stored record.
  std::vector<doc::Entity> held = entities(block("Door")->entities);
  ASSERT_EQ(held.size(), 2u);
  // Compares the whole record, so a line that was only shown shifted must come back with nothing
  // altered, not merely with the same end points.
  EXPECT_EQ(held[0], *doc::store_entity_by_handle(host->blocks.at("Door")->entities, door_line)->get());
  EXPECT_EQ(held[1].handle, added);
  EXPECT_EQ((*held[1].kind.get_if<doc::Line>()).a, (geom::Vec3{12, 5, 0}));
  EXPECT_EQ((*held[1].kind.get_if<doc::Line>()).b, (geom::Vec3{12, 13, 0}));
  // Model space is the one from before, shared; the reference now shows two lines.
  EXPECT_EQ(drawing().model.chunks(), host->model.chunks());
  EXPECT_EQ((*entity(door_ref)->kind.get_if<doc::Insert>()).block, "Door");
  EXPECT_TRUE(doc().modified());
  // The save is one step of the document's own history.
  ASSERT_EQ(undo_steps(), steps + 1);
  auto undone = undo_one_step(s);
  ASSERT_TRUE(undone);
  EXPECT_EQ(*undone, "Block Editor");
  // Undo brings back the very same drawing object, not an equal copy.
  EXPECT_EQ(doc().drawing, host);
}

TEST_F(BeditFixture, ADynamicBlockOpensThroughItsAnonymousFormAndSaysItsDataStays) {
  // Replaces the fixture's drawing as a whole, so Door, Site and the handles from SetUp are gone
  // from here on.
  edit() = doc::testing::door_drawing();
  // Choosing a visibility state points the reference at an anonymous block, *U1, which is what
  // makes the next step interesting: opening by handle must lead back to DOOR.
  ASSERT_TRUE(call("blocks.reference.set", {{"handle", "60"}, {"name", "Visibility1"}, {"value", "Closed"}}));
  ASSERT_EQ(entity(doc::Handle{0x60})->kind.get_if<doc::Insert>()->block, "*U1");
  auto opened = call("bedit", {{"handle", "60"}});
  ASSERT_TRUE(opened) << error_text(opened);
  EXPECT_EQ((*opened)["block"], "DOOR");
  EXPECT_EQ(last_echo(), "This is a dynamic block: its parameters and actions are kept but can't be edited in Quodra yet.");
  ASSERT_TRUE(call("bclose", {{"save", false}}));

  // An ordinary block opens without that word.
  edit().blocks["PLAIN"] = std::make_shared<const doc::BlockDefinition>(doc::new_block_definition("PLAIN"));
  ASSERT_TRUE(call("bedit", {{"name", "plain"}}));
  EXPECT_EQ(last_echo(), "Block Editor: editing \"PLAIN\". BSAVE saves it into the drawing; BCLOSE closes the editor.");
}

TEST_F(BeditFixture, CloseWithoutSavingLeavesTheDrawingAsItWas) {
  const DrawingPtr host = doc().drawing;
  ASSERT_TRUE(call("bedit", {{"name", "Door"}}));
  line(0, 0, 5, 5);
  auto closed = call("bclose", {{"save", false}});
  ASSERT_TRUE(closed) << error_text(closed);
  EXPECT_EQ((*closed)["saved"], false);
  // Pointer equality is stronger than equal content: closing without saving hands back the host
  // itself, which is why the document also still counts as unmodified.
  EXPECT_EQ(doc().drawing, host);
  EXPECT_FALSE(doc().modified());
  EXPECT_EQ(block("Door")->entities.count(), 1u);
}

// Each case must fail with the expected words and leave both the drawing and the open or closed
// state of the editor as they were.
TEST_F(BeditFixture, BadInputIsRefusedAndChangesNothing) {
  struct Case {
    const char* id;
    Json args;
    bool open_first;
    std::string message;
  };
  // The messages are searched for as parts of the error text, so a case may give only the telling
  // words. open_first says whether the call runs with Door open in the editor.
  const std::vector<Case> cases = {
      {"bedit", {{"name", "Nope"}}, false, "Block \"Nope\" not found."},
      {"bedit", {{"name", "Site"}}, false, "\"Site\" is an external reference; open its drawing (XOPEN) to edit it."},
      {"bedit", {{"name", "A|B"}, {"create", true}}, false, "\"A|B\" is not a valid block name"},
      {"bedit", {{"handle", "zz"}}, false, "`handle` must be a handle"},
      {"bedit", Json::object(), false, "`name` or `handle` is required (or select one block reference)"},
      {"bsave", Json::object(), false, "The Block Editor is not open."},
      {"bsaveas", {{"name", "Site"}}, true, "Block \"Site\" already exists; pass `replace: true` to redefine it"},
      {"bsaveas", {{"name", "Site"}, {"replace", true}}, true, "is an external reference"},
      {"chspace", {{"to", "Layout1"}}, true, "Not available in the Block Editor (editing \"Door\"); close it first (BCLOSE)."},
  };
  for (const Case& c : cases) {
    // The inner parentheses are needed: they make a std::string first, whereas joining the two
    // character pointers directly would not compile.
    SCOPED_TRACE(c.id + (" " + c.args.dump()));
    if (c.open_first) {
      ASSERT_TRUE(call("bedit", {{"name", "Door"}}));
    }
    // Taken after the optional BEDIT, so the baseline is the working drawing where the editor is
    // open and the host where it is not.
    const DrawingPtr before = doc().drawing;
    auto r = call(c.id, c.args);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().text().find(c.message), std::string::npos) << r.error().text();
    EXPECT_EQ(doc().drawing, before);
    EXPECT_EQ(doc().block_editor_open, c.open_first);
    // Closing without saving gives the next case a closed editor and an unchanged Door.
    if (c.open_first) {
      ASSERT_TRUE(call("bclose", {{"save", false}}));
    }
  }
}

// With an unsaved line in Door, opening another block is refused until the caller says what to do
// with the changes; naming the same block again is not a switch and passes.
TEST_F(BeditFixture, SwitchingWithUnsavedChangesAsksWhatToDo) {
  doc::Drawing& d = edit();
  d.blocks["Window"] = std::make_shared<const doc::BlockDefinition>(doc::new_block_definition("Window"));
  ASSERT_TRUE(call("bedit", {{"name", "Door"}}));
  line(0, 0, 1, 1);
  auto refused = call("bedit", {{"name", "Window"}});
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().text().find("has changes not saved"), std::string::npos);
  EXPECT_EQ(block_editor_block_name(s), "Door");
  // Differs from Door in case and by a trailing no-break space, so it tests both the case-blind
  // match and the Unicode trimming.
  auto again = call("bedit", {{"name", "DOOR\u00a0"}});
  ASSERT_TRUE(again);
  EXPECT_EQ(last_echo(), "The Block Editor is already editing \"Door\".");
  // The `save` argument settles the open question: Door is stored first, and then Window opens.
  auto switched = call("bedit", {{"name", "Window"}, {"save", true}});
  ASSERT_TRUE(switched) << error_text(switched);
  EXPECT_EQ((*switched)["saved"], true);
  EXPECT_EQ(block_editor_block_name(s), "Window");
  // Needs no `save`, since nothing was changed in Window.
  ASSERT_TRUE(call("bclose", Json::object()));
  // Two lines in Door prove that the switch stored the one drawn before it.
  EXPECT_EQ(block("Door")->entities.count(), 2u);
}

// Saving under a new name also moves the editor over to that name. The copy needs handles of its
// own, because Door keeps its line in the same drawing.
TEST_F(BeditFixture, SaveAsGivesTheCopyFreshHandlesAndKeepsTheOpenedBlock) {
  ASSERT_TRUE(call("bedit", {{"name", "Door"}}));
  auto r = call("bsaveas", {{"name", "Door2"}});
  ASSERT_TRUE(r) << error_text(r);
  EXPECT_EQ(block_editor_block_name(s), "Door2");
  ASSERT_TRUE(call("bclose", Json::object()));
  const doc::Entity kept = entities(block("Door")->entities).at(0);
  const doc::Entity copy = entities(block("Door2")->entities).at(0);
  EXPECT_EQ(kept.handle, door_line);
  EXPECT_NE(copy.handle, door_line);
  EXPECT_EQ(copy.kind, kept.kind);
  // The counter must stand above the copy's handle, or the next new object would be given the same
  // one.
  EXPECT_GT(drawing().handle_seed, copy.handle.value);
}

// A block that holds a reference to itself could never be drawn to an end, so the save is refused
// and the working drawing stays untouched.
TEST_F(BeditFixture, ABlockCannotBeSavedHoldingItself) {
  ASSERT_TRUE(call("bedit", {{"name", "Door"}}));
  add(doc::Insert{.block = "Door"});
  const DrawingPtr before = doc().drawing;
  auto r = call("bsave", Json::object());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "Block \"Door\" can't contain a reference to itself.");
  EXPECT_EQ(doc().drawing, before);
  // Closing without a `save` argument tries to store the changes, meets the same refusal and
  // leaves the editor open, so the edits are not lost.
  auto closed = call("bclose", Json::object());
  EXPECT_FALSE(closed);
  EXPECT_TRUE(doc().block_editor_open);
}

// The host may still use a layer or block that was deleted in the working drawing; closing must
// restore such records from the host.
TEST_F(BeditFixture, RecordsAndBlocksLostInTheEditorComeBackWhenTheHostUsesThem) {
  {
    // The reference lives in a scope of its own, because opening the editor below puts another
    // drawing in the document.
    doc::Drawing& d = edit();
    doc::ensure_layer(d, "Walls");
    // A colour that is set on purpose tells the restored layer from one made anew under the same
    // name.
    for (doc::Layer& l : d.layers)
      if (l.name == "Walls") l.color = doc::Color::index(3);
    d.blocks["Window"] = std::make_shared<const doc::BlockDefinition>(doc::new_block_definition("Window"));
  }
  // This line and the Window reference below are what make the host depend on the two records
  // deleted later.
  line(0, 10, 5, 10, "Walls");
  add(doc::Insert{.block = "Window"});
  const doc::SharedBlock window = block("Window");
  const DrawingPtr host = doc().drawing;
  ASSERT_TRUE(call("bedit", {{"name", "Door"}}));
  {
    // With the editor open, edit() gives the working drawing, so these deletions don't touch the
    // host directly.
    doc::Drawing& w = edit();
    std::erase_if(w.layers, [](const doc::Layer& l) { return l.name == "Walls"; });
    w.blocks.erase("Window");
    doc::set_header_var(w.header, "INSBASE", doc::HeaderValue{geom::Vec3{1, 2, 0}});
  }
  // A change in the block makes the close write something back, so the merging of records really
  // runs.
  line(0, 0, 1, 0);
  ASSERT_TRUE(call("bclose", Json::object()));
  const doc::Layer* walls = doc::layer_by_name(drawing(), "Walls");
  ASSERT_NE(walls, nullptr);
  EXPECT_EQ(walls->color, doc::Color::index(3));
  ASSERT_NE(block("Window"), nullptr);
  EXPECT_EQ(block("Window")->entities.chunks(), window->entities.chunks());
  // The base point of the drawing is the host's, whatever the editor set.
  const doc::HeaderValue* host_base = doc::header_var(host->header, "INSBASE");
  const doc::HeaderValue* base = doc::header_var(drawing().header, "INSBASE");
  // The variable may be missing from the host; it must then be missing afterwards too, and only a
  // variable that is present has a value to compare.
  ASSERT_EQ(base == nullptr, host_base == nullptr);
  if (base) {
    EXPECT_EQ(*base, *host_base);
  }
  EXPECT_EQ(block("Door")->entities.count(), 2u);
}

// Reordering moves attribute definitions among the places they already hold; other objects keep
// theirs.
TEST_F(BeditFixture, AttributeOrderPermutesTheDefinitionsInTheirPlaces) {
  EXPECT_NE(error_text(call("battorder", Json::object())).find("open the block with BEDIT first"), std::string::npos);
  ASSERT_TRUE(call("bedit", {{"name", "Door"}}));
  auto attdef = [&](std::string tag) {
    doc::AttDef d;
    d.tag = std::move(tag);
    return add(d);
  };
  const doc::Handle a = attdef("A"), b = attdef("B");
  // A plain line between B and C shows whether the command disturbs objects that are not
  // attributes.
  const doc::Handle between = line(0, 0, 1, 1);
  const doc::Handle c = attdef("C");
  struct Case {
    Json order;
    std::string error;  // empty: accepted
  };
  // The first four orders are refused and leave the drawing alone. Only the last is accepted, with
  // its tags trimmed and matched without regard to case, so the checks after the loop see exactly
  // one reordering.
  const std::vector<Case> cases = {
      {"A,B,C", "`order` must be an array of tags"},
      {Json::array({"A", "B"}), "`order` must list each of the 3 attribute tags once"},
      {Json::array({"A", "A", "B"}), "\"A\" is listed twice."},
      {Json::array({"A", "B", "Z"}), "The block has no attribute tagged \"Z\"."},
      {Json::array({" c ", "A", "b"}), ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.order.dump());
    const DrawingPtr before = doc().drawing;
    auto r = call("battorder", {{"order", k.order}});
    if (!k.error.empty()) {
      EXPECT_NE(error_text(r).find(k.error), std::string::npos) << error_text(r);
      EXPECT_EQ(doc().drawing, before);
      continue;
    }
    ASSERT_TRUE(r) << error_text(r);
    EXPECT_EQ((*r)["attributes"], Json::array({"C", "A", "B"}));
  }
  std::vector<doc::Handle> order;
  drawing().model.for_each([&](const doc::Entity& e) { order.push_back(e.handle); });
  // The places held A, B, line, C after the door line; the order C, A, B fills the three attribute
  // places in turn and gives C, A, line, B.
  EXPECT_EQ(order, (std::vector<doc::Handle>{door_line, c, a, between, b}));
  ASSERT_TRUE(call("bclose", Json::object()));
  std::vector<doc::Handle> saved;
  block("Door")->entities.for_each([&](const doc::Entity& e) { saved.push_back(e.handle); });
  // The new order must also survive the way back into the block definition.
  EXPECT_EQ(saved, order);
}

// The limit counts pieces: with 3, the list " A, B ,,C" yields A, B and an empty piece, and C is
// dropped. Empty pieces are kept, so a trailing comma adds one and an empty text gives a single
// empty piece.
TEST(AttributeOrder, TypedTagListSplitsAtEveryCommaUpToTheLimit) {
  using Pieces = std::vector<std::string>;
  EXPECT_EQ(split_tag_list(" A, B ,,C", 3), (Pieces{"A", "B", ""}));
  EXPECT_EQ(split_tag_list(" A, B ,,C", 10), (Pieces{"A", "B", "", "C"}));
  EXPECT_EQ(split_tag_list("", 3), (Pieces{""}));
  EXPECT_EQ(split_tag_list("A,B,", 5), (Pieces{"A", "B", ""}));
}

// ZED before ALPHA shows that the tags are not sorted, and the two ALPHA entries, told apart by
// handle, show that repeats are not merged. Text, line and reference are passed over.
TEST(BlockAttdefTags, DefinitionsInDrawOrderWithRepeatedTagsKept) {
  doc::EntityStore store = doc::new_entity_store();
  auto put = [&](std::uint64_t h, doc::EntityKind k) {
    doc::store_upsert_entity(store, doc::Entity{doc::Handle{h}, doc::default_common(), std::move(k)});
  };
  auto attdef = [](std::string tag) {
    doc::AttDef d;
    d.tag = std::move(tag);
    return d;
  };
  EXPECT_TRUE(block_attdef_tags(store).empty());
  put(0x20, doc::Text{});
  put(0x21, attdef("ZED"));
  put(0x22, doc::Line{{0, 0, 0}, {1, 0, 0}});
  put(0x23, attdef("ALPHA"));
  put(0x24, doc::Insert{.block = "Door"});
  put(0x25, attdef("ALPHA"));
  EXPECT_EQ(block_attdef_tags(store),
            (AttDefTags{{doc::Handle{0x21}, "ZED"}, {doc::Handle{0x23}, "ALPHA"}, {doc::Handle{0x25}, "ALPHA"}}));
}

// Picking (10, 0) moves the shown line from (0, 0)-(10, 0) to (-10, 0)-(0, 0). The base point
// stays (12, 5), so the block stores (2, 5)-(12, 5).
TEST_F(BeditFixture, BasePointMovesTheEditedObjectsOnly) {
  // With no editor open the result is empty, which is how BASE knows to set the drawing's own base
  // point.
  EXPECT_FALSE(block_editor_set_base_point(s, {1, 1}));  // closed: BASE does its own work
  ASSERT_TRUE(call("bedit", {{"name", "Door"}}));
  auto r = call("base", {{"at", {10, 0}}});  // BASE asks the editor first
  ASSERT_TRUE(r) << error_text(r);
  EXPECT_EQ(*r, (Json{{"block", "Door"}, {"moved", 1}}));
  ASSERT_TRUE(call("bclose", Json::object()));
  // The line from the old base point now ends at it: the point picked is the new origin.
  const doc::Entity held = entities(block("Door")->entities).at(0);
  EXPECT_EQ(held.kind.get_if<doc::Line>()->a, (geom::Vec3{2, 5, 0}));
  EXPECT_EQ(held.kind.get_if<doc::Line>()->b, (geom::Vec3{12, 5, 0}));
}

// Opening the drawing itself makes no working copy, so edits land in the host at once, there is no
// block name to report and BSAVEAS has nothing to copy.
TEST_F(BeditFixture, TheDrawingItselfIsEditedInPlace) {
  const DrawingPtr host = doc().drawing;
  auto opened = call("bedit", {{"name", "<current drawing>"}});
  ASSERT_TRUE(opened) << error_text(opened);
  EXPECT_EQ((*opened)["block"], "<Current Drawing>");
  EXPECT_EQ(doc().drawing, host);  // nothing parked: model space is the drawing's own
  EXPECT_EQ(block_editor_block_name(s), std::nullopt);
  EXPECT_NE(error_text(call("bsaveas", {{"name", "X"}})).find("there is no block to save under another name"),
            std::string::npos);
  line(0, 0, 9, 9);
  ASSERT_TRUE(call("bclose", Json::object()));
  // The fixture's line and reference plus the line just drawn.
  EXPECT_EQ(model_count(), 3u);
  ASSERT_TRUE(undo_one_step(s));
  EXPECT_EQ(doc().drawing, host);
}

// A rename in the editor must act on the host as well as on the working drawing, or the host's
// objects would still name the old layer after closing.
TEST_F(BeditFixture, RenameFromTheEditorReachesTheWholeDrawing) {
  line(0, 10, 5, 10, "Walls");
  ASSERT_TRUE(call("bedit", {{"name", "Door"}}));
  const doc::Handle inside = line(0, 0, 2, 0, "Walls");
  // Kept from after the line was drawn, so the failed rename is compared with the editor's latest
  // state.
  const DrawingPtr working = doc().drawing;
  auto bad = call("rename", {{"table", "layer"}, {"from", "Nowhere"}, {"to", "X"}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(doc().drawing, working);  // a failed operation leaves the editor as it was
  auto r = call("rename", {{"table", "layer"}, {"from", "Walls"}, {"to", "Walls2"}});
  ASSERT_TRUE(r) << error_text(r);
  EXPECT_TRUE(doc().block_editor_open);
  EXPECT_EQ(entity(inside)->common.layer, "Walls2");  // the editor shows the change
  ASSERT_TRUE(call("bclose", Json::object()));
  std::vector<std::string> layers;
  drawing().model.for_each([&](const doc::Entity& e) { layers.push_back(e.common.layer); });
  // In draw order: the fixture's line, the Door reference, and the line this test put on Walls
  // before opening the editor.
  EXPECT_EQ(layers, (std::vector<std::string>{"0", "0", "Walls2"}));  // the host's own line too
  EXPECT_EQ(entities(block("Door")->entities).at(1).common.layer, "Walls2");

  // Typed, the same: the host's line follows.
  ASSERT_TRUE(call("bedit", {{"name", "Door"}}));
  // Each string answers one question of the dialogue: the command, the table, the old name and the
  // new one.
  for (const char* line : {"RENAME", "Layer", "Walls2", "Walls3"}) type(line);
  ASSERT_TRUE(call("bclose", Json::object()));
  EXPECT_NE(doc::layer_by_name(drawing(), "Walls3"), nullptr) << last_echo();
  EXPECT_EQ(doc::layer_by_name(drawing(), "Walls2"), nullptr);

  // The edited block itself is refused until the editor closes; another block may be renamed.
  ASSERT_TRUE(call("bedit", {{"name", "Door"}}));
  // Blanks and case don't get past the check for the block being edited.
  auto refused = call("rename", {{"table", "block"}, {"from", " door "}, {"to", "Door9"}});
  ASSERT_FALSE(refused);
  EXPECT_NE(error_text(refused).find("block `Door` is open in the Block Editor; close it (BCLOSE) to rename it"),
            std::string::npos)
      << error_text(refused);
  EXPECT_EQ(block_editor_block_name(s), "Door");
  ASSERT_TRUE(call("bclose", Json::object()));
  ASSERT_TRUE(call("rename", {{"table", "block"}, {"from", "Door"}, {"to", "Door9"}}));
  // The reference in model space must follow the new name, or it would point at no block.
  EXPECT_EQ(entity(door_ref)->kind.get_if<doc::Insert>()->block, "Door9");
}

// Door gains one line before each of BSAVE, BSAVEAS and BCLOSE, so its count goes from 1 to 2, 3
// and 4 and shows which command stored what.
TEST_F(BeditFixture, TypedCommandsAskTheirQuestions) {
  type("BEDIT");
  type("?");
  EXPECT_EQ(last_echo(), "Door");
  type("Door");
  ASSERT_TRUE(doc().block_editor_open);
  line(0, 0, 3, 0);
  type("BSAVE");
  EXPECT_EQ(last_echo(), "Block \"Door\" saved.");
  line(0, 0, 4, 0);
  type("BSAVEAS");
  EXPECT_EQ(prompt_line_text(*active_prompt(s)), "Enter block name:");
  type("Site");  // an external reference cannot be redefined
  EXPECT_NE(last_echo().find("is an external reference"), std::string::npos) << last_echo();
  type("Door");  // the block being edited: saved at once
  EXPECT_EQ(last_echo(), "Block \"Door\" saved; the Block Editor now edits it.");
  EXPECT_EQ(block("Door")->entities.count(), 3u);
  line(0, 0, 5, 0);
  type("BCLOSE");
  EXPECT_EQ(prompt_line_text(*active_prompt(s)), "Save changes to block \"Door\"? [Yes/No] <Y>:");
  // An answer that is neither Yes nor No brings a hint and keeps the question open, so the Enter
  // below still answers it with the default, Yes.
  type("maybe");
  EXPECT_NE(last_echo().find("Enter Yes or No."), std::string::npos);
  enter();
  EXPECT_FALSE(doc().block_editor_open);
  EXPECT_EQ(block("Door")->entities.count(), 4u);
}

// An operation on the whole drawing runs with the host in the document's place. Afterwards the
// working drawing returns as it was if nothing changed or the operation failed, and is rebuilt if
// the host changed.
TEST_F(BeditFixture, WholeDrawingOperationsSeeTheHostAndRebuildTheEditor) {
  ASSERT_TRUE(call("bedit", {{"name", "Door"}}));
  const DrawingPtr working = doc().drawing;
  std::size_t seen = 0;
  auto r = run_on_host_drawing(s, [&](Session& session) -> HandlerResult {
    seen = session.current_document()->drawing->model.count();
    return Json(nullptr);
  });
  ASSERT_TRUE(r);
  EXPECT_EQ(seen, 2u);  // the host's line and reference
  // An operation that only reads gets the same working drawing back, not a rebuilt one.
  EXPECT_EQ(doc().drawing, working);
  // A change made on the whole drawing reaches the editor: a new layer appears there.
  r = run_on_host_drawing(s, [&](Session& session) -> HandlerResult {
    doc::ensure_layer(doc::drawing_make_mut(session.current_document()->drawing), "Walls");
    return Json(nullptr);
  });
  ASSERT_TRUE(r);
  EXPECT_NE(doc().drawing, working);
  EXPECT_NE(doc::layer_by_name(drawing(), "Walls"), nullptr);
  // The rebuilt model space still shows only the block's line, not the host's two objects.
  EXPECT_EQ(drawing().model.count(), 1u);
  // A failing operation leaves the working drawing as it was.
  const DrawingPtr now = doc().drawing;
  r = run_on_host_drawing(s, [&](Session& session) -> HandlerResult {
    // The layer is added before the failure on purpose: the change must be dropped along with the
    // failed operation.
    doc::ensure_layer(doc::drawing_make_mut(session.current_document()->drawing), "Gone");
    return std::unexpected(CommandError::message("no"));
  });
  EXPECT_FALSE(r);
  EXPECT_EQ(doc().drawing, now);
  // A failure thrown out of the operation is caught with the text it carried.
  r = run_on_host_drawing(s, [&](Session& session) -> HandlerResult {
    doc::ensure_layer(doc::drawing_make_mut(session.current_document()->drawing), "Thrown");
    // Throws a plain string rather than an exception object; it must still arrive as an internal
    // error with its text.
    throw std::string("bad state");
  });
  EXPECT_EQ(r.error(), CommandError::internal("block editor", "bad state"));
  EXPECT_EQ(doc().drawing, now);
}

// Opening a dynamic block tells the user its parameters and actions stay as they are;
// a plain block of the same drawing, and no document at all, say nothing of the kind.
struct BeditDynamicBlock : testing::SessionFixture {
  void SetUp() override {
    SessionFixture::SetUp();
    edit() = doc::testing::door_drawing();
    edit().blocks.emplace("PLAIN", std::make_shared<const doc::BlockDefinition>(doc::new_block_definition("PLAIN")));
  }
};

TEST_F(BeditDynamicBlock, OpeningADynamicBlockSaysItsParametersCannotBeEdited) {
  // A missing document counts as "not dynamic" rather than as a failure.
  EXPECT_FALSE(editing_dynamic_block(std::unexpected(CommandError::no_active_document())));
  const std::string notice = "This is a dynamic block: its parameters and actions are kept but can't be edited in Quodra yet.";
  // Taken once and asked again after each step: the answer follows what the editor has open in
  // that slot at the moment of asking.
  const std::expected<const DocumentSlot*, CommandError> current = s.current_document();
  EXPECT_FALSE(editing_dynamic_block(current));  // the editor is closed

  ASSERT_TRUE(call("bedit", {{"name", "door"}}));
  EXPECT_TRUE(editing_dynamic_block(current));
  EXPECT_EQ(last_echo(), notice);
  ASSERT_TRUE(call("bclose", {{"save", false}}));

  ASSERT_TRUE(call("bedit", {{"name", "plain"}}));
  EXPECT_FALSE(editing_dynamic_block(current));
  EXPECT_NE(last_echo(), notice);
}

}  // namespace
}  // namespace quodra::engine
