// The dynamic block calls and the GRIP drag on a small hand-made dynamic block: what they
// report, what they change (one undo step), and the refusals that change nothing.
#include <gtest/gtest.h>

#include "doc/dynamic/dynamic_block_fixture.h"
#include "doc/entity/transform.h"
#include "engine/cmd/dynblock/dynamic_grip_command.h"
#include "engine/cmd/dynblock/dynblock_json.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/grips/transform_entities.h"
#include "engine/session/prompt.h"

namespace quodra::engine::testing {
namespace {

// Checks the dynamic block calls, their JSON, the grip drag and its preview. SetUp gives each
// fixture test a fresh door drawing; the tests then act through calls by id or through a started
// drag, and read the result back from a call, the undo count or the block shown. The reference
// they work on has handle 0x60. Its property rows are addressed by position: 0 and 1 are the x and
// y of Position1, 2 is Visibility1 and 3 is the distance, so a change of order in the door drawing
// breaks them. The JSON and preview limit tests build their own data.
struct DynBlockTest : SessionFixture {
  void SetUp() override {
    SessionFixture::SetUp();
    // Comes after the base SetUp, since `edit` works on the session's drawing, which is replaced
    // here as a whole.
    edit() = doc::testing::door_drawing();
  }
  // The name of the block the reference points at, which changes when an edit gives it another
  // block. The handle must belong to a block reference, or the dereference fails.
  std::string shown_block() { return entity(doc::Handle{0x60})->kind.get_if<doc::Insert>()->block; }
};

TEST_F(DynBlockTest, ModelAndReferenceState) {
  auto model = call("blocks.dynamic", Json{{"name", "door"}});
  ASSERT_TRUE(model) << model.error().text();
  ASSERT_EQ((*model)["parameters"].size(), 3u);
  const Json& p = (*model)["parameters"][0];
  // Handles are written in hexadecimal, so "40" stands for 0x40.
  EXPECT_EQ(p["handle"], "40");
  EXPECT_EQ(p["grips"], Json::array({10}));
  EXPECT_EQ(p["kind"]["type"], "point");
  EXPECT_EQ((*model)["actions"][1]["kind"]["type"], "stretch");
  EXPECT_EQ((*model)["other"], Json::array({"BlockXYGrip"}));
  // The lower case name still means model space. It holds no dynamic data here, so the answer is
  // null, whereas an unknown block name is an error.
  EXPECT_TRUE(call("blocks.dynamic", Json{{"name", "*model_space"}})->is_null());
  EXPECT_EQ(call("blocks.dynamic", Json{{"name", "NOPE"}}).error().text(), CommandError::invalid_params("blocks.dynamic", "no block `NOPE`").text());

  auto ref = call("blocks.reference", Json{{"handle", "60"}});
  ASSERT_TRUE(ref);
  EXPECT_EQ((*ref)["definition"], "DOOR");
  // No property of this reference has been set yet, so no values are stored for it, though its
  // property rows are still complete.
  EXPECT_EQ((*ref)["values"], Json::object());
  EXPECT_EQ((*ref)["properties"][2], (Json{{"name", "Visibility1"}, {"value", "Open"}, {"choices", {"Open", "Closed"}}, {"editable", true}}));
  // The handle is given as a number here and as hexadecimal text elsewhere; 0x60 and "60" name the
  // same object.
  auto grips = call("blocks.reference.grips", Json{{"handle", 0x60}});
  ASSERT_TRUE(grips);
  ASSERT_TRUE(grips->is_array());  // the list itself, as a reader of grips expects
  ASSERT_EQ(grips->size(), 3u);
  // A later drag to x = 109 reads back as 9, so the reference stands at x = 100 and this grip lies
  // at 5 within the block.
  EXPECT_EQ((*grips)[0], (Json{{"node", 1}, {"part", "at"}, {"shape", "point"}, {"at", {105.0, 0.0}}, {"dir", {0.0, 0.0}}, {"property", "Position1"}}));
  // Any other object, or none, is no dynamic block reference: its list is empty.
  const doc::Handle plain = line(0, 0, 1, 1);
  for (const Json& handle : {Json(hex(plain)), Json("FFFF")}) {
    auto none = call("blocks.reference.grips", Json{{"handle", handle}});
    ASSERT_TRUE(none) << none.error().text();
    EXPECT_EQ(*none, Json::array());
  }
  EXPECT_EQ(call("blocks.reference.grips", Json::object()).error().text(),
            CommandError::invalid_params("blocks.reference.grips", "`handle` is required").text());
}

TEST(DynBlockJson, StretchVertexListsAreWrittenInAscendingHandleOrder) {
  using V = doc::StretchVertices;
  struct Case {
    std::vector<V> stored;
    Json written;
  };
  // Covers an empty list, two handles out of order, the same two in order, and a set where order
  // by text would differ: "100" and "1A2" would come before "51".
  const std::vector<Case> cases = {
      {{}, Json::array()},
      {{V{doc::Handle{255}, {0, 2}}, V{doc::Handle{16}, {-1}}}, Json::parse(R"([["10",[-1]],["FF",[0,2]]])")},
      {{V{doc::Handle{16}, {-1}}, V{doc::Handle{255}, {0, 2}}}, Json::parse(R"([["10",[-1]],["FF",[0,2]]])")},
      {{V{doc::Handle{0x1A2}, {3}}, V{doc::Handle{0x51}, {}}, V{doc::Handle{0x100}, {1, -4}}},
       Json::parse(R"([["51",[]],["100",[1,-4]],["1A2",[3]]])")},
  };
  for (const Case& c : cases) {
    doc::DynamicBlockModel model;
    doc::DynamicAction action;
    action.kind = doc::StretchAction{{}, c.stored, 0.0, 0.0};
    model.actions.push_back(action);
    const Json j = dynamic_block_model_json(model);
    EXPECT_EQ(j["actions"][0]["kind"]["vertices"], c.written) << j["actions"][0]["kind"]["vertices"].dump();
    // Only the written form is ordered; the model keeps its lists as stored.
    EXPECT_EQ(std::get<doc::StretchAction>(model.actions[0].kind).vertices, c.stored);
  }
}

TEST_F(DynBlockTest, SettingAPropertyIsOneUndoStep) {
  const std::size_t steps = undo_steps();
  // The state is typed in lower case and comes back in the definition's own spelling, "Closed".
  auto r = call("blocks.reference.set", Json{{"handle", "60"}, {"name", "Visibility1"}, {"value", "closed"}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["properties"][2]["value"], "Closed");
  // The edit has moved the reference from DOOR to a block of its own.
  EXPECT_EQ(shown_block(), "*U1");
  EXPECT_EQ(undo_steps(), steps + 1);
  // Sends a JSON number in place of text; it is turned into "8" on the way in and read back as
  // "8.0000".
  r = call("blocks.reference.set", Json{{"handle", "60"}, {"name", "Position1 X"}, {"value", 8}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["properties"][0]["value"], "8.0000");
  auto ref = call("blocks.reference", Json{{"handle", "60"}});
  // After the edit the position is stored under "1", the parameter's node. Only x was set, so y
  // stays 0.
  EXPECT_EQ((*ref)["values"]["1"], (Json{{"type", "point"}, {"at", {{"x", 8.0}, {"y", 0.0}, {"z", 0.0}}}}));
}

TEST_F(DynBlockTest, RefusalsChangeNothing) {
  const doc::Handle other = line(0, 0, 1, 1);
  lock_layer("LOCKED");
  doc::Drawing& d = edit();
  doc::Common on_locked;
  on_locked.layer = "LOCKED";
  // A second reference on the locked layer, written straight into the drawing so that a refusal
  // can be tested without a command to create it.
  d.model.upsert(doc::Entity{doc::Handle{0x70}, on_locked, doc::Insert{"DOOR"}});
  struct Case {
    const char* id;
    Json args;
    const char* message;
  };
  // Each case passes the checks ahead of the one it aims at, so the message also pins the order of
  // the checks. " +60 " with node 2.5 fails on the node, which shows that the handle was accepted,
  // while "++60" fails on the handle. 2147483648 is one more than a 32-bit node can hold. Node -1
  // is in range, so those cases go on to fail on the part or the target point.
  const Case cases[] = {
      {"blocks.reference.set", Json{{"handle", "60"}, {"name", "Visibility1"}, {"value", true}}, "`value` is required"},
      {"blocks.reference.set", Json{{"handle", "60"}, {"value", "1"}}, "`name` is required"},
      {"blocks.reference.set", Json{{"handle", hex(other)}, {"name", "A"}, {"value", "1"}}, "`handle` is not a block reference"},
      {"blocks.reference.set", Json{{"handle", "70"}, {"name", "Visibility1"}, {"value", "Open"}}, "the reference is on a locked layer"},
      {"blocks.reference.set", Json{{"handle", "60"}, {"name", "Visibility1"}, {"value", "Ajar"}},
       "\"Ajar\" is not a state of Visibility1: Open, Closed."},
      {"blocks.reference.grip", Json::object(), "`handle` is required"},
      {"blocks.reference.grip", Json{{"handle", "60"}, {"node", 2.5}}, "`node` (a parameter's graph id) is required"},
      {"blocks.reference.grip", Json{{"handle", " +60 "}, {"node", 2.5}}, "`node` (a parameter's graph id) is required"},
      {"blocks.reference.grip", Json{{"handle", "++60"}, {"node", 1}}, "`handle` is required"},
      {"blocks.reference.grip", Json{{"handle", "60"}, {"node", 2147483648LL}}, "`node` (a parameter's graph id) is required"},
      {"blocks.reference.grip", Json{{"handle", "60"}, {"node", -1}, {"part", "middle"}}, "`part` must be base, end or at"},
      {"blocks.reference.grip", Json{{"handle", "60"}, {"node", -1}, {"part", " END "}}, "`to` [x, y] is required"},
      {"blocks.reference.grip", Json{{"handle", "60"}, {"node", 1}, {"part", "base"}, {"to", {0, 0}}}, "That grip can't be dragged."},
      {"blocks.reference", Json{{"handle", hex(other)}}, "`handle` is not a block reference"},
      {"blocks.reference", Json{{"handle", "FFFF"}}, "no object FFFF"},
  };
  // Taken after the setup edits. Holding the pointer keeps the old drawing alive, so its address
  // cannot be reused and the comparison at the end proves that no other drawing took its place.
  const doc::SharedDrawing before = doc().drawing;
  const std::size_t steps = undo_steps();
  for (const Case& c : cases) {
    auto r = call(c.id, c.args);
    ASSERT_FALSE(r) << c.id << " " << c.args.dump();
    // Compares the whole error, so the call id inside it has to match as well as the text.
    EXPECT_EQ(r.error(), CommandError::invalid_params(c.id, c.message)) << r.error().text();
  }
  EXPECT_EQ(doc().drawing, before);
  EXPECT_EQ(undo_steps(), steps);
}

TEST_F(DynBlockTest, DraggingAGripByCallAndInteractively) {
  auto r = call("blocks.reference.grip", Json{{"handle", "60"}, {"node", 4}, {"part", "end"}, {"to", {103.2, 7}}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["properties"][3]["value"], "3.0000");  // 3.2 snaps to the list (2, 3)

  ASSERT_FALSE(start_grip_drag(s, doc::Handle{0x60}, 3, 2));  // the visibility list is chosen, not dragged
  EXPECT_EQ(start_grip_drag(s, doc::Handle{0x60}, 3, 2).error(), CommandError::message("a list grip is chosen from, not dragged"));
  // Node 1 is a position with a single point, index 2, so index 0 finds no grip.
  EXPECT_EQ(start_grip_drag(s, doc::Handle{0x60}, 1, 0).error(), CommandError::message("no such grip"));
  // Counted after the edit made by call above, so that the difference below belongs to the drag
  // alone.
  const std::size_t steps = undo_steps();
  ASSERT_TRUE(start_grip_drag(s, doc::Handle{0x60}, 1, 2));
  EXPECT_EQ(last_echo(), "** STRETCH **");
  ASSERT_TRUE(s.running);
  EXPECT_EQ(active_prompt(s)->text, "** STRETCH ** Specify stretch point");
  // A typed "@" offset would count from the picked grip.
  ASSERT_TRUE(active_prompt(s)->base_point);
  // start_grip_drag sets the session's last point and the constructor sets the prompt's base
  // point, both from the same grip, so the two must agree.
  EXPECT_EQ((geom::Vec2{s.last_point.x, s.last_point.y}), *active_prompt(s)->base_point);
  // With the reference at (100, 0) this point is (9, 1) within the block, which the two rows below
  // read back.
  click(109, 1);
  EXPECT_FALSE(s.running);
  EXPECT_EQ(undo_steps(), steps + 1);
  auto ref = call("blocks.reference", Json{{"handle", "60"}});
  EXPECT_EQ((*ref)["properties"][0]["value"], "9.0000");
  EXPECT_EQ((*ref)["properties"][1]["value"], "1.0000");
}

// The distance grip takes a typed value, refused by the property's own words; eXit and
// Enter leave the drag without a cancellation, other answers ask for a point again.
TEST_F(DynBlockTest, GripDragAnswersTypedValuesAndLeavesQuietly) {
  // Asks the session anew at each use, so it reports the distance as it stands at that moment.
  auto distance = [&] { return (*call("blocks.reference", Json{{"handle", "60"}}))["properties"][3]["value"]; };
  ASSERT_TRUE(start_grip_drag(s, doc::Handle{0x60}, 4, std::uint8_t(doc::GripPart::End)));
  EXPECT_EQ(active_prompt(s)->text, "** STRETCH ** Specify stretch point or distance");
  const DrawingPtr before = doc().drawing;
  // A value the property refuses leaves the command running and the drawing untouched, so the user
  // can answer again.
  type("abc");
  EXPECT_EQ(last_echo(), "\"abc\" is not a number.");
  EXPECT_EQ(doc().drawing, before);
  ASSERT_TRUE(s.running);
  // The spaces are trimmed before the value is read, and 2 is one of the listed distances, so it
  // is kept as typed.
  type(" 2 ");
  EXPECT_FALSE(s.running);
  EXPECT_EQ(distance(), "2.0000");

  // "x" is the short form of eXit and the empty text is Enter. Each pass starts a new drag, since
  // the one before has ended.
  for (const char* leave : {"x", ""}) {
    ASSERT_TRUE(start_grip_drag(s, doc::Handle{0x60}, 1, 2));
    // A keyword other than eXit matches no branch of input and reaches its closing refusal.
    input(CommandInput::keyword("Open"));
    EXPECT_EQ(last_echo(), "Requires a point.");
    ASSERT_TRUE(s.running);
    // A typed number is no distance for a grip that takes none, and moves nothing.
    const DrawingPtr held = doc().drawing;
    // Direct distance is switched off for this grip, so 25 arrives as text and not as a point 25
    // units away.
    type("25");
    EXPECT_EQ(last_echo(), "Requires a point.");
    EXPECT_EQ(doc().drawing, held);
    ASSERT_TRUE(s.running);
    type(leave);
    EXPECT_FALSE(s.running) << leave;
    EXPECT_NE(last_echo(), "*Cancel*") << leave;
  }
}

TEST_F(DynBlockTest, GripPreviewShowsTheReferenceAsTheDragWouldLeaveIt) {
  ASSERT_TRUE(start_grip_drag(s, doc::Handle{0x60}, 1, 2));
  // An address is enough here, because an edit committed to the session would show up as another
  // drawing object.
  const doc::Drawing* before = &drawing();
  const std::vector<doc::Entity> shown = s.running->command->preview_entities(s, {109, 1});
  EXPECT_EQ(&drawing(), before) << "the preview works on a copy";
  // Then the same drag committed by a pick: the preview showed its block, placed, and the attribute.
  pick(doc::Handle{0x60}, {109, 1});
  EXPECT_FALSE(s.running);
  const doc::Insert& ref = *entity(doc::Handle{0x60})->kind.get_if<doc::Insert>();
  const doc::SharedBlock block = doc::block_by_name(drawing(), ref.block);
  ASSERT_TRUE(block);
  // The expected shapes are worked out from the committed reference, not from the preview, so the
  // two ways can be compared.
  std::vector<doc::EntityKind> want;
  block->entities.for_each([&](const doc::Entity& e) {
    // The preview's own filter but for wipeouts, so the counts agree just as long as this block
    // has none.
    if (!e.common.visible || e.kind.is<doc::AttDef>()) return;
    doc::EntityKind k = e.kind;
    doc::transform_entity(k, doc::insert_transform(ref, {block->base_point.x, block->base_point.y}));
    want.push_back(std::move(k));
  });
  ASSERT_FALSE(want.empty());
  // The one extra entity is the reference's visible attribute, which the preview adds after the
  // block's content.
  ASSERT_EQ(shown.size(), want.size() + 1);
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(shown[i].kind, want[i]) << i;
    EXPECT_EQ(shown[i].handle, doc::Handle{}) << i;
  }
  ASSERT_TRUE(shown.back().kind.is<doc::Text>());
  EXPECT_EQ(*shown.back().kind.get_if<doc::Text>(), ref.attribs.front().text);
}

// A large block previews at most 2000 entities; hidden ones, attribute definitions and
// wipeouts are never drawn in it, and what is drawn takes the reference's ByBlock colour.
TEST(BlockPreview, LimitedToVisibleDrawnEntitiesPlaced) {
  doc::EntityStore block = doc::new_entity_store();
  // Counts up so that every entity has a handle of its own; an upsert under a used handle would
  // replace the earlier entity.
  std::uint64_t h = 1;
  doc::Common hidden;
  hidden.visible = false;
  doc::Common by_block;
  by_block.color = doc::Color::by_block();
  // The three entities that must be skipped go in first, ahead of the lines. A full 2000 results
  // then show that they used up none of the limit.
  doc::store_upsert_entity(block, doc::Entity{doc::Handle{h++}, hidden, doc::Line{{0, 0, 0}, {1, 0, 0}}});
  doc::store_upsert_entity(block, doc::Entity{doc::Handle{h++}, {}, doc::AttDef{}});
  doc::store_upsert_entity(block, doc::Entity{doc::Handle{h++}, {}, doc::Wipeout{}});
  for (int i = 0; i < 3000; ++i)
    doc::store_upsert_entity(block, doc::Entity{doc::Handle{h++}, by_block, doc::Line{{0, 0, 0}, {1, 0, 0}}});
  doc::Common reference;
  reference.color = doc::Color::index(3);
  const std::vector<doc::Entity> shown = block_preview_entities(block, geom::Affine2::translation(10, 0), reference, 2000);
  ASSERT_EQ(shown.size(), 2000u);
  EXPECT_EQ(shown.front().handle, doc::Handle{});
  EXPECT_EQ(shown.front().common.color, doc::Color::index(3));
  // The line starts at x = 0 in the block and the placement moves it by 10.
  EXPECT_EQ(shown.front().kind.get_if<doc::Line>()->a.x, 10);
  // A limit of 0 is met before the first entity, so nothing is taken.
  EXPECT_TRUE(block_preview_entities(block, {}, reference, 0).empty());
}

TEST_F(DynBlockTest, ACopyOfAnEditedReferenceIsDynamicOnItsOwn) {
  // Edited before the copy is made, so that there is stored state for the copy to carry over.
  ASSERT_TRUE(call("blocks.reference.set", Json{{"handle", "60"}, {"name", "Visibility1"}, {"value", "Closed"}}));
  auto made = copy_entities_transformed(s, {doc::Handle{0x60}}, geom::Affine2::translation(10, 0), true);
  ASSERT_TRUE(made && made->size() == 1u);
  const std::string copy = hex(made->front());
  // Gives the definition and visibility state as one text, such as "DOOR Closed", or "not dynamic"
  // when the call fails or returns null.
  auto state = [&](const std::string& h) {
    auto r = call("blocks.reference", Json{{"handle", h}});
    return r && !r->is_null() ? (*r)["definition"].get<std::string>() + " " + (*r)["properties"][2]["value"].get<std::string>()
                              : std::string("not dynamic");
  };
  EXPECT_EQ(state(copy), "DOOR Closed");
  const auto source_dict = doc::entity_xdictionary(*drawing().objects, doc::Handle{0x60});
  const auto copy_dict = doc::entity_xdictionary(*drawing().objects, made->front());
  ASSERT_TRUE(source_dict && copy_dict);
  // Both references need a dictionary and the two must differ; with a shared one, an edit of the
  // copy would reach the source as well.
  EXPECT_NE(*copy_dict, *source_dict);
  // The copy's data is its own: changing it leaves the source as it was.
  ASSERT_TRUE(call("blocks.reference.set", Json{{"handle", copy}, {"name", "Visibility1"}, {"value", "Open"}}));
  EXPECT_EQ(state(copy), "DOOR Open");
  EXPECT_EQ(state("60"), "DOOR Closed");
}

TEST_F(DynBlockTest, SavingTheBlockInTheBlockEditorRefreshesItsReferences) {
  ASSERT_TRUE(call("blocks.reference.set", Json{{"handle", "60"}, {"name", "Position1 X"}, {"value", "7"}}));
  // Read after the property edit, so this is the reference's own block and not the definition.
  const std::string before = shown_block();
  ASSERT_TRUE(call("bedit", {{"name", "DOOR"}}));
  // Drawn between opening and saving the block, so it becomes part of DOOR and the saved content
  // differs from the old.
  line(0, 5, 1, 5);
  ASSERT_TRUE(call("bsave", Json::object()));
  ASSERT_TRUE(call("bclose", Json::object()));
  // The reference keeps its position but shows the saved content; its old block is gone.
  EXPECT_NE(shown_block(), before);
  // The replaced block must leave the drawing too, or each save would leave an unused one behind.
  EXPECT_FALSE(drawing().blocks.contains(before));
  const doc::SharedBlock shown = doc::block_by_name(drawing(), shown_block());
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->entities.count(), 4u);
  auto ref = call("blocks.reference", Json{{"handle", "60"}});
  // The position set before the block was edited is still there after the content was rebuilt.
  EXPECT_EQ((*ref)["properties"][0]["value"], "7.0000");
}

}  // namespace
}  // namespace quodra::engine::testing
