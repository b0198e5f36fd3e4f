// Walks over spaces, layouts and blocks, and the by-handle edits of one entity.
#include "doc/store_walks.h"

#include <vector>

#include <gtest/gtest.h>

#include "doc/all_entities.h"
#include "doc/record_equality.h"

namespace quodra::doc {
namespace {

// The tests build small drawings and entity stores in memory and check what the walks collect,
// which entity a search stops at and what the by-handle edits change. insert_entity and proxy make
// entities that differ in a handle and a few strings, so a list of handles is enough to show what
// was met and in what order. The edit test keeps a copy of the store from before its edits and
// looks the entities up again afterwards. The later tests compare stores and single records by
// content, and read and write the short texts that name a part of an entity.
Entity insert_entity(std::uint64_t h, std::string block) { return Entity{Handle{h}, {}, Insert{std::move(block)}}; }

// Puts a decoy group 91 with 499 inside a brace group, ahead of the real one. A reader that does
// not skip what stands between the two 102 pairs would take 499, which is below 500 and so names
// no class of the list.
Entity proxy(std::uint64_t h, std::string type, std::string class_number, std::string data_size) {
  Unknown u;
  u.dxf_type = std::move(type);
  u.tags = {{102, "{ACAD_REACTORS"}, {91, "499"}, {102, "}"}, {91, std::move(class_number)}, {93, std::move(data_size)}};
  return Entity{Handle{h}, {}, u};
}

// Empty spaces, a layout with nothing and a null block are stepped over; the order is
// model, layouts in list order, blocks in map order.
TEST(StoreWalks, AllEntitiesInDrawingOrder) {
  Drawing d = new_drawing();
  std::vector<std::uint64_t> seen;
  for (const SharedEntity& e : all_entities_iter(d)) seen.push_back(e->handle.value);
  EXPECT_TRUE(seen.empty());

  auto block = [&](const char* name, std::uint64_t h) {
    auto b = std::make_shared<BlockDefinition>();
    b->name = name;
    // Handle 0 asks for a block without entities.
    if (h) b->entities.upsert(insert_entity(h, "X"));
    d.blocks[name] = b;
  };
  block("B", 0x30);
  // Added after "B" but expected before it (0x20 before 0x30): blocks follow the map's key order,
  // not the order of insertion.
  block("A", 0x20);
  block("Empty", 0);
  d.blocks["Null"] = nullptr;
  d.layouts.at(0).entities.upsert(insert_entity(0x10, "X"));
  // The higher handle goes in first and must come out first, so a walk that sorted by handle would
  // fail.
  for (std::uint64_t h : {0x2, 0x1}) d.model.upsert(insert_entity(h, "X"));
  for (const SharedEntity& e : all_entities_iter(d)) seen.push_back(e->handle.value);
  EXPECT_EQ(seen, (std::vector<std::uint64_t>{0x2, 0x1, 0x10, 0x20, 0x30}));
}

TEST(StoreWalks, ReferencedBlockNames) {
  Drawing d = new_drawing();
  // Three spellings must fold into one "DOOR", while "Tür" becomes "TüR" because only ASCII
  // letters are raised.
  for (auto [h, name] : {std::pair{0x100, "Door"}, {0x101, "DOOR"}, {0x102, "door"}, {0x103, "Tür"}})
    d.model.upsert(insert_entity(h, name));
  std::unordered_set<std::string> names;
  add_referenced_block_names(names, WalkScope::of(d.model));
  EXPECT_EQ(names, (std::unordered_set<std::string>{"DOOR", "TüR"}));
  EXPECT_TRUE(chunks_reference_block(d.model.chunks(), "door"));
  // The whole name has to match; a leading part of it is not enough.
  EXPECT_FALSE(chunks_reference_block(d.model.chunks(), "doo"));
  EXPECT_FALSE(chunks_reference_block({}, "door"));
  // The test accepts everything, so false can only come from the list being empty.
  EXPECT_FALSE(any_entity_in_chunks({}, [](const Entity&) { return true; }));

  // Only inside a block: the block scope and the whole-drawing walk find it, as written.
  auto b = std::make_shared<BlockDefinition>();
  b->name = "Outer";
  b->entities.upsert(insert_entity(0x200, "Inner"));
  d.blocks["Outer"] = b;
  d.layouts.at(0).entities.upsert(insert_entity(0x300, "*U2"));
  // The star is not the first character, so this reference must stay out of the anonymous handles.
  d.layouts.at(0).entities.upsert(insert_entity(0x301, "A*B"));
  // An empty name has no first character to compare with the star and must not count as anonymous.
  d.model.upsert(insert_entity(0x104, ""));
  // The walk adds to the set it is given, so the model's names would otherwise still be in it.
  names.clear();
  add_referenced_block_names(names, WalkScope::blocks(d));
  EXPECT_EQ(names, (std::unordered_set<std::string>{"INNER"}));
  std::unordered_set<std::string> written;
  inserted_block_names(d, written);
  EXPECT_TRUE(written.contains("Inner") && written.contains("Door") && written.contains("door"));
  EXPECT_EQ(anonymous_insert_handles(d), (std::vector<Handle>{Handle{0x300}}));
}

TEST(StoreWalks, ProxyWithData) {
  Drawing d = new_drawing();
  const std::vector<std::string> classes = {"FIRST", "SECOND"};
  // 507 gives index 7 in a list of two classes.
  d.model.upsert(proxy(0x100, "ACAD_PROXY_ENTITY", "507", "8"));        // class out of range
  d.model.upsert(proxy(0x101, "acad_proxy_entity", "501", "0"));        // no data
  // Blanks and a plus sign around the number are accepted, so this reads as 16; 501 gives index 1,
  // "SECOND".
  d.model.upsert(proxy(0x102, "acad_proxy_entity", "501", " +16 "));    // qualifies
  // Would qualify too (index 0, size 1), but it comes later, so finding 0x102 shows that the first
  // match wins.
  d.model.upsert(proxy(0x103, "ACAD_PROXY_ENTITY", "500", "1"));
  const Entity* found = find_proxy_with_data(WalkScope::of(d.model), classes);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->handle, Handle{0x102});
  EXPECT_EQ(proxy_class_name(classes, found->kind.get_if<Unknown>()->tags), "SECOND");
  EXPECT_EQ(find_proxy_with_data(WalkScope::layouts(d), classes), nullptr);
  // Without classes no index resolves, whatever data the proxies carry.
  EXPECT_EQ(find_proxy_with_data(WalkScope::of(d.model), {}), nullptr);
}

TEST(StoreWalks, PolylinesHandlesStylesConstraints) {
  EntityStore s;
  LwPolyline closed;
  closed.vertices = {{{0, 0}}, {{1, 0}}, {{1, 1}}};
  closed.closed = true;
  // Differs from the closed polyline in the flag alone, so the flag must be what keeps it out of
  // the map.
  LwPolyline open = closed;
  open.closed = false;
  s.upsert(Entity{Handle{0x10}, {}, closed});
  s.upsert(Entity{Handle{0x11}, {}, open});
  // The key is already there with an empty list: the walk has to overwrite it, as an insertion
  // that keeps existing entries would leave it empty.
  std::unordered_map<std::uint64_t, std::vector<PolyVertex>> loops{{0x10, {}}};
  closed_polyline_vertices(s.chunks(), loops);
  EXPECT_EQ(loops.size(), 1u);
  EXPECT_EQ(loops.at(0x10), closed.vertices);

  const std::vector<Handle> in = {Handle{0x2A}, Handle{0x2B}, Handle{0x2A}};
  // Both occurrences of 0x2A change, 0x2B is not in the map and passes through, and order and
  // length stay the same.
  EXPECT_EQ(remap_handles(in, {{0x2A, 0x3F}}), (std::vector<Handle>{Handle{0x3F}, Handle{0x2B}, Handle{0x3F}}));
  EXPECT_EQ(remap_handles(in, {}), in);

  const auto styled = [](std::string style) {
    Entity e;
    e.common.set_plot_style(std::move(style));
    return e;
  };
  EXPECT_FALSE(entity_uses_named_plot_style(styled("ByLayer")));
  EXPECT_FALSE(entity_uses_named_plot_style(styled("  Normal ")));
  EXPECT_TRUE(entity_uses_named_plot_style(styled("Draft")));
  Entity vp = styled("Normal");
  Viewport v;
  // The viewport's own style does not count and neither does the override for "A", so "B" alone
  // makes the answer true.
  v.layer_plot_styles = {{"A", "bylayer"}, {"B", "Draft"}};
  vp.kind = v;
  EXPECT_TRUE(entity_uses_named_plot_style(vp));

  // Constraint 1 finds both entities, constraint 2 fails on 0x99, and constraint 3 has no
  // references, so nothing can be missing and it is kept.
  const std::vector<Constraint> constraints = {
      {1, ConstraintKind::Parallel, {{Handle{0x10}}, {Handle{0x11}}}}, {2, ConstraintKind::Parallel, {{Handle{0x10}}, {Handle{0x99}}}}, {3, ConstraintKind::Fix, {}}};
  const auto kept = constraints_with_present_refs(constraints, s);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].id, 1u);
  EXPECT_EQ(kept[1].id, 3u);
}

TEST(StoreWalks, EditsCopyOnWrite) {
  EntityStore s;
  Hatch h;
  h.loops = {HatchLoop{{}, true, {Handle{0x10}}}, HatchLoop{{}, false, {Handle{0x10}, Handle{0x11}}}};
  s.upsert(Entity{Handle{0x20}, {}, h});
  Insert ins{"OLD"};
  Attrib a;
  // Lower case here, upper case as the key of the request below: the edit has to raise the tag
  // before looking it up.
  a.tag = "door_no";
  a.text.insert = {5, 5, 0};
  ins.attribs = {a};
  s.upsert(Entity{Handle{0x21}, {}, ins});
  s.upsert(Entity{Handle{0x22}, {}, Line{}});
  // Must be taken before the first edit; a change made in place to shared records would show
  // through it.
  const EntityStore before = s;

  EXPECT_FALSE(set_entity_visible(s, Handle{0x99}, false));
  EXPECT_TRUE(set_entity_visible(s, Handle{0x22}, false));
  const std::vector<PolyVertex> square = {{{0, 0}}, {{1, 0}}, {{1, 1}}};
  // Both sources of the second loop are in the map, so that loop stays empty because of its two
  // sources and not because of a failed lookup.
  const std::unordered_map<std::uint64_t, std::vector<PolyVertex>> loops{{0x10, square}, {0x11, square}};
  EXPECT_TRUE(refit_hatch_loops(s, Handle{0x20}, loops));
  EXPECT_TRUE(refit_hatch_loops(s, Handle{0x22}, loops));  // not a hatch: found, unchanged
  const Hatch& got = *(*s.find(Handle{0x20}))->kind.get_if<Hatch>();
  EXPECT_EQ(got.loops[0].vertices, square);
  EXPECT_TRUE(got.loops[1].vertices.empty());  // two sources: left alone

  // The point (1, 1) is carried to (11, 1), and taking away q = (0, 0) leaves a move by (11, 1).
  // The attribute at (5, 5) therefore ends at (16, 6).
  RepointRequest r{"NEW", {{"DOOR_NO", Vec2{1, 1}}}, geom::Affine2::translation(10, 0), Vec2{0, 0}};
  EXPECT_TRUE(repoint_insert(s, Handle{0x21}, r));
  const Insert& moved = *(*s.find(Handle{0x21}))->kind.get_if<Insert>();
  EXPECT_EQ(moved.block, "NEW");
  EXPECT_EQ(moved.attribs[0].text.insert, (Vec3{16, 6, 0}));

  // The copy taken before the edits still shows the old records.
  EXPECT_TRUE((*before.find(Handle{0x22}))->common.visible);
  EXPECT_EQ((*before.find(Handle{0x21}))->kind.get_if<Insert>()->block, "OLD");
  EXPECT_FALSE(entity_store_eq(before, s));
}

TEST(RecordEquality, StoresCompareByContentInDrawOrder) {
  EntityStore a, b, empty;
  EXPECT_TRUE(entity_store_eq(empty, EntityStore{}));
  for (std::uint64_t h = 1; h <= 1500; ++h) a.upsert(Entity{Handle{h}, {}, Circle{{double(h), 0, 0}, 1}});
  // The same entities, divided differently: the first inserted at the front.
  for (std::uint64_t h = 2; h <= 1500; ++h) b.upsert(Entity{Handle{h}, {}, Circle{{double(h), 0, 0}, 1}});
  b.insert_first(Entity{Handle{1}, {}, Circle{{1, 0, 0}, 1}});
  // Guards the premise: with equal chunk counts the next check would not show that the division
  // into chunks is ignored.
  ASSERT_NE(a.chunks().size(), b.chunks().size());
  EXPECT_TRUE(entity_store_eq(a, b));
  EXPECT_FALSE(entity_store_eq(a, empty));
  // The set of entities stays the same, so the changed order alone must make the stores unequal.
  b.move_relative(Handle{1}, Handle{2}, true);
  EXPECT_FALSE(entity_store_eq(a, b));

  // A NaN anywhere makes a record unequal to itself; signed zeros are equal.
  EntityStore nan;
  Entity e{Handle{1}, {}, Circle{}};
  e.common.set_anno_scales({AnnoScale{"x", std::numeric_limits<double>::quiet_NaN(), 1}});
  nan.upsert(e);
  // Comparing the store with itself also rules out a shortcut that calls shared chunks or records
  // equal by their address.
  EXPECT_FALSE(entity_store_eq(nan, nan));
  EXPECT_TRUE(entity_eq(Entity{Handle{1}, {}, Circle{{}, 0.0}}, Entity{Handle{1}, {}, Circle{{}, -0.0}}));
  // The radii are neighbouring doubles, so the comparison allows no tolerance.
  EXPECT_FALSE(entity_eq(Entity{Handle{1}, {}, Circle{{}, 1}}, Entity{Handle{1}, {}, Circle{{}, std::nextafter(1.0, 2.0)}}));
  MText plain, with_columns;
  // The columns hold only default values; their presence alone must count as a difference.
  with_columns.columns.emplace();
  EXPECT_FALSE(entity_eq(Entity{Handle{1}, {}, plain}, Entity{Handle{1}, {}, with_columns}));

  EXPECT_TRUE(dim_marks_is_default(DimMarks{}));
  DimMarks oblique;
  oblique.oblique = 0.5;
  EXPECT_FALSE(dim_marks_is_default(oblique));
}

TEST(SubText, ReadsAndWrites) {
  // An empty `want` marks text that must be refused. A bare "s" is the start but "s4" is segment
  // 4, and leading zeros are dropped ("s00012" is 12). 4294967295 is the largest 32-bit number and
  // accepted, one more is refused. Words may be neither cut short ("midp") nor followed by more
  // ("ends").
  const struct {
    const char* text;
    std::optional<Sub> want;
  } cases[] = {
      {" END ", Sub{Sub::End{}}},          {"Start", Sub{Sub::Start{}}},     {"s", Sub{Sub::Start{}}},
      {"s4", Sub{Sub::Segment{4}}},        {"object", Sub{Sub::Whole{}}},    {"centre", Sub{Sub::Center{}}},
      {"midpoint", Sub{Sub::Mid{}}},       {"v3", Sub{Sub::Vertex{3}}},      {"V12", Sub{Sub::Vertex{12}}},
      {"vertex 7", Sub{Sub::Vertex{7}}},   {"v+3", Sub{Sub::Vertex{3}}},     {"seg5", Sub{Sub::Segment{5}}},
      {"segment 3", Sub{Sub::Segment{3}}}, {"s00012", Sub{Sub::Segment{12}}},
      {"vertex4294967295", Sub{Sub::Vertex{4294967295u}}},
      {"vertex", std::nullopt},            {"v", std::nullopt},              {"seg", std::nullopt},
      {"se5", std::nullopt},               {"v-3", std::nullopt},            {"v+", std::nullopt},
      {"vertex4294967296", std::nullopt},  {"v3x", std::nullopt},            {"midp", std::nullopt},
      {"ends", std::nullopt},              {"objects", std::nullopt},        {"centerX", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_sub_text(c.text), c.want) << c.text;
  // Whatever the writer produces the reader must turn back into the same value, including the
  // largest index.
  for (const Sub& s : {Sub{Sub::Whole{}}, Sub{Sub::Start{}}, Sub{Sub::End{}}, Sub{Sub::Mid{}}, Sub{Sub::Center{}},
                       Sub{Sub::Vertex{3}}, Sub{Sub::Segment{4294967295u}}})
    EXPECT_EQ(parse_sub_text(sub_text(s)), s) << sub_text(s);
  EXPECT_EQ(sub_text(Sub{Sub::Vertex{3}}), "v3");
  EXPECT_EQ(sub_text(Sub{Sub::Segment{3}}), "seg3");
}

}  // namespace
}  // namespace quodra::doc
