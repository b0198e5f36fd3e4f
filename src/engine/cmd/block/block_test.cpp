// Block references, BLOCK, INSERT, BASE, the block list and property calls.
#include <cmath>
#include <numbers>

#include "doc/header_vars.h"
#include "engine/blocks/block_editor_session.h"
#include "engine/blocks/block_references.h"
#include "engine/cmd/block/block_test_support.h"
#include "engine/session/block_editor_state.h"
#include "engine/units/unit_format.h"

namespace quodra::engine {
namespace {

using doc::Handle;

// Drives the insert, block, base, list and property calls with JSON arguments and then inspects
// the drawing they leave. The first three tests check the name rule, the unit factors and their
// text without a drawing. The rest start from a drawing with one block, DOOR, whose base is (1, 0)
// and which holds two entities and an attribute TAG with the value "default". Many calls spell a
// name in another case on purpose, since lookup ignores case. Refusals are compared with the whole
// message, so changing a wording or the order of the checks shows up here.
struct Blocks : testing::BlockFixture {};

TEST(BlockNames, SymbolNameRule) {
  struct Case {
    std::string name;
    bool valid;
  };
  // The length limit is tested on both sides, at 255 and 256. Blanks around a name are tolerated,
  // but a name of blanks alone is empty. A star is refused because `insert` reads a leading one as
  // a request to explode.
  const Case cases[] = {{std::string(255, 'a'), true}, {std::string(256, 'a'), false}, {"", false},
                        {"   ", false},                 {"*U1", false},               {"a<b", false},
                        {"a`b", false},                 {" Door ", true},             {"Tür 1", true}};
  for (const Case& c : cases) EXPECT_EQ(is_valid_symbol_name(c.name), c.valid) << c.name;
}

TEST(BlockUnits, FactorBetweenCodes) {
  // The factor turns a length in the first unit into the second: 1000 millimetres (4) times 0.001
  // is 1 metre (6).
  EXPECT_DOUBLE_EQ(insunits_scale_factor(4, 6), 0.001);
  EXPECT_DOUBLE_EQ(insunits_scale_factor(1, 2), 1.0 / 12.0);
  // A US survey foot is 1200/3937 m and an international foot 0.3048 m, so the ratio is 1200 /
  // 1199.9976, about 1.000002.
  EXPECT_DOUBLE_EQ(insunits_scale_factor(21, 2), (1200.0 / 3937.0) / 0.3048);
  // Unitless on one side means no scaling, and a code past the last one, 24, is treated the same
  // way.
  EXPECT_EQ(insunits_scale_factor(0, 6), 1.0);
  EXPECT_EQ(insunits_scale_factor(4, 25), 1.0);
  EXPECT_EQ(insunits_scale_factor(6, 6), 1.0);
  // Exact within a family of units, and the inch-to-millimetre ratio without a stray bit.
  EXPECT_EQ(insunits_scale_factor(2, 1), 12.0);
  EXPECT_EQ(insunits_scale_factor(10, 2), 3.0);
  // EXPECT_EQ wants the identical double, while EXPECT_DOUBLE_EQ above lets the last few bits
  // differ.
  EXPECT_EQ(insunits_scale_factor(1, 4), 25.4);
  EXPECT_EQ(insunits_scale_factor(21, 2), 1.000002000004);
}

TEST(BlockUnits, ScaleFactorText) {
  struct Case {
    double factor;
    std::string text;
  };
  // Whole factors print without a decimal point, long ones are rounded (0.0393700787 gives
  // 0.039370079), and very large or small ones keep an exponent.
  const Case cases[] = {{25.4, "25.4"}, {12, "12"}, {0.0393700787, "0.039370079"}, {1e13, "1e13"},
                        {1e-13, "1e-13"}, {2.54e-8, "2.54e-8"}};
  for (const Case& c : cases) EXPECT_EQ(format_unit_scale(c.factor), c.text) << c.factor;
  EXPECT_EQ(insunits_name(21), "US Survey Feet");
  // An unknown code is named like code 0, in step with its factor of 1.
  EXPECT_EQ(insunits_name(25), "Unitless");
}

TEST_F(Blocks, InsertPlacesReferenceWithAttributeValues) {
  // Rotation is given in degrees and stored in radians. The tag matches in any case, and a tag the
  // block lacks is reported in `unknownTags` without failing the call.
  auto r = call("insert", Json{{"name", "door"}, {"at", {10, 5}}, {"scale", {2, 3}}, {"rotation", 90},
                               {"attribs", {{"tag", "A-1"}, {"NOPE", 1}}}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["unknownTags"], Json::array({"NOPE"}));
  const doc::Insert* ref = insert_of(handle_of((*r)["handle"]));
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->block, "DOOR");
  EXPECT_EQ(ref->scale.x, 2);
  EXPECT_EQ(ref->scale.y, 3);
  // With two factors given, Z takes the X factor, 2.
  EXPECT_EQ(ref->scale.z, 2);
  EXPECT_NEAR(ref->rotation, std::numbers::pi / 2, 1e-12);
  ASSERT_EQ(ref->attribs.size(), 1u);
  EXPECT_EQ(ref->attribs[0].text.value, "A-1");
  // Block point (2, 1) is 1 right and 1 up of the base: scaled (2, 3), turned a quarter.
  EXPECT_NEAR(ref->attribs[0].text.insert.x, 10 - 3, 1e-9);
  // The offset (1, 1) scales to (2, 3), and the quarter turn makes it (-3, 2), so the text lands
  // at (7, 7).
  EXPECT_NEAR(ref->attribs[0].text.insert.y, 5 + 2, 1e-9);
  // The reference and its attributes must be undone together, as one step.
  EXPECT_EQ(undo_steps(), 1u);
}

TEST_F(Blocks, InsertValueForms) {
  struct Case {
    Json value;
    std::string text;
  };
  // Numbers and booleans become their JSON text. Null and an object are no usable value, so the
  // block's default stays.
  const Case cases[] = {{12.5, "12.5"}, {true, "true"}, {nullptr, "default"}, {Json::object(), "default"}};
  for (const Case& c : cases) {
    auto r = call("insert", Json{{"name", "DOOR"}, {"at", {0, 0}}, {"attribs", {{"TAG", c.value}}}});
    ASSERT_TRUE(r);
    EXPECT_EQ(insert_of(handle_of((*r)["handle"]))->attribs.at(0).text.value, c.text) << c.value.dump();
  }
}

TEST_F(Blocks, InsertBasePointLandsOnInsertionPoint) {
  auto r = call("insert", Json{{"name", "DOOR"}, {"at", {10, 10}}, {"basePoint", {3, 0}}, {"scale", 2}});
  ASSERT_TRUE(r);
  const doc::Insert* ref = insert_of(handle_of((*r)["handle"]));
  // Block point (3, 0) lies 2 right of the base (1, 0): the reference starts 4 left.
  EXPECT_NEAR(ref->insert.x, 6, 1e-12);
  // Y does not move, because the given point and the base both have Y = 0.
  EXPECT_NEAR(ref->insert.y, 10, 1e-12);
}

TEST_F(Blocks, InsertScalesByUnits) {
  doc::BlockDefinition& b = doc::make_block_unique(edit().blocks["DOOR"]);
  b.units = 4;
  set_var("INSUNITS", std::int64_t{6});
  auto r = call("insert", Json{{"name", "DOOR"}, {"at", {0, 0}}});
  ASSERT_TRUE(r);
  // No scale is given, so the result is the unit factor alone: a millimetre block in a metre
  // drawing.
  EXPECT_DOUBLE_EQ(insert_of(handle_of((*r)["handle"]))->scale.x, 0.001);
  doc::make_block_unique(edit().blocks["DOOR"]).units = 6;
  set_var("INSUNITS", std::int64_t{4});
  // Metres to millimetres gives 1000, and 1e308 * 1000 exceeds the largest double (about 1.8e308).
  // Both factors are finite, so only a check on their product can catch this.
  expect_refused("insert", Json{{"name", "DOOR"}, {"at", {0, 0}}, {"scale", 1e308}},
                 "The scale factor is out of range.");
}

TEST_F(Blocks, InsertRefusals) {
  // DOOR now demands equal factors and FIXED forbids exploding, so the calls below can meet each
  // rule separately.
  doc::make_block_unique(edit().blocks["DOOR"]).scale_uniformly = true;
  define_door("FIXED");
  doc::make_block_unique(edit().blocks["FIXED"]).explodable = false;
  expect_refused("insert", Json{{"at", {0, 0}}}, "invalid parameters for `insert`: `name` is required");
  expect_refused("insert", Json{{"name", "DOOR"}}, "invalid parameters for `insert`: `at` ([x, y]) is required");
  expect_refused("insert", Json{{"name", "NONE"}, {"at", {0, 0}}}, "Block \"NONE\" not found.");
  // These factors are also unequal, yet the zero is what gets reported: that check comes before
  // the uniform one.
  expect_refused("insert", Json{{"name", "DOOR"}, {"at", {0, 0}}, {"scale", {1, 0}}},
                 "invalid parameters for `insert`: scale cannot be 0");
  expect_refused("insert", Json{{"name", "DOOR"}, {"at", {0, 0}}, {"scale", {1, "x"}}},
                 "invalid parameters for `insert`: `scale` must be a number or [x, y]");
  expect_refused("insert", Json{{"name", "DOOR"}, {"at", {0, 0}}, {"scale", {2, 2.001}}},
                 "Block \"DOOR\" scales uniformly: give one scale factor for X and Y.");
  // The star is stripped before the lookup, and the message shows the stored name, FIXED.
  expect_refused("insert", Json{{"name", "*fixed"}, {"at", {0, 0}}},
                 "invalid parameters for `insert`: Block \"FIXED\" can't be exploded: its definition doesn't allow "
                 "exploding.");
  // Equal factors are judged with a tolerance: a difference of 1e-13 passes, while 0.001 was
  // refused above.
  EXPECT_TRUE(call("insert", Json{{"name", "DOOR"}, {"at", {0, 0}}, {"scale", {2, 2.0000000000001}}}));
}

TEST_F(Blocks, StarNameInsertsExploded) {
  // The blank before the star must be trimmed first, or the star would not be seen as leading.
  auto r = call("insert", Json{{"name", " *DOOR"}, {"at", {0, 0}}});
  ASSERT_TRUE(r) << r.error().text();
  std::size_t inserts = 0;
  drawing().model.for_each([&](const doc::Entity& e) { inserts += e.kind.is<doc::Insert>(); });
  EXPECT_EQ(inserts, 0u);
  EXPECT_GE(model_count(), 1u);
  // On a locked current layer the parts still take the place of the reference just made.
  for (doc::Layer& l : edit().layers) l.locked = true;
  const std::size_t before = model_count();
  r = call("insert", Json{{"name", "*DOOR"}, {"at", {5, 0}}});
  ASSERT_TRUE(r) << r.error().text();
  drawing().model.for_each([&](const doc::Entity& e) { inserts += e.kind.is<doc::Insert>(); });
  EXPECT_EQ(inserts, 0u);
  // The count grows by exactly the parts returned; a leftover reference would make it one more.
  EXPECT_EQ(model_count(), before + (*r)["handles"].size());
  EXPECT_FALSE((*r)["handles"].empty());
}

TEST_F(Blocks, BlockConvertRetainDelete) {
  struct Case {
    std::string keep;
    std::size_t left;  // model objects after the call
    bool reference;
  };
  // From two lines, converting leaves one reference, retaining leaves both lines and deleting
  // leaves nothing. The upper-case RETAIN checks that the word is matched in any case.
  const Case cases[] = {{"convert", 1, true}, {"RETAIN", 2, false}, {"delete", 0, false}};
  for (const Case& c : cases) {
    const Handle a = line(0, 0, 1, 0), b = line(0, 1, 1, 1);
    auto r = call("block", Json{{"name", "B_" + c.keep}, {"base", {0, 0}}, {"handles", {hex(a), hex(b)}},
                                {"keep", c.keep}});
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ((*r)["insert"].is_string(), c.reference) << c.keep;
    EXPECT_EQ(model_count(), c.left) << c.keep;
    EXPECT_EQ(doc::block_by_name(drawing(), "B_" + c.keep)->entities.count(), 2u);
    EXPECT_TRUE(doc().selection.empty());
    // The result is ignored because converting and deleting have already taken the lines out of
    // the model.
    for (Handle h : {a, b}) (void)remove_entity_by_handle(edit(), h);
    // An empty store also drops the converted reference, so the next case's `left` counts from
    // zero.
    edit().model = doc::new_entity_store();
  }
}

TEST_F(Blocks, BlockRedefinesKeepingStoredNameAndProperties) {
  // A non-empty description lets the test tell a kept value from a default one.
  doc::make_block_unique(edit().blocks["DOOR"]).description = "old";
  const Handle a = line(0, 0, 1, 0);
  auto r = call("block", Json{{"name", "Door"}, {"handles", {hex(a)}}, {"keep", "retain"}, {"units", 4}});
  ASSERT_TRUE(r) << r.error().text();
  // The answer repeats the name as given, while the block keeps its stored spelling, checked
  // below.
  EXPECT_EQ((*r)["block"], "Door");
  const doc::SharedBlock b = doc::block_by_name(drawing(), "DOOR");
  EXPECT_EQ(b->name, "DOOR");
  EXPECT_EQ(b->description, "old");
  EXPECT_EQ(b->units, 4);
  // The new objects replace the old contents, so the count falls from two to one instead of
  // growing to three.
  EXPECT_EQ(b->entities.count(), 1u);
  // Storing under the given spelling would have added a second entry, "Door", beside DOOR.
  EXPECT_EQ(drawing().blocks.size(), 1u);
}

TEST_F(Blocks, BlockRefusesSelfReferenceAtAnyDepth) {
  auto outer = call("insert", Json{{"name", "DOOR"}, {"at", {0, 0}}});
  // No `keep` is given, so the object is converted and `insert` carries the handle of a reference
  // to FRAME, which itself holds a reference to DOOR.
  auto wrap = call("block", Json{{"name", "FRAME"}, {"handles", {(*outer)["handle"]}}});
  ASSERT_TRUE(wrap);
  const Handle frame = handle_of((*wrap)["insert"]);
  // DOOR would hold FRAME, which holds DOOR: a loop two levels deep that looking at the chosen
  // objects alone would miss.
  expect_refused("block", Json{{"name", "door"}, {"handles", {hex(frame)}}},
                 "invalid parameters for `block`: Block \"door\" references itself.");
  // Here the loop is direct, as the chosen object refers to the very block being redefined.
  expect_refused("block", Json{{"name", "FRAME"}, {"handles", {hex(frame)}}},
                 "invalid parameters for `block`: Block \"FRAME\" references itself.");
}

TEST_F(Blocks, ContainmentTestEndsOnCyclesAlreadyInTheDrawing) {
  // A and B refer to each other: asking about a third name must still end.
  for (const auto& [name, other] : {std::pair{"A", "B"}, std::pair{"B", "A"}}) {
    // The blocks are written straight into the map because `block` refuses to make such a cycle.
    doc::BlockDefinition b = doc::new_block_definition(name);
    doc::store_upsert_entity(b.entities, doc::Entity{*doc::take_handle(edit()), doc::default_common(),
                                                     doc::Insert{.block = other}});
    edit().blocks[name] = std::make_shared<const doc::BlockDefinition>(std::move(b));
  }
  const std::vector<doc::Entity> refs{doc::Entity{{}, doc::default_common(), doc::Insert{.block = "a"}}};
  // The search goes from A to B and back to A, where it must notice that A was already visited.
  EXPECT_FALSE(block_contains_block(drawing().blocks, refs, "C"));
  // Both lower-case names must match: "a" to enter block A, and "b" for the reference found inside
  // it.
  EXPECT_TRUE(block_contains_block(drawing().blocks, refs, "b"));
}

TEST_F(Blocks, BlockRefusals) {
  const Handle a = line(0, 0, 1, 0);
  expect_refused("block", Json{{"handles", {hex(a)}}}, "invalid parameters for `block`: `name` is required");
  expect_refused("block", Json{{"name", "a<b"}, {"handles", {hex(a)}}},
                 "invalid parameters for `block`: invalid block name");
  expect_refused("block", Json{{"name", "X"}, {"handles", Json::array()}},
                 "invalid parameters for `block`: no objects selected");
  // An unknown word is refused and quoted back, not replaced by the default.
  expect_refused("block", Json{{"name", "X"}, {"handles", {hex(a)}}, {"keep", "keep-all"}},
                 "invalid parameters for `block`: `keep` must be \"convert\", \"retain\" or \"delete\", not "
                 "\"keep-all\"");
  // Property errors carry the name of the calling command, here `block`.
  expect_refused("block", Json{{"name", "X"}, {"handles", {hex(a)}}, {"description", "a\nb"}},
                 "invalid parameters for `block`: the description must be one line");
}

TEST_F(Blocks, DashBlockDeletesByDefault) {
  const Handle a = line(0, 0, 1, 0);
  auto r = call("-block", Json{{"name", "X"}, {"handles", {hex(a)}}});
  ASSERT_TRUE(r);
  // Null stands where converting would give the reference's handle as a string.
  EXPECT_TRUE((*r)["insert"].is_null());
  EXPECT_EQ(model_count(), 0u);
}

TEST_F(Blocks, BaseSetsInsbase) {
  // The point may be given as text; with two coordinates, Z is stored as 0.
  auto r = call("base", Json{{"at", "10,5"}});
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->is_null());
  const doc::HeaderValue* v = doc::header_var(drawing().header, "INSBASE");
  ASSERT_TRUE(v);
  EXPECT_EQ(std::get<geom::Vec3>(*v), (geom::Vec3{10, 5, 0}));
}

TEST_F(Blocks, ListAndProperties) {
  // This second block must stay out of the list, which is why the size expected below is still 1.
  edit().blocks["*U1"] = std::make_shared<const doc::BlockDefinition>(doc::new_block_definition("*U1"));
  auto list = call("blocks.list", Json::object());
  ASSERT_TRUE(list);
  ASSERT_EQ((*list)["blocks"].size(), 1u);
  EXPECT_EQ((*list)["blocks"][0]["name"], "DOOR");
  EXPECT_EQ((*list)["blocks"][0]["entities"], 2);
  EXPECT_EQ((*list)["blocks"][0]["base"], Json::array({1, 0}));

  auto set = call("blocks.properties.set", Json{{"name", "door"}, {"units", 24}, {"description", "a\nb"}});
  ASSERT_TRUE(set) << set.error().text();
  // The answer gives the stored name for "door", and 24 is the highest unit code accepted.
  EXPECT_EQ((*set)["name"], "DOOR");
  EXPECT_EQ((*set)["units"], 24);
  EXPECT_EQ((*call("blocks.properties", Json{{"name", "DOOR"}}))["description"], "a\nb");
  // The value is whole, but 3.0 is a floating-point JSON number and only an integer is accepted.
  expect_refused("blocks.properties.set", Json{{"name", "DOOR"}, {"units", 3.0}},
                 "invalid parameters for `blocks.properties.set`: `units` must be an insertion unit from 0 "
                 "(unitless) to 24");
  // Both arguments are wrong and the units are reported, which fixes the order of the checks; the
  // next call tests `explodable` alone.
  expect_refused("blocks.properties.set", Json{{"name", "DOOR"}, {"units", 99}, {"explodable", "no"}},
                 "invalid parameters for `blocks.properties.set`: `units` must be an insertion unit from 0 "
                 "(unitless) to 24");
  expect_refused("blocks.properties.set", Json{{"name", "DOOR"}, {"explodable", "no"}},
                 "invalid parameters for `blocks.properties.set`: `explodable` must be true or false");
  expect_refused("blocks.properties.set", Json{{"name", "*U1"}, {"annotative", true}},
                 "invalid parameters for `blocks.properties.set`: \"*U1\" is made by another object; its "
                 "properties can't be changed");
}

TEST_F(Blocks, PropertiesWithoutANameNeedTheBlockEditorOpenOnABlock) {
  expect_refused("blocks.properties", Json::object(),
                 "invalid parameters for `blocks.properties`: `name` is required (a block), unless the Block Editor "
                 "is open");
  // A blank name counts as a wrong name, not as an absent one, so it does not fall back to the
  // Block Editor's block.
  expect_refused("blocks.properties.set", Json{{"name", " "}, {"units", 2}},
                 "invalid parameters for `blocks.properties.set`: `name` must be a block name");
  expect_refused("blocks.properties", Json{{"name", 3}}, "invalid parameters for `blocks.properties`: `name` must be a block name");
  EXPECT_EQ((*call("blocks.properties", Json{{"name", " door "}}))["name"], "DOOR");
  // The editor is open but has no block to offer as a default, so the message differs from the one
  // with the editor closed.
  ASSERT_TRUE(open_block_editor(doc(), kCurrentDrawing, false));
  expect_refused("blocks.properties", Json::object(),
                 "invalid parameters for `blocks.properties`: the Block Editor is open on the drawing itself: name a "
                 "block");
}

TEST_F(Blocks, PropertiesDefaultToTheBlockOpenInTheBlockEditor) {
  ASSERT_TRUE(open_block_editor(doc(), "Window", true));
  // Not saved yet: the properties of a new block, which a change then defines.
  EXPECT_EQ(*call("blocks.properties", Json::object()),
            (Json{{"name", "Window"}, {"description", ""}, {"units", 0}, {"explodable", true}, {"scaleUniformly", false},
                  {"annotative", false}}));
  // The properties left out keep the new block's values, and the call also creates the record
  // looked up below.
  auto set = call("blocks.properties.set", Json{{"units", 4}, {"explodable", false}});
  ASSERT_TRUE(set) << set.error().text();
  EXPECT_EQ((*set)["name"], "Window");
  EXPECT_EQ((*set)["units"], 4);
  ASSERT_TRUE(doc::block_by_name(drawing(), "window"));
  // Read again without a name, the value now comes from the change and no longer from the default,
  // true.
  EXPECT_FALSE((*call("blocks.properties", Json::object()))["explodable"]);
}

}  // namespace
}  // namespace quodra::engine
