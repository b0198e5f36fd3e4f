// Dynamic blocks on a small hand-made evaluation graph: reading the model, the value
// rules, evaluation into anonymous blocks, the kept reference data, property setting,
// grip dragging, grips and the refresh after a definition edit.
#include "doc/dynamic/dynamic_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "doc/drawing_lookup.h"
#include "doc/dynamic/dynamic_block_fixture.h"
#include "doc/dynamic/dynamic_kept.h"

namespace quodra::doc {
namespace {

using V = ParameterValue;
using Tags = std::vector<RawTag>;
using testing::door_drawing;
using testing::line;

const Insert& insert_of(const Drawing& d, std::uint64_t h) { return *(*entity_by_handle(d, Handle{h}))->kind.get_if<Insert>(); }

std::vector<Entity> block_entities(const Drawing& d, std::string_view name) {
  std::vector<Entity> out;
  block_by_name(d, name)->entities.for_each([&](const Entity& e) { out.push_back(e); });
  return out;
}

TEST(DynamicBlockModel, ReadsParametersActionsAndGrips) {
  const Drawing d = door_drawing();
  auto m = read_dynamic_block(d, "  door ");
  ASSERT_TRUE(m);
  ASSERT_EQ(m->parameters.size(), 3u);  // the repeated 40 and the unreadable and missing nodes drop out
  EXPECT_EQ(m->parameters[0].node, 1);
  EXPECT_EQ(std::get<PointParam>(m->parameters[0].kind).label, "Position1");
  EXPECT_EQ(m->parameters[0].grips, std::vector<std::int32_t>{10});
  const auto& vis = std::get<VisibilityParam>(m->parameters[1].kind);
  ASSERT_EQ(vis.states.size(), 2u);
  EXPECT_EQ(vis.states[1].name, "Closed");
  EXPECT_EQ(vis.states[0].active, (std::vector<Handle>{Handle{0x40}, Handle{0x43}}));
  const auto& lin = std::get<LinearParam>(m->parameters[2].kind);
  EXPECT_EQ(m->parameters[2].grips, (std::vector<std::int32_t>{12, 13}));  // at most two, whatever 170 says
  EXPECT_EQ(lin.values.list, (std::vector<double>{2, 3}));
  EXPECT_EQ(lin.end, (Vec3{2, 1, 0}));
  ASSERT_EQ(m->actions.size(), 2u);
  EXPECT_EQ(m->actions[0].selection, (std::vector<Handle>{Handle{0x50}, Handle{0x52}}));
  EXPECT_EQ(m->actions[0].connections[1], (ActionConnection{1, "UpdatedY"}));
  const auto& st = std::get<StretchAction>(m->actions[1].kind);
  EXPECT_EQ(st.frame.size(), 2u);
  EXPECT_EQ(st.vertices, (std::vector<StretchVertices>{{Handle{0x51}, {1}}}));
  EXPECT_EQ(m->other, std::vector<std::string>{"BlockXYGrip"});
  EXPECT_EQ(m->grip_nodes, (std::vector<GripNode>{{10, Handle{0x45}}}));
}

// The repeated records of a list where a record lacks a group: the read of the missing
// group gives its default and leaves the position where it was, so the record keeps the
// groups it has and the records after it still read; the list keeps its length.
TEST(DynamicBlockModel, AListRecordMissingAGroupReadsItsDefault) {
  auto replaced = [](std::uint64_t h, std::string type, Tags tail) {
    Drawing d = door_drawing();
    for (StoredObject& o : drawing_objects_make_mut(d.objects).objects)
      if (o.handle == Handle{h}) {
        o.type = std::move(type);
        o.tags = {{5, handle_hex(o.handle)}, {330, "31"}, {100, "AcDbEvalExpr"}, {90, h == 0x42 ? "3" : "2"}};
        o.tags.insert(o.tags.end(), tail.begin(), tail.end());
      }
    return d;
  };
  const Tags vis_head{{100, "AcDbBlockVisibilityParameter"}, {301, "V"}, {302, ""}, {93, "0"}, {92, "2"}};
  const struct {
    const char* what;
    Tags states;
    std::vector<VisibilityState> want;
  } vis_cases[] = {
      {"no group 94",
       {{303, "A"}, {332, "50"}, {95, "1"}, {333, "40"}, {303, "B"}, {332, "51"}, {95, "1"}, {333, "41"}},
       {{"A", {}, {Handle{0x40}}}, {"B", {}, {Handle{0x41}}}}},
      {"no group 95 in any state",
       {{303, "Open"}, {94, "2"}, {332, "50"}, {332, "51"}, {303, "Closed"}, {94, "1"}, {332, "50"}},
       {{"Open", {Handle{0x50}, Handle{0x51}}, {}}, {"Closed", {Handle{0x50}}, {}}}},
      {"more handles counted than present",
       {{303, "One"}, {94, "1"}, {332, "50"}, {95, "0"}, {303, "Big  "}, {94, "5"}, {332, "51"}, {332, "zz"},
        {332, "52"}, {95, "1"}, {333, "41"}},
       {{"One", {Handle{0x50}}, {}}, {"Big  ", {Handle{0x51}, Handle{0x52}}, {Handle{0x41}}}}},
      {"a count of -3", {{303, "A"}, {94, "-3"}, {95, "1"}, {333, "40"}, {303, "B"}, {94, "0"}, {95, "0"}},
       {{"A", {}, {Handle{0x40}}}, {"B", {}, {}}}},
  };
  for (const auto& c : vis_cases) {
    Tags tail = vis_head;
    tail.insert(tail.end(), c.states.begin(), c.states.end());
    const Drawing d = replaced(0x42, "BLOCKVISIBILITYPARAMETER", tail);
    auto m = read_dynamic_block(d, "DOOR");
    ASSERT_TRUE(m) << c.what;
    const auto& vis = std::get<VisibilityParam>(m->parameters[1].kind);
    EXPECT_EQ(vis.states, c.want) << c.what;
  }

  // Lookup columns: 303, 94, 282, 305, 304 in this order; these lack their 282.
  const Drawing d = replaced(0x41, "BLOCKLOOKUPACTION",
                             {{100, "AcDbBlockAction"}, {70, "0"}, {71, "0"}, {100, "AcDbBlockLookupAction"},
                              {92, "1"}, {93, "2"}, {301, ""}, {302, "a"}, {302, "b"}, {303, ""}, {94, "4"},
                              {305, "u1"}, {304, "Distance"}, {303, ""}, {94, "20"}, {305, "u2"},
                              {304, "LookupString"}});
  auto m = read_dynamic_block(d, "DOOR");
  ASSERT_TRUE(m);
  const auto& lookup = std::get<LookupAction>(m->actions[0].kind);
  EXPECT_EQ(lookup.rows, (std::vector<std::vector<std::string>>{{"a", "b"}}));
  EXPECT_EQ(lookup.columns,
            (std::vector<LookupColumn>{{4, "Distance", false, "u1"}, {20, "LookupString", false, "u2"}}));
}

// The two list readers on one cursor: a count is trimmed of white space (a next-line
// character is white space, a byte-order mark is not), names keep their blanks, records
// past the last group come out empty, and a column's flag is any non-zero number.
TEST(DynamicBlockModel, ListReadersOnACursor) {
  const struct {
    const char* count;
    std::vector<Handle> visible;
  } counts[] = {{"1", {Handle{0x50}}}, {"\u0085" "1\u0085", {Handle{0x50}}}, {"\uFEFF" "1", {}},
                {"+1", {Handle{0x50}}}, {"-3", {}}};
  for (const auto& c : counts) {
    const Tags tags{{303, "A "}, {94, c.count}, {332, "50"}, {95, "1"}, {333, "zz"}};
    PairCursor cur(tags);
    EXPECT_EQ(read_visibility_states(cur, 2), (std::vector<VisibilityState>{{"A ", c.visible, {}}, {}})) << c.count;
  }

  const Tags columns{{303, ""}, {94, "4"}, {282, "0"},   {305, "u"}, {304, "Distance"},
                     {303, ""}, {94, "5"}, {282, "7"},   {305, ""},  {304, "P"},
                     {303, ""}, {94, "6"}, {282, "abc"}, {305, ""},  {304, "Q"}};
  PairCursor cur(columns);
  EXPECT_EQ(read_lookup_columns(cur, 3),
            (std::vector<LookupColumn>{{4, "Distance", false, "u"}, {5, "P", true, ""}, {6, "Q", false, ""}}));
}

TEST(DynamicBlockModel, AbsentWithoutAGraph) {
  struct Case {
    const char* what;
    void (*spoil)(DrawingObjects&);
  };
  const Case cases[] = {
      {"no extension dictionary", [](DrawingObjects& k) { k.block_xdictionaries.clear(); }},
      {"entry not followed by a handle", [](DrawingObjects& k) { k.dictionaries[0].tags.back().code = 1; }},
      {"target of another type", [](DrawingObjects& k) { k.objects[0].type = "XRECORD"; }},
  };
  for (const Case& c : cases) {
    Drawing d = door_drawing();
    c.spoil(drawing_objects_make_mut(d.objects));
    EXPECT_FALSE(read_dynamic_block(d, "DOOR")) << c.what;
  }
  // Missing groups read as defaults and a long run of reads stays bounded.
  Drawing d = door_drawing();
  drawing_objects_make_mut(d.objects).objects[1].tags.resize(2);
  auto m = read_dynamic_block(d, "DOOR");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->parameters[0].node, 0);
  EXPECT_EQ(std::get<PointParam>(m->parameters[0].kind), PointParam{});
}

TEST(DynamicBlockRecord, MarkedByItsDictionaryEntryInAnyCase) {
  Drawing d = door_drawing();
  EXPECT_TRUE(is_dynamic_block(d, "door"));  // the entry is written "acad_enhancedblock"
  EXPECT_FALSE(is_dynamic_block(d, "WINDOW"));
  // The mark does not need a readable graph.
  drawing_objects_make_mut(d.objects).objects[0].type = "XRECORD";
  EXPECT_FALSE(read_dynamic_block(d, "DOOR"));
  EXPECT_TRUE(is_dynamic_block(d, "DOOR"));
  Drawing renamed = door_drawing();
  drawing_objects_make_mut(renamed.objects).dictionaries[0].tags[3].value = "ACAD_OTHER";
  EXPECT_FALSE(is_dynamic_block(renamed, "DOOR"));
  Drawing emptied = door_drawing();
  drawing_objects_make_mut(emptied.objects).dictionaries.clear();
  EXPECT_FALSE(is_dynamic_block(emptied, "DOOR"));
}

TEST(DynamicBlockValues, ValueSetsDistancesAndComparisons) {
  struct Constrain {
    ValueSet set;
    double in, out;
  };
  const Constrain constrain[] = {
      {{8, 0, 0, 0, {1, 2, 4}}, 2.9, 2},  {{8, 0, 0, 0, {1, 2, 4}}, 3, 2},   {{8, 0, 0, 0, {1, 2, 4}}, 100, 4},
      {{5, 0.2, 0, 0.5, {}}, 1.0, 1.2},   {{5, 0.2, 0, 0.5, {}}, 0.1, 0.2},  {{4, 0, 0, 0.5, {}}, 1.25, 1.5},
      {{4, 0, 0, 0, {}}, 1.3, 1.3},       {{2, 0, 0, 0, {}}, 5, 5},          {{2, 0, 3, 0, {}}, 5, 3},
  };
  for (const Constrain& c : constrain) EXPECT_NEAR(constrain_to_value_set(c.set, c.in), c.out, 1e-12) << c.in;

  EXPECT_EQ(place_linear_distance({0, 0, 0}, {2, 0, 0}, 5, false).second, (Vec3{5, 0, 0}));
  EXPECT_EQ(place_linear_distance({0, 0, 0}, {2, 0, 0}, 5, true), (std::pair<Vec3, Vec3>{{-1.5, 0, 0}, {3.5, 0, 0}}));
  EXPECT_EQ(place_linear_distance({1, 1, 0}, {1, 1, 0}, 2, false).second, (Vec3{3, 1, 0}));

  EXPECT_TRUE(parameter_values_match(V{V::Text{" Open "}}, V{V::Text{"open"}}));
  EXPECT_TRUE(parameter_values_match(V{V::Point{{1000, 0, 0}}}, V{V::Point{{1000.0005, 0, 0}}}));
  EXPECT_FALSE(parameter_values_match(V{V::Point{{0, 0, 0}}}, V{V::Point{{0.000002, 0, 0}}}));
  EXPECT_FALSE(parameter_values_match(V{V::Text{"1"}}, V{V::Point{{1, 0, 0}}}));

  struct Tag {
    Tags tags;
    std::optional<std::int64_t> out;
  };
  const Tag tags[] = {
      {{{1001, "AcDbBlockRepETag"}, {1000, "x"}, {1071, "+42"}}, 42},
      {{{1001, "acdbblockrepetag"}, {1071, " -7 "}}, -7},
      {{{1001, "AcDbBlockRepETag"}, {1001, "OTHER"}, {1071, "5"}}, std::nullopt},
      {{{1001, "AcDbBlockRepETag"}, {1071, "12a"}}, std::nullopt},
      {{{1071, "3"}, {1001, "AcDbBlockRepETag"}}, std::nullopt},
  };
  for (const Tag& t : tags) EXPECT_EQ(read_representation_end_tag(t.tags), t.out);

  EXPECT_EQ(plain_real_text(2.0), "2");
  EXPECT_EQ(plain_real_text(1e-7), "0.0000001");
  EXPECT_EQ(plain_real_text(std::nan("")), "NaN");
}

TEST(DynamicBlockActions, MoveFollowsTheDrivingParameter) {
  const Drawing d = door_drawing();
  DynamicBlockModel m = *read_dynamic_block(d, "DOOR");
  const ParameterValues moved{{1, V{V::Point{{7, 0, 0}}}}};
  struct Case {
    double multiplier, angle;
    double dx, dy;
  };
  for (const Case& c : {Case{0, 0, 2, 0}, {0.5, 0, 1, 0}, {1, std::numbers::pi / 2, 0, 2}}) {
    auto& move = std::get<MoveAction>(m.actions[0].kind);
    move.multiplier = c.multiplier;
    move.angle_offset = c.angle;
    MoveStretchResult r = apply_move_stretch_actions(m, {}, moved);
    ASSERT_EQ(r.moves.size(), 2u);
    const EntityMove& em = r.moves.at(Handle{0x50}).at(0);
    EXPECT_FALSE(em.indices);
    EXPECT_NEAR(em.dx, c.dx, 1e-12);
    EXPECT_NEAR(em.dy, c.dy, 1e-12);
  }
  // The stored value equal to the explicit one moves nothing; another parameter drives nothing.
  EXPECT_TRUE(apply_move_stretch_actions(m, moved, moved).moves.empty());
  EXPECT_TRUE(apply_move_stretch_actions(m, {}, {{3, V{V::Text{"Closed"}}}}).moves.empty());
}

TEST(DynamicBlockEvaluation, PointPropertyMovesItsEntitiesIntoANewAnonymousBlock) {
  Drawing d = door_drawing();
  ASSERT_TRUE(set_dynamic_block_property(d, Handle{0x60}, "position1 x", "7"));
  EXPECT_EQ(insert_of(d, 0x60).block, "*U1");
  auto es = block_entities(d, "*U1");
  ASSERT_EQ(es.size(), 3u);
  EXPECT_EQ(es[0].kind.get_if<Line>()->a, (Vec3{2, 0, 0}));
  EXPECT_EQ(es[1].kind.get_if<Line>()->a, (Vec3{0, 1, 0}));
  EXPECT_EQ(es[0].handle, Handle{0x200});
  // The reference's attribute follows its definition, case of the tag ignored.
  EXPECT_EQ(insert_of(d, 0x60).attribs[0].text.insert, (Vec3{102, 0, 0}));
  // The new block names the definition's record.
  EXPECT_EQ(*block_record_xdata(d, "*U1"), (Tags{{1001, "AcDbBlockRepBTag"}, {1070, "1"}, {1005, "2F"}}));
  EXPECT_EQ(represented_dynamic_block(d, "*u1"), "DOOR");
  EXPECT_EQ(represented_dynamic_block(d, "DOOR"), std::nullopt);
  // The kept data reads back as the reference's source and values.
  auto source = dynamic_block_source(d, Handle{0x60});
  ASSERT_TRUE(source);
  EXPECT_EQ(source->block_name, "DOOR");
  EXPECT_EQ(source->node_values.at(1), (V{V::Point{{7, 0, 0}}}));
  auto props = dynamic_block_properties(d, Handle{0x60});
  ASSERT_TRUE(props);
  EXPECT_EQ(props->properties[0], (DynamicBlockProperty{"Position1 X", "7.0000", {}, true}));

  // A second change starts from *U1, makes *U2 and removes *U1, which nothing shows.
  ASSERT_TRUE(set_dynamic_block_property(d, Handle{0x60}, "Position1 Y", "1"));
  EXPECT_EQ(insert_of(d, 0x60).block, "*U2");
  EXPECT_FALSE(d.blocks.contains("*U1"));
  EXPECT_EQ(block_entities(d, "*U2")[0].kind.get_if<Line>()->a, (Vec3{2, 1, 0}));
  source = dynamic_block_source(d, Handle{0x60});
  EXPECT_EQ(source->node_values.at(1), (V{V::Point{{7, 1, 0}}}));
  // One set of dictionaries: the value record of node 1 is updated in place.
  std::size_t records = 0;
  for (const StoredObject& o : d.objects->xrecords) records += o.owner.value != 0;
  EXPECT_EQ(records, 2u);  // the value record and the history

  // Written with the precision as it stands: a small negative value keeps its sign.
  ASSERT_TRUE(set_dynamic_block_property(d, Handle{0x60}, "position1 x", "-0.00001"));
  EXPECT_EQ(dynamic_block_properties(d, Handle{0x60})->properties[0].value, "-0.0000");
}

TEST(DynamicBlockEvaluation, VisibilityAndStretch) {
  Drawing d = door_drawing();
  ASSERT_TRUE(set_dynamic_block_property(d, Handle{0x60}, "Visibility1", " closed "));
  auto es = block_entities(d, insert_of(d, 0x60).block);
  EXPECT_TRUE(es[0].common.visible);
  EXPECT_FALSE(es[1].common.visible);
  EXPECT_EQ(dynamic_block_source(d, Handle{0x60})->node_values.at(3), (V{V::Text{"Closed"}}));

  // Distance1 snaps to its list (2, 3): 2.8 gives 3; the end of line 51 follows the stretch.
  ASSERT_TRUE(set_dynamic_block_property(d, Handle{0x60}, "DISTANCE1", "2.8"));
  es = block_entities(d, insert_of(d, 0x60).block);
  EXPECT_EQ(es[1].kind.get_if<Line>()->a, (Vec3{0, 1, 0}));
  EXPECT_EQ(es[1].kind.get_if<Line>()->b, (Vec3{2, 1, 0}));
  EXPECT_FALSE(es[1].common.visible);  // the state stays
  auto props = dynamic_block_properties(d, Handle{0x60});
  EXPECT_EQ(props->properties[3], (DynamicBlockProperty{"Distance1", "3.0000", {"2.0000", "3.0000"}, true}));
}

// The kept record of a block entity goes with its copy: no dictionary, reactors only
// among the copied entities, its own handle in extended data following it; it goes
// with the anonymous block when that is removed.
TEST(DynamicBlockEvaluation, KeptEntityRecordsFollowTheirCopies) {
  Drawing d = door_drawing();
  drawing_objects_make_mut(d.objects).extension_data[0x50] = {
      {102, "{ACAD_XDICTIONARY"}, {360, "70"}, {102, "}"},  {102, "{ACAD_REACTORS"}, {330, "51"},
      {330, "999"},               {102, "}"},  {1001, "APP"}, {1005, "50"},          {1005, "52"}};
  ASSERT_TRUE(set_dynamic_block_property(d, Handle{0x60}, "Position1 X", "7"));
  ASSERT_EQ(insert_of(d, 0x60).block, "*U1");
  const auto copies = block_entities(d, "*U1");
  ASSERT_EQ(copies.size(), 3u);
  const std::string first = handle_hex(copies[0].handle), second = handle_hex(copies[1].handle);
  EXPECT_EQ(d.objects->extension_data.at(copies[0].handle.value),
            (Tags{{102, "{ACAD_REACTORS"}, {330, second}, {102, "}"}, {1001, "APP"}, {1005, first}, {1005, "52"}}));
  EXPECT_FALSE(d.objects->extension_data.contains(copies[1].handle.value));
  EXPECT_TRUE(d.objects->extension_data.contains(0x50)) << "the definition keeps its own";

  ASSERT_TRUE(set_dynamic_block_property(d, Handle{0x60}, "Position1 X", "8"));
  ASSERT_FALSE(d.blocks.contains("*U1"));
  EXPECT_FALSE(d.objects->extension_data.contains(copies[0].handle.value)) << "gone with *U1";
  const Handle again = block_entities(d, insert_of(d, 0x60).block)[0].handle;
  EXPECT_EQ(d.objects->extension_data.at(again.value).back(), (RawTag{1005, "52"}));
}

// A definition whose record handle the drawing does not know gets one, once: every
// later evaluation links its anonymous block to the same handle.
TEST(DynamicBlockEvaluation, ANewRecordHandleIsKept) {
  for (bool with_dictionary : {false, true}) {
    SCOPED_TRACE(with_dictionary ? "dictionary without owner" : "no dictionary");
    Drawing d = door_drawing();
    const auto model = read_dynamic_block(d, "DOOR");
    ASSERT_TRUE(model);
    DrawingObjects& kept = drawing_objects_make_mut(d.objects);
    if (with_dictionary) stored_object_mut(kept, Handle{0x30})->owner = Handle{0};
    else kept.block_xdictionaries.erase("DOOR");
    auto first = evaluate_dynamic_block(d, Handle{0x60}, "DOOR", *model, {}, {}, false);
    ASSERT_TRUE(first) << first.error();
    auto second = evaluate_dynamic_block(d, Handle{0x60}, "DOOR", *model, {}, {}, false);
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(second->definition_record, first->definition_record);
    EXPECT_EQ(block_record_handle(d, "door"), first->definition_record);
    EXPECT_EQ(block_record_name(d, first->definition_record), "DOOR");
    EXPECT_EQ(block_record_xdata(d, insert_of(d, 0x60).block)->back(),
              (RawTag{1005, handle_hex(first->definition_record)}));
  }
}

TEST(DynamicBlockEvaluation, RefusalsLeaveTheDrawingUnchanged) {
  struct Case {
    const char* name;
    const char* value;
    const char* message;
  };
  const Case cases[] = {
      {"Width", "1", "The reference has no property \"Width\"."},
      {"Position1", "1", "Quodra can't change Position1 yet."},
      {"Distance1 X", "1", "Quodra can't change Distance1 X yet."},
      {"Distance1", "abc", "\"abc\" is not a number."},
      {"Distance1", "inf", "\"inf\" is not a number."},
      {"Distance1", "-1", "Distance1 must be more than 0."},
      {"Visibility1", "Ajar", "\"Ajar\" is not a state of Visibility1: Open, Closed."},
  };
  for (const Case& c : cases) {
    Drawing d = door_drawing();
    const Drawing before = d;
    auto r = set_dynamic_block_property(d, Handle{0x60}, c.name, c.value);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error(), c.message);
    EXPECT_EQ(d.blocks, before.blocks);
    EXPECT_EQ(*d.objects, *before.objects);
    EXPECT_EQ(d.handle_seed, before.handle_seed);
  }
  Drawing d = door_drawing();
  d.model.upsert(Entity{Handle{0x61}, {}, Line{}});
  EXPECT_EQ(set_dynamic_block_property(d, Handle{0x61}, "Distance1", "1").error(), "Not a dynamic block reference.");
}

TEST(DynamicBlockReferenceData, FirstChangeMakesTheDictionaryChain) {
  Drawing d = door_drawing();
  const DynamicBlockModel m = *read_dynamic_block(d, "DOOR");
  write_dynamic_reference_data(d, Handle{0x60}, Handle{0x2F}, m.parameters, {{3, V{V::Text{"Closed"}}}}, 3, std::nullopt);
  EXPECT_EQ(d.handle_seed, 0x207u);
  const ObjectIndex index = index_objects_by_handle(*d.objects);
  EXPECT_EQ(entity_xdictionary(*d.objects, Handle{0x60}), Handle{0x200});
  EXPECT_EQ(index.at(0x205)->tags, (Tags{{5, "205"}, {330, "204"}, {100, "AcDbXrecord"}, {280, "1"}, {10, "0"}, {20, "2"}, {30, "0"}, {1, "Closed"}}));
  EXPECT_EQ(index.at(0x206)->tags, (Tags{{5, "206"}, {330, "203"}, {100, "AcDbXrecord"}, {280, "1"}, {1070, "3"}, {1071, "3"}, {300, "Visibility1"}, {1, "Closed"}}));
  EXPECT_EQ(index.at(0x202)->tags.back(), (RawTag{340, "2F"}));
  EXPECT_EQ(stored_dictionary_entries(index, Handle{0x204}), (std::vector<std::pair<std::string, Handle>>{{"3", Handle{0x205}}}));
  EXPECT_EQ(stored_dictionary_entry(index, Handle{0x203}, "ACAD_ENHANCEDBLOCKHISTORY"), Handle{0x206});
  // The new objects keep the order they were made in, whatever their type, and are saved
  // in it: the representation dictionary and data, the application data and value
  // dictionaries, the reference's new extension dictionary, the value record, the history.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> made;  // (order, handle)
  for (const auto* list : {&d.objects->dictionaries, &d.objects->objects, &d.objects->xrecords})
    for (const StoredObject& o : *list)
      if (o.order != 0) made.emplace_back(o.order, o.handle.value);
  std::sort(made.begin(), made.end());
  std::vector<std::uint64_t> handles;
  for (const auto& [order, h] : made) handles.push_back(h);
  EXPECT_EQ(handles, (std::vector<std::uint64_t>{0x201, 0x202, 0x203, 0x204, 0x200, 0x205, 0x206}));

  // A later distance change adds its record and history group; a third replaces the group.
  const V two{V::TwoPoints{{0, 1, 0}, {3, 1, 0}}};
  write_dynamic_reference_data(d, Handle{0x60}, Handle{0x2F}, m.parameters, {{3, V{V::Text{"Closed"}}}, {4, two}}, 4, std::nullopt);
  const V three{V::TwoPoints{{0, 1, 0}, {2, 1, 0}}};
  write_dynamic_reference_data(d, Handle{0x60}, Handle{0x2F}, m.parameters, {{3, V{V::Text{"Closed"}}}, {4, three}}, 4, two);
  const ObjectIndex after = index_objects_by_handle(*d.objects);
  EXPECT_EQ(after.at(0x206)->tags,
            (Tags{{5, "206"}, {330, "203"}, {100, "AcDbXrecord"}, {280, "1"}, {1070, "3"}, {1071, "3"}, {300, "Visibility1"}, {1, "Closed"},
                  {1071, "4"}, {300, "Distance1"}, {40, "2"}}));
  EXPECT_EQ(dynamic_block_source(d, Handle{0x60})->node_values.at(4), three);
}

TEST(DynamicBlockReferenceData, TemplatesFromAnotherReferenceGetTheirOwnHead) {
  // Another reference of DOOR keeps a value record of node 1 with reactors and without a
  // subclass marker; the first change of 0x60 copies it under its own handle and owner.
  Drawing d = door_drawing();
  DrawingObjects& k = drawing_objects_make_mut(d.objects);
  using testing::object;
  k.dictionaries.push_back(object("DICTIONARY", 0x80, 0x61, {{3, "AcDbRepData"}, {360, "81"}, {3, "AppDataCache"}, {360, "82"}}));
  k.objects.push_back(object("ACDB_BLOCKREPRESENTATION_DATA", 0x81, 0x80, {{100, "AcDbBlockRepresentationData"}, {340, "2F"}}));
  k.dictionaries.push_back(object("DICTIONARY", 0x82, 0x80, {{3, "ACAD_ENHANCEDBLOCKDATA"}, {360, "83"}}));
  k.dictionaries.push_back(object("DICTIONARY", 0x83, 0x82, {{3, "1"}, {360, "84"}}));
  k.xrecords.push_back(object("XRECORD", 0x84, 0x83,
                              {{102, "{ACAD_REACTORS"}, {330, "83"}, {102, "}"}, {280, "1"}, {10, "7"}, {20, "7"}, {30, "0"}}));
  const DynamicBlockModel m = *read_dynamic_block(d, "DOOR");
  write_dynamic_reference_data(d, Handle{0x60}, Handle{0x2F}, m.parameters, {{3, V{V::Text{"Closed"}}}}, 3, std::nullopt);
  // 0x200 the extension dictionary, 0x201-0x204 the chain, 0x205 the copied template.
  EXPECT_EQ(index_objects_by_handle(*d.objects).at(0x205)->tags,
            (Tags{{5, "205"}, {330, "204"}, {280, "1"}, {10, "5"}, {20, "0"}, {30, "0"}}));
}

TEST(DynamicBlockGrips, ListsAndDragsInDrawingCoordinates) {
  Drawing d = door_drawing();
  Entity& ref = *d.model.edit(Handle{0x60});
  ref.kind.get_if<Insert>()->rotation = std::numbers::pi / 2;
  ref.kind.get_if<Insert>()->scale = {2, 2, 1};
  auto grips = dynamic_block_grips(d, Handle{0x60});
  // Position1 (shown by the Open state's active list), the visibility list, and the end
  // of Distance1 only (its stretch is driven by the end).
  ASSERT_EQ(grips.size(), 3u);
  EXPECT_EQ(grips[0].shape, GripShape::Point);
  EXPECT_NEAR(grips[0].at.x, 100, 1e-9);
  EXPECT_NEAR(grips[0].at.y, 10, 1e-9);
  EXPECT_EQ(grips[1].shape, GripShape::List);
  EXPECT_EQ(grips[1].choices, (std::vector<std::string>{"Open", "Closed"}));
  EXPECT_EQ(grips[2].part, GripPart::End);
  EXPECT_NEAR(grips[2].at.x, 98, 1e-9);
  EXPECT_NEAR(grips[2].at.y, 4, 1e-9);
  EXPECT_NEAR(grips[2].dir.y, 1, 1e-9);

  // The end dragged to 6 units along the parameter in the drawing: distance 3.
  ASSERT_TRUE(drag_dynamic_block_grip(d, Handle{0x60}, 4, GripPart::End, 97, 6));
  EXPECT_EQ(dynamic_block_source(d, Handle{0x60})->node_values.at(4), (V{V::TwoPoints{{0, 1, 0}, {3, 1, 0}}}));

  struct Case {
    std::int32_t node;
    GripPart part;
    double x, y;
    const char* message;
  };
  const Case cases[] = {
      {4, GripPart::End, std::nan(""), 0, "Invalid point."},
      {9, GripPart::At, 0, 0, "The reference has no such parameter."},
      {1, GripPart::Base, 0, 0, "That grip can't be dragged."},
      {3, GripPart::At, 0, 0, "That grip can't be dragged."},
      {4, GripPart::End, 98, -2, "Distance1 must be more than 0."},  // behind the base
  };
  for (const Case& c : cases) {
    auto r = drag_dynamic_block_grip(d, Handle{0x60}, c.node, c.part, c.x, c.y);
    ASSERT_FALSE(r) << c.message;
    EXPECT_EQ(r.error(), c.message);
  }
  d.model.edit(Handle{0x60})->kind.get_if<Insert>()->scale.y = 0;
  EXPECT_EQ(drag_dynamic_block_grip(d, Handle{0x60}, 4, GripPart::End, 0, 0).error(), "The reference has a zero scale.");

  // A scale so large that one unit past the end overflows: the end grip stays where it
  // is, with no direction rather than one of NaN.
  Insert& huge = *d.model.edit(Handle{0x60})->kind.get_if<Insert>();
  huge.rotation = 0;
  huge.scale = {0.5e308, 1, 1};
  grips = dynamic_block_grips(d, Handle{0x60});
  const auto end = std::find_if(grips.begin(), grips.end(), [](const DynamicGrip& g) { return g.part == GripPart::End; });
  ASSERT_NE(end, grips.end());
  EXPECT_TRUE(std::isfinite(end->at.x));
  EXPECT_EQ(end->dir, (Vec2{0, 0}));
}

TEST(DynamicBlockLookups, ForwardAndReverse) {
  DynamicBlockModel m = *read_dynamic_block(door_drawing(), "DOOR");
  m.parameters.push_back({20, Handle{0x70}, "Lookup", true, LookupParam{{}, "Size", ""}, {}});
  LookupAction table;
  table.columns = {{4, "UpdatedDistance", false, ""}, {20, "lookupString", true, "Custom"}};
  table.rows = {{"2", "Small"}, {"3", "Large"}};
  m.actions.push_back({30, Handle{0x71}, "Table", {}, {}, {}, table});

  ParameterValues changed;
  auto r = apply_lookup_value(changed, m, {}, 20, " large ", false, 0);
  ASSERT_TRUE(r);
  EXPECT_TRUE(*r);
  EXPECT_EQ(changed.at(20), (V{V::Text{"Large"}}));
  EXPECT_EQ(changed.at(4), (V{V::TwoPoints{{0, 1, 0}, {3, 1, 0}}}));
  changed.clear();
  EXPECT_FALSE(*apply_lookup_value(changed, m, {}, 20, "Medium", false, 0));

  // A distance of 2.000001 selects Small; 2.5 selects nothing.
  changed = {{4, V{V::TwoPoints{{0, 1, 0}, {2.000001, 1, 0}}}}};
  ASSERT_TRUE(update_lookups_from_parameter(changed, m, {}, 4, "UpdatedDistance"));
  EXPECT_EQ(changed.at(20), (V{V::Text{"Small"}}));
  changed = {{4, V{V::TwoPoints{{0, 1, 0}, {2.5, 1, 0}}}}};
  ASSERT_TRUE(update_lookups_from_parameter(changed, m, {}, 4, "UpdatedDistance"));
  EXPECT_FALSE(changed.contains(20));

  // Cells that read as numbers agree only as finite numbers, never as texts; words are
  // texts, so "inf" agrees with the text of an infinite distance.
  struct Agree {
    const char* cell;
    double distance;
    bool agrees;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Agree agree[] = {{" 1e3 ", 1000, true}, {"10.0", 10, true},  {"inf", 1000, false},
                         {"inf", inf, true},    {"-inf", -inf, false}, {"NaN", 1000, false},
                         {"1e400", inf, false}, {"ten", 10, false}};
  for (const Agree& c : agree) {
    std::get<LookupAction>(m.actions.back().kind).rows = {{c.cell, "Small"}};
    changed = {{4, V{V::TwoPoints{{0, 1, 0}, {c.distance, 1, 0}}}}};
    ASSERT_TRUE(update_lookups_from_parameter(changed, m, {}, 4, "UpdatedDistance"));
    EXPECT_EQ(changed.contains(20), c.agrees) << c.cell << " against " << c.distance;
  }
  std::get<LookupAction>(m.actions.back().kind).rows = {{"2", "Small"}, {"3", "Large"}};

  std::get<LookupAction>(m.actions.back().kind).columns[0].property = "UpdatedX";
  changed.clear();
  EXPECT_EQ(apply_lookup_value(changed, m, {}, 20, "Large", false, 0).error(),
            "A lookup table sets updatedx, which Quodra can't change yet.");
}

// The one comparison of a lookup cell with a value, for the table a change selects and
// for the property a reference shows: decimal numbers agree only as finite numbers,
// words such as inf and NaN as texts, and only white space is trimmed.
TEST(DynamicBlockLookups, CellsAgreeWithValues) {
  const struct {
    const char* cell;
    const char* value;
    bool agrees;
  } cases[] = {{" 1e3 ", "1000", true},   {"2.0000001", "2", true}, {"ABC", " abc\u00a0", true},
               {"inf", "1", false},       {"1", "inf", false},      {"Inf", "Inf", true},
               {"NaN", "nan", true},      {"Infinity", "inf", false}, {"nan", "x", false},
               {"1e400", "1e400", false}, {"\uFEFF5", "5", false},  {"ten", "10", false}};
  for (const auto& c : cases) EXPECT_EQ(lookup_texts_agree(c.cell, c.value), c.agrees) << c.cell << " ~ " << c.value;
}

// Names, numbers and values are trimmed of Unicode white space (next line included) and
// of nothing else: a byte-order mark stays part of the text.
TEST(DynamicBlockTexts, TrimmedOfUnicodeWhiteSpaceOnly) {
  Drawing d = door_drawing();
  EXPECT_TRUE(read_dynamic_block(d, "door\u0085"));
  EXPECT_FALSE(read_dynamic_block(d, "\uFEFFDOOR"));

  ASSERT_TRUE(set_dynamic_block_property(d, Handle{0x60}, "\u0085Position1 X\u0085", "7\u0085"));
  EXPECT_EQ(dynamic_block_source(d, Handle{0x60})->node_values.at(1), (V{V::Point{{7, 0, 0}}}));
  EXPECT_FALSE(set_dynamic_block_property(d, Handle{0x60}, "\uFEFFPosition1 X", "8"));
  EXPECT_FALSE(set_dynamic_block_property(d, Handle{0x60}, "Position1 X", "\uFEFF8"));
  ASSERT_TRUE(set_dynamic_block_property(d, Handle{0x60}, "Visibility1", "closed\u0085"));
  EXPECT_EQ(dynamic_block_source(d, Handle{0x60})->node_values.at(3), (V{V::Text{"Closed"}}));
  EXPECT_FALSE(set_dynamic_block_property(d, Handle{0x60}, "Visibility1", "\uFEFFOpen"));

  EXPECT_TRUE(parameter_values_match(V{V::Text{"Open\u0085"}}, V{V::Text{"open"}}));
  EXPECT_FALSE(parameter_values_match(V{V::Text{"\uFEFFOpen"}}, V{V::Text{"open"}}));
  EXPECT_EQ(read_representation_end_tag(Tags{{1001, "AcDbBlockRepETag"}, {1071, "8\u0085"}}), 8);
  EXPECT_EQ(read_representation_end_tag(Tags{{1001, "AcDbBlockRepETag"}, {1071, "\uFEFF8"}}), std::nullopt);

  DynamicBlockModel m = *read_dynamic_block(door_drawing(), "DOOR");
  m.parameters.push_back({20, Handle{0x70}, "Lookup", true, LookupParam{{}, "Size", ""}, {}});
  LookupAction table;
  table.columns = {{4, "UpdatedDistance", false, ""}, {20, "lookupString", true, "Custom"}};
  table.rows = {{"2", "Small"}, {"3", "Large"}};
  m.actions.push_back({30, Handle{0x71}, "Table", {}, {}, {}, table});
  ParameterValues changed;
  EXPECT_TRUE(*apply_lookup_value(changed, m, {}, 20, "Large\u0085", false, 0));
  changed.clear();
  EXPECT_FALSE(*apply_lookup_value(changed, m, {}, 20, "\uFEFFLarge", false, 0));
}

// The lookup property of a reference shows the row its current values select, offers
// every row's value, and is editable only when the tables hold properties it can set.
TEST(DynamicBlockLookups, PropertyRows) {
  Drawing d = door_drawing();
  DrawingObjects& k = drawing_objects_make_mut(d.objects);
  k.objects.push_back(testing::object("BLOCKLOOKUPPARAMETER", 0x46, 0x31,
                                      {{100, "AcDbEvalExpr"}, {90, "20"}, {100, "AcDbBlockParameter"}, {280, "1"},
                                       {100, "AcDbBlock1PtParameter"}, {1010, "0"}, {1020, "0"}, {1030, "0"}, {93, "0"},
                                       {100, "AcDbBlockLookupParameter"}, {303, "Size"}, {304, ""}}));
  k.objects.push_back(testing::object("BLOCKLOOKUPACTION", 0x47, 0x31,
                                        {{100, "AcDbEvalExpr"}, {90, "21"}, {100, "AcDbBlockAction"}, {70, "0"}, {71, "0"},
                                         {1010, "0"}, {1020, "0"}, {1030, "0"}, {100, "AcDbBlockLookupAction"}, {92, "2"},
                                         {93, "2"}, {301, ""}, {302, "2.0000001"}, {302, "Small"}, {302, "3"}, {302, "Large"},
                                         {303, ""}, {94, "4"}, {282, "0"}, {305, ""}, {304, "UpdatedDistance"},
                                         {303, ""}, {94, "20"}, {282, "1"}, {305, "Odd"}, {304, "LookupString"}}));
  std::vector<RawTag>& graph = k.objects[0].tags;
  graph.push_back({360, "46"});
  graph.push_back({360, "47"});
  const std::vector<StoredObject> lookup_nodes(k.objects.end() - 2, k.objects.end());
  auto size = [&] { return dynamic_block_properties(d, Handle{0x60})->properties.back(); };
  EXPECT_EQ(size(), (DynamicBlockProperty{"Size", "Small", {"Small", "Large"}, true}));
  ASSERT_TRUE(set_dynamic_block_property(d, Handle{0x60}, "Size", "large"));
  EXPECT_EQ(dynamic_block_source(d, Handle{0x60})->node_values.at(20), (V{V::Text{"Large"}}));
  EXPECT_EQ(size(), (DynamicBlockProperty{"Size", "Large", {"Small", "Large"}, true}));
  // Back to a distance of 2: the first row agrees (within 1e-6) and the lookup follows.
  ASSERT_TRUE(set_dynamic_block_property(d, Handle{0x60}, "Distance1", "2"));
  EXPECT_EQ(size().value, "Small");
  EXPECT_EQ(set_dynamic_block_property(d, Handle{0x60}, "Size", "Medium").error(), "\"Medium\" is not a value of Size.");

  // A table that reads a property it cannot set makes the lookup read-only.
  Drawing flip = door_drawing();
  DrawingObjects& fk = drawing_objects_make_mut(flip.objects);
  fk.objects.insert(fk.objects.end(), lookup_nodes.begin(), lookup_nodes.end());
  for (RawTag& t : fk.objects.back().tags)
    if (t.value == "UpdatedDistance") t.value = "FlipState";
  fk.objects[0].tags.push_back({360, "46"});
  fk.objects[0].tags.push_back({360, "47"});
  EXPECT_FALSE(dynamic_block_properties(flip, Handle{0x60})->properties.back().editable);
}

TEST(DynamicBlockDefinitionSave, ReevaluatesAndPurges) {
  Drawing d = door_drawing();
  d.model.upsert(Entity{Handle{0x62}, {}, Insert{"DOOR", {200, 0, 0}}});
  ASSERT_TRUE(set_dynamic_block_property(d, Handle{0x60}, "Position1 X", "7"));
  ASSERT_TRUE(set_dynamic_block_property(d, Handle{0x62}, "Visibility1", "Closed"));
  const std::string old60 = insert_of(d, 0x60).block, old62 = insert_of(d, 0x62).block;
  // The definition gains a line; both evaluated references show it and keep their values.
  BlockDefinition& def = make_block_unique(d.blocks.at("DOOR"));
  def.entities.upsert(line(0x53, {0, 5, 0}, {1, 5, 0}, 4));
  EXPECT_EQ(reevaluate_dynamic_references(d, "door"), 2u);
  // Each shows a new block; the old ones are gone (their names may be taken again).
  EXPECT_NE(insert_of(d, 0x60).block, old60);
  EXPECT_NE(insert_of(d, 0x62).block, old62);
  EXPECT_EQ(d.blocks.size(), 3u);
  auto es = block_entities(d, insert_of(d, 0x60).block);
  ASSERT_EQ(es.size(), 4u);
  EXPECT_EQ(es[0].kind.get_if<Line>()->a, (Vec3{2, 0, 0}));
  EXPECT_FALSE(block_entities(d, insert_of(d, 0x62).block)[1].common.visible);

  // A representation nothing shows any more is purged; the shown ones stay.
  BlockDefinition stale = *block_by_name(d, insert_of(d, 0x60).block);
  stale.name = "*U99";
  d.blocks.emplace("*U99", std::make_shared<const BlockDefinition>(stale));
  set_block_record_xdata(drawing_objects_make_mut(d.objects), "*U99", {{1001, "AcDbBlockRepBTag"}, {1070, "1"}, {1005, "2F"}});
  EXPECT_EQ(purge_stale_representations(d, "\uFEFFDOOR"), 0u);  // names no block
  EXPECT_EQ(purge_stale_representations(d, "DOOR\u0085"), 1u);
  EXPECT_FALSE(d.blocks.contains("*U99"));
  EXPECT_TRUE(d.blocks.contains(insert_of(d, 0x60).block));
}

}  // namespace
}  // namespace quodra::doc
