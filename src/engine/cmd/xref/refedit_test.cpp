// In-place reference editing: opening, the working set, the guard, saving back into the
// block and discarding, by call and typed.
#include <gtest/gtest.h>

#include "doc/store_walks.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/xrefs/reference_edits.h"

namespace quodra::engine::testing {
namespace {

// Block DOOR holds two lines; its reference sits at (10, 0) at scale 2.
struct RefEdit : SessionFixture {
  // `first` and `second` are lines inside the block definition, while `ref` is the only entity in
  // model space at the start of each test.
  doc::Handle first{}, second{}, ref{};
  void SetUp() override {
    SessionFixture::SetUp();
    doc::Drawing& d = edit();
    doc::BlockDefinition door = doc::new_block_definition("DOOR");
    first = *doc::take_handle(d);
    second = *doc::take_handle(d);
    doc::store_upsert_entity(door.entities, doc::Entity{first, doc::default_common(), doc::Line{{0, 0, 0}, {1, 0, 0}}});
    doc::store_upsert_entity(door.entities, doc::Entity{second, doc::default_common(), doc::Line{{0, 0, 0}, {0, 1, 0}}});
    // Blocks are held as shared pointers to const, so both lines have to be in the definition
    // before it is moved in. A later change needs `make_block_unique`, as the attribute test does.
    d.blocks["DOOR"] = std::make_shared<const doc::BlockDefinition>(std::move(door));
    // X and Y scale must match or REFEDIT refuses the reference. A block point (x, y) shows at (10
    // + 2x, 2y), which is where the expected numbers in these tests come from.
    ref = add(doc::Insert{.block = "DOOR", .insert = {10, 0, 0}, .scale = {2, 2, 1}});
  }
  // Gives null both for a handle that is gone and for an entity that is not a line. The pointer
  // leads into the current drawing, so fetch it again after a command.
  const doc::Line* line_of(doc::Handle h) {
    const doc::Entity* e = entity(h);
    return e ? e->kind.get_if<doc::Line>() : nullptr;
  }
  // Returns copies in the definition's own order, so they outlive later changes to the drawing.
  // Entities other than lines are left out, and DOOR must exist because the lookup is not checked.
  std::vector<doc::Line> block_lines() {
    std::vector<doc::Line> out;
    doc::block_by_name(drawing(), "DOOR")->entities.for_each([&](const doc::Entity& e) {
      if (const auto* l = e.kind.get_if<doc::Line>()) out.push_back(*l);
    });
    return out;
  }
  // Gives "(ok)" for a success, so a comparison with an expected error fails with readable text
  // instead of reading an error that is not there.
  std::string error_of(const HandlerResult& r) { return r ? std::string("(ok)") : r.error().text(); }
};

TEST_F(RefEdit, OpenCopiesTheBlockWhereTheReferenceShowsIt) {
  // Only `first` is asked for, so `second` stays behind as the one faded context object.
  auto r = call("refedit", {{"handle", hex(ref)}, {"objects", {hex(first)}}});
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ((*r)["block"], "DOOR");
  EXPECT_EQ((*r)["faded"], 1);
  ASSERT_EQ((*r)["working"].size(), 1u);
  const doc::Handle copy = handle_of((*r)["working"][0]);
  const doc::Line* l = line_of(copy);
  ASSERT_TRUE(l);
  // The copy lies in drawing coordinates: the block's end x of 1 becomes 10 + 2 * 1 = 12.
  EXPECT_EQ(l->b.x, 12);
  // The reference is hidden, not erased, so that closing the edit can show it again under the same
  // handle.
  EXPECT_FALSE(entity(ref)->common.visible);
  // The structured call leaves the working copies selected, whereas the typed command ends with an
  // empty selection.
  EXPECT_EQ(doc().selection, std::vector<doc::Handle>{copy});
  EXPECT_EQ(error_of(call("refedit", {{"handle", hex(ref)}})),
            "invalid parameters for `refedit`: a reference is already being edited; finish with REFCLOSE");
  // Saving to a file is refused while the edit is open; discarding puts everything back.
  auto discarded = call("refclose", {{"option", "Discard"}});
  ASSERT_TRUE(discarded) << error_of(discarded);
  EXPECT_EQ((*discarded)["saved"], false);
  // The working copy and the faded copy are both gone, which leaves just the reference.
  EXPECT_EQ(model_count(), 1u);
  EXPECT_TRUE(entity(ref)->common.visible);
  EXPECT_FALSE(drawing().reference_edit);
}

TEST_F(RefEdit, RefusedReferencesAndArguments) {
  // Factors 2 and 3 differ in size, so this one is refused. Factors 2 and -2 below differ only in
  // sign, and a mirrored reference can be edited.
  const doc::Handle stretched = add(doc::Insert{.block = "DOOR", .scale = {2, 3, 1}});
  const doc::Handle mirrored = add(doc::Insert{.block = "DOOR", .scale = {2, -2, 1}});
  const doc::Handle plain = line(0, 0, 1, 1);
  struct Case {
    Json args;
    std::string error;
  };
  // A plain line and an unknown block name get the same answer. The sixteen `path` steps below the
  // outer reference would make seventeen levels, and the depth is refused before the made-up
  // handles are looked up.
  const std::vector<Case> cases = {
      {{{"handle", hex(stretched)}}, "the reference must be scaled equally in X and Y (and not flat) to be edited in place"},
      {{{"handles", {hex(plain)}}}, "select a block reference"},
      {{{"name", "WINDOW"}}, "select a block reference"},
      {{{"handle", hex(ref)}, {"objects", Json::array()}}, "`objects` is empty"},
      {{{"handle", hex(ref)}, {"objects", {hex(plain)}}}, "object " + hex(plain) + " is not in block \"DOOR\""},
      {{{"handle", hex(ref)}, {"objects", 3}}, "`objects` must be \"all\" or an array of handles, got 3"},
      {{{"handle", hex(ref)}, {"path", Json::array({"1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F", "10"})}},
       "`path` goes deeper than 16 levels"},
      {{{"handle", hex(ref)}, {"path", {hex(first)}}}, "object " + hex(first) + " of block \"DOOR\" is not a block reference"},
  };
  // No case may leave an edit open, or the next one would fail with "already being edited" instead
  // of its own error.
  for (const Case& c : cases)
    EXPECT_EQ(error_of(call("refedit", c.args)), "invalid parameters for `refedit`: " + c.error) << c.args.dump();
  EXPECT_FALSE(drawing().reference_edit);
  // "ALL" is accepted in capitals although the error text above spells it in lower case.
  auto opened = call("refedit", {{"handle", hex(mirrored)}, {"objects", "ALL"}});
  ASSERT_TRUE(opened) << error_of(opened);
  EXPECT_EQ((*opened)["working"].size(), 2u);
}

TEST_F(RefEdit, SaveBringsTheWorkingSetBackThroughTheInverseTransform) {
  // The reference is found by its block name, ignoring case. With no `objects` given, both lines
  // become working copies.
  auto r = call("refedit", {{"name", "door"}});
  ASSERT_TRUE(r) << error_of(r);
  const doc::Handle copy = handle_of((*r)["working"][0]);
  auto moved = call("move", {{"handles", {hex(copy)}}, {"delta", {0, 4}}});
  ASSERT_TRUE(moved) << error_of(moved);
  // A line drawn during the edit joins the working set and moves into the block.
  auto drawn = call("line", {{"points", {{10, 0}, {10, 6}}}});
  ASSERT_TRUE(drawn) << error_of(drawn);
  EXPECT_EQ(drawing().reference_edit->working_set.size(), 3u);
  // With no option given, REFCLOSE saves.
  auto saved = call("refclose", Json::object());
  ASSERT_TRUE(saved) << error_of(saved);
  EXPECT_EQ((*saved)["objects"], 3);
  const std::vector<doc::Line> lines = block_lines();
  // The two existing lines keep their places in the block and the new one comes after them, so the
  // indexes below can be relied on.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].a.y, 2);  // moved by 4 in the drawing, by 2 in the block
  // The untouched line makes the round trip unchanged: its end y of 1 showed as 2 in the drawing
  // and is 1 again in the block.
  EXPECT_EQ(lines[1].b.y, 1);
  EXPECT_EQ(lines[2].b.y, 3);
  EXPECT_EQ(model_count(), 1u);  // the new line moved into the block
  EXPECT_TRUE(entity(ref)->common.visible);
}

TEST_F(RefEdit, DiscardKeepsWhatWasDrawnAndWhatJoined) {
  // Drawn before the edit opens, so it belongs to the drawing and joins only through REFSET.
  const doc::Handle joined = line(50, 50, 60, 50);
  ASSERT_TRUE(call("refedit", {{"handle", hex(ref)}}));
  ASSERT_TRUE(call("refset", {{"handles", {hex(joined)}}, {"mode", "add"}}));
  auto drawn = call("line", {{"points", {{10, 0}, {10, 6}}}});
  ASSERT_TRUE(drawn) << error_of(drawn);
  // Two working copies, the joined line and the line drawn during the edit.
  EXPECT_EQ(drawing().reference_edit->working_set.size(), 4u);
  ASSERT_TRUE(call("refclose.discard", Json::object()));
  EXPECT_EQ(model_count(), 3u) << "the reference, the joined line and the drawn line";
  EXPECT_TRUE(line_of(joined));
  // A drawn line joins the working set by itself, yet discarding removes only the copies that came
  // from the block.
  EXPECT_TRUE(line_of(handle_of((*drawn)["handles"][0])));
  EXPECT_EQ(block_lines().size(), 2u);
}

TEST_F(RefEdit, WorkingSetChangesKeepWithdrawnVersions) {
  auto r = call("refedit", {{"handle", hex(ref)}});
  ASSERT_TRUE(r) << error_of(r);
  const doc::Handle copy = handle_of((*r)["working"][0]);
  // Moving by 2 in the drawing is a move by 1 in the block, the value checked after the save.
  ASSERT_TRUE(call("move", {{"handles", {hex(copy)}}, {"delta", {0, 2}}}));
  const doc::Handle outside = line(50, 50, 60, 50);
  // The `remove` list is strict: one handle outside the working set fails the call. The `handles`
  // form used next counts such handles as ignored and carries on.
  EXPECT_EQ(error_of(call("refset", {{"remove", {hex(outside)}}})),
            "invalid parameters for `refset`: object " + hex(outside) + " is not in the working set");
  auto removed = call("refset.remove", {{"handles", {hex(copy), hex(outside)}}});
  ASSERT_TRUE(removed) << error_of(removed);
  EXPECT_EQ((*removed)["removed"], 1);
  EXPECT_EQ((*removed)["ignored"], 1);
  // Withdrawing a copy retires its handle; a faded copy with a handle of its own takes its place.
  EXPECT_FALSE(entity(copy));
  // The faded copy that replaced it comes back as a working copy with the change kept.
  const doc::ReferenceEdit& edit = *drawing().reference_edit;
  ASSERT_FALSE(edit.originals.empty());
  // The first element of an `originals` entry is the handle of the object shown in the drawing. It
  // is copied out here because the next call may replace the drawing that `edit` refers to.
  const doc::Handle faded{edit.originals.back()[0]};
  // The faded copy carries the moved line, not the version still stored in the block.
  EXPECT_EQ(line_of(faded)->a.y, 2);
  auto added = call("refset", {{"handles", {hex(faded)}}, {"mode", "add"}});
  ASSERT_TRUE(added) << error_of(added);
  EXPECT_EQ((*added)["added"], 1);
  ASSERT_TRUE(call("refclose.save", Json::object()));
  // Y went from 0 to 2 in the drawing and comes back as 1, so the change survived being taken out
  // and put in again.
  EXPECT_EQ(block_lines()[0].a.y, 1);
}

TEST_F(RefEdit, ADeletedWorkingCopyTakenOutKeepsItsBlockObject) {
  auto r = call("refedit", {{"handle", hex(ref)}});
  ASSERT_TRUE(r) << error_of(r);
  const doc::Handle copy = handle_of((*r)["working"][0]);
  ASSERT_TRUE(call("erase", {{"handles", {hex(copy)}}}));
  // Erasing the copy does not drop its handle from the working set, so even the strict `remove`
  // form accepts it.
  auto removed = call("refset", {{"remove", {hex(copy)}}});
  ASSERT_TRUE(removed) << error_of(removed);
  EXPECT_EQ((*removed)["removed"], 1);
  EXPECT_EQ((*removed)["working"].size(), 1u);
  // Nothing with that handle is left in the drawing, so it cannot be added back.
  EXPECT_EQ(error_of(call("refset", {{"add", {hex(copy)}}})), "invalid parameters for `refset`: no object " + hex(copy));
  ASSERT_TRUE(call("refclose.save", Json::object()));
  const std::vector<doc::Line> lines = block_lines();
  // Taking the erased copy out withdraws the deletion too: the save keeps both lines, the first
  // with its old end at x = 1.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].b.x, 1);
}

TEST_F(RefEdit, GuardUndoesChangesOutsideTheWorkingSet) {
  auto r = call("refedit", {{"handle", hex(ref)}, {"objects", {hex(first)}}});
  ASSERT_TRUE(r) << error_of(r);
  // Keeping the shared pointer lets the test check that the guard puts back this very object and
  // not merely an equal drawing.
  const doc::SharedDrawing before = doc().drawing;
  // With only `first` in the working set, the one entry in `originals` belongs to the faded copy
  // of `second`.
  const doc::Handle faded{before->reference_edit->originals.back()[0]};
  doc::Drawing& d = edit();
  // Overwrites the faded line directly, without a command, so the guard has to be called by hand
  // with a command name.
  doc::store_upsert_entity(d.model, doc::Entity{faded, doc::default_common(), doc::Line{{0, 0, 0}, {5, 5, 0}}});
  auto refused = check_reference_edit_after_command(s, before, "move");
  ASSERT_TRUE(refused);
  EXPECT_EQ(*refused, "Only the working set can be edited during REFEDIT (REFSET adds objects, REFCLOSE ends the edit).");
  EXPECT_EQ(doc().drawing, before);
  EXPECT_FALSE(check_reference_edit_after_command(s, before, "refset.add"));
}

// A dimension outside the working set that follows a working object is the edit's own
// consequence, not an edit of the outside: the guard judges the command's changes alone.
TEST_F(RefEdit, OutsideDimensionFollowsAWorkingObject) {
  auto r = call("refedit", {{"handle", hex(ref)}, {"objects", {hex(first)}}});
  ASSERT_TRUE(r) << error_of(r);
  const doc::Handle copy = handle_of((*r)["working"][0]);
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Linear{};
  dim.p13 = {10, 0, 0};
  dim.p14 = {12, 0, 0};
  dim.defpt = {12, -3, 0};
  // Both measured points are tied to the working line, `p13` to its start at (10, 0) and `p14` to
  // its end at (12, 0).
  dim.assoc = {{"p13", copy, {doc::DimSnap::Start{}}}, {"p14", copy, {doc::DimSnap::End{}}}};
  // Added straight to the drawing instead of by a command, so the dimension does not join the
  // working set.
  const doc::Handle measured = add(dim);
  auto moved = call("move", {{"handles", {hex(copy)}}, {"delta", {0, 2}}});
  ASSERT_TRUE(moved) << error_of(moved);
  EXPECT_EQ(line_of(copy)->a.y, 2);
  // The dimension followed the line from y = 0 to 2 and the move was not undone.
  EXPECT_EQ(entity(measured)->kind.get_if<doc::Dimension>()->p13.y, 2);
}

TEST_F(RefEdit, SavingABlockIntoItselfIsRefusedAndDiscardStillWorks) {
  ASSERT_TRUE(call("refedit", {{"handle", hex(ref)}}));
  const doc::Handle again = add(doc::Insert{.block = "DOOR", .insert = {40, 0, 0}});
  ASSERT_TRUE(call("refset.add", {{"handles", {hex(again)}}}));
  // An object taken from the drawing joins under its own handle; no copy is made of it.
  EXPECT_EQ(drawing().reference_edit->working_set.back(), again);
  const doc::SharedDrawing before = doc().drawing;
  EXPECT_EQ(error_of(call("refclose.save", Json::object())),
            "invalid parameters for `refclose`: Block \"DOOR\" would reference itself; remove that reference or use "
            "REFCLOSE Discard.");
  // The refusal comes without any change to the drawing, and the edit stays open so that Discard
  // can still end it.
  EXPECT_EQ(doc().drawing, before);
  ASSERT_TRUE(call("refclose.discard", Json::object()));
  EXPECT_TRUE(entity(again));  // it joined from the drawing, so it stays
  EXPECT_EQ(block_lines().size(), 2u);
}

TEST_F(RefEdit, AttributeDefinitionsOnlyJoinWhenAsked) {
  doc::Drawing& d = edit();
  doc::AttDef tag;
  tag.tag = "W";
  // The block is shared and const, so a writable version is obtained before the attribute
  // definition goes in.
  doc::store_upsert_entity(doc::make_block_unique(d.blocks["DOOR"]).entities,
                           doc::Entity{*doc::take_handle(d), doc::default_common(), tag});
  doc::Attrib value;
  value.tag = "W";
  value.text.value = "900";
  const doc::Handle tagged = add(doc::Insert{.block = "DOOR", .insert = {30, 0, 0}, .attribs = {value}});
  auto without = call("refedit", {{"handle", hex(tagged)}});
  ASSERT_TRUE(without) << error_of(without);
  // The working set holds only the two lines, since attribute definitions stay out unless
  // `attdefs` is set.
  EXPECT_EQ((*without)["working"].size(), 2u);
  // The reference's value shows as a context text while its definition stays out.
  const doc::ReferenceEdit& r = *drawing().reference_edit;
  // Both lines are working copies, so the single context object can only come from the attribute.
  ASSERT_EQ(r.originals.size(), 1u);
  const doc::Entity* context = entity(doc::Handle{r.originals[0][0]});
  ASSERT_TRUE(context && context->kind.get_if<doc::Text>());
  EXPECT_EQ(context->kind.get_if<doc::Text>()->value, "900");
  // `save` set to false closes the edit in the same way as the Discard option.
  ASSERT_TRUE(call("refclose", {{"save", false}}));
  auto with = call("refedit", {{"handle", hex(tagged)}, {"attdefs", true}});
  ASSERT_TRUE(with) << error_of(with);
  EXPECT_EQ((*with)["working"].size(), 3u);
  // Once the definition itself is a working object, no context text is shown in its place.
  EXPECT_TRUE(drawing().reference_edit->originals.empty());
}

TEST_F(RefEdit, TypedRefeditAndRefclose) {
  type("refedit");
  EXPECT_EQ(s.running->command->prompt(s).text, "Select reference");
  pick(ref, {10.5, 0});
  EXPECT_EQ(s.running->command->prompt(s).text, "Edit which objects?");
  // An unknown answer leaves the command running at the same question.
  type("x");
  EXPECT_EQ(s.running->command->prompt(s).text, "Edit which objects?");
  // Enter takes the default, which is every object of the block.
  enter();
  EXPECT_FALSE(s.running);
  EXPECT_EQ(last_echo(), "Editing block \"DOOR\" in place: 2 object(s) in the working set. REFCLOSE saves or discards "
                         "the changes.");
  EXPECT_TRUE(doc().selection.empty());
  type("refset");
  const Prompt choose = s.running->command->prompt(s);
  EXPECT_EQ(prompt_line_text(choose), "Enter an option [Add/Remove] <Add>");
  EXPECT_EQ(choose.keywords, (std::vector<std::string>{"Add", "Remove"}));
  EXPECT_EQ(choose.default_keyword, "Add");
  type("r");
  EXPECT_EQ(s.running->command->prompt(s).text, "Select objects to remove");
  input(CommandInput::handles({drawing().reference_edit->working_set[0]}));
  // Enter is sent only if the command still waits for more objects; otherwise it would reach an
  // idle session.
  if (s.running) enter();
  EXPECT_EQ(last_echo(), "1 object(s) in the working set.");
  // A selection the choice can act on is taken at once; one it cannot is dropped.
  const doc::Handle kept = drawing().reference_edit->working_set[0];
  // `kept` is already in the working set, so Add has no use for it: the selection is cleared and
  // the command asks for objects.
  set_selection(s, {kept});
  type("refset");
  type("a");
  EXPECT_EQ(s.running->command->prompt(s).text, "Select objects to add");
  EXPECT_TRUE(doc().selection.empty());
  input(CommandInput::cancel());
  set_selection(s, {kept});
  type("refset");
  type("r");
  // Remove can act on the selected object, so the command ends without another prompt and the
  // count falls from 1 to 0.
  EXPECT_FALSE(s.running);
  EXPECT_EQ(last_echo(), "0 object(s) in the working set.");
  // Removing, with only objects outside the working set selected, asks for objects
  // rather than report the selection ignored.
  set_selection(s, {kept});
  type("refset.remove");
  ASSERT_TRUE(s.running);
  EXPECT_EQ(s.running->command->prompt(s).text, "Select objects to remove");
  EXPECT_TRUE(doc().selection.empty());
  input(CommandInput::cancel());
  type("refclose");
  EXPECT_EQ(prompt_line_text(s.running->command->prompt(s)), "Enter option [Save/Discard reference changes] <Save>");
  type("DISCARD");
  EXPECT_EQ(last_echo(), "Reference changes discarded.");
  EXPECT_FALSE(drawing().reference_edit);
  // Availability is checked before the arguments, which is why this message lacks the "invalid
  // parameters" prefix.
  auto unavailable = call("refset", Json::object());
  EXPECT_EQ(error_of(unavailable),
            "command `refset` is not available right now: no block reference is being edited (REFEDIT)");
}

}  // namespace
}  // namespace quodra::engine::testing
