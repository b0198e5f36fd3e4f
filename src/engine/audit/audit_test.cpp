// The drawing audit: each kind of damage is found, reported in its wording and repaired.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/audit/audit.h"
#include "engine/audit/audit_passes.h"

namespace quodra::engine {
namespace {

using doc::Handle;

// Builds small drawings with known damage, runs audit_drawing on them and compares the issues and
// the repaired drawing with what is expected. The helpers give entities fixed handles and supply a
// base drawing without findings, so an exact list of messages holds only the damage that the test
// put in. Those lists also pin the order in which the findings come. A test that stores entities
// sets handle_seed above them before it audits, unless the seed itself is under test, because a
// low seed is an issue of its own.
doc::Entity entity(std::uint64_t h, doc::EntityKind kind, std::string layer = "0") {
  doc::Entity e{Handle{h}, doc::default_common(), std::move(kind)};
  e.common.layer = std::move(layer);
  return e;
}

// The length is 1 for the small `x` used here, so the line passes the zero-length check; `x` only
// sets lines apart.
doc::Line unit_line(double x) { return doc::Line{{x, 0, 0}, {x + 1, 0, 0}}; }

doc::Insert insert(std::string block) {
  doc::Insert i;
  i.block = std::move(block);
  return i;
}

// A clean drawing with the standard records.
doc::Drawing clean() {
  doc::Drawing d = doc::new_drawing();
  // current_records skips absent variables, so a test gets issues about current records only for
  // variables that it sets itself.
  d.header.clear();
  // This checks the starting point of each test that calls clean(). It has to be an EXPECT, since
  // the ASSERT macros can't be used in a function that returns a value.
  EXPECT_TRUE(audit_drawing(d).empty());
  return d;
}

// Definitions are held through pointers to const, so the entities go in before the block is
// shared. Adding a name a second time replaces the whole definition.
void add_block(doc::Drawing& d, const std::string& name, std::vector<doc::Entity> entities) {
  doc::BlockDefinition b = doc::new_block_definition(name);
  for (doc::Entity& e : entities) doc::store_upsert_entity(b.entities, std::move(e));
  d.blocks[name] = std::make_shared<const doc::BlockDefinition>(std::move(b));
}

// Kind and handle are left out of these lines; tests that care about them check them on the issue
// itself.
std::vector<std::string> messages(const std::vector<AuditIssue>& issues) {
  std::vector<std::string> out;
  for (const AuditIssue& i : issues) out.push_back(i.location + ": " + i.message + " / " + i.fix);
  return out;
}

TEST(Audit, EmptyDrawingGetsTheStandardRecords) {
  doc::Drawing d;
  // Makes all six tables empty whatever a default-constructed Drawing starts with.
  d.layers.clear(), d.linetypes.clear(), d.text_styles.clear(), d.dim_styles.clear();
  d.mleader_styles.clear(), d.table_styles.clear();
  auto issues = audit_drawing(d);
  // One layer, three linetypes and four styles make eight. This is an ASSERT because issues 0 and
  // 3 are read below; issue 3 is Continuous, after the layer, ByBlock and ByLayer.
  ASSERT_EQ(issues.size(), 8u);
  for (const AuditIssue& i : issues) EXPECT_EQ(i.kind, "missingTableEntry");
  EXPECT_EQ(issues[0].message, "the layer \"0\" is missing");
  EXPECT_EQ(issues[3].message, "the linetype \"Continuous\" is missing");
  // The first call repaired the drawing, so a second one has to find nothing.
  EXPECT_TRUE(audit_drawing(d).empty());

  // The flag beside the issues says whether they count as fixed: the same eight give 0 with false
  // and 8 with true.
  nlohmann::json r = audit_result_json({issues, false});
  EXPECT_EQ(r["errors"], 8);
  EXPECT_EQ(r["fixed"], 0);
  // A table record has no handle, and the key is then absent rather than null.
  EXPECT_FALSE(r["issues"][0].contains("handle"));
  EXPECT_TRUE(r["message"].get<std::string>().ends_with("Audit: 8 errors found, 0 fixed.\nRun AUDIT and answer Yes to fix them."));
  EXPECT_EQ(audit_result_json({issues, true})["fixed"], 8);
}

TEST(Audit, TablesHeaderAndSeed) {
  doc::Drawing d = clean();
  d.layers.push_back(doc::new_layer("A"));
  // No linetype has this name, so layer A is repaired. Layer B below differs from Continuous only
  // in case and must raise no issue.
  d.layers.back().linetype = "DASHED";
  d.layers.push_back(doc::new_layer("B"));
  d.layers.back().linetype = "continuous";
  d.dim_styles.front().text_style = "Notes";
  // An integer where a name belongs takes the branch of current_records for values that are not
  // text.
  doc::set_header_var(d.header, "CLAYER", std::int64_t{5});
  doc::set_header_text(d.header, "DIMSTYLE", "Gone");
  doc::store_upsert_entity(d.model, entity(0x2A, unit_line(0)));
  // Below the handle 2A stored above, so the seed has to move to 2A + 1 = 2B.
  d.handle_seed = 0x20;
  auto issues = audit_drawing(d);
  EXPECT_EQ(messages(issues),
            (std::vector<std::string>{
                "tables: layer \"A\" uses linetype \"DASHED\", which doesn't exist / set to Continuous",
                "tables: dimension style \"Standard\" uses text style \"Notes\", which doesn't exist / set to Standard",
                "header: the current layer (CLAYER) is a value that is not a name, which doesn't exist / set to 0",
                "header: the current dimension style (DIMSTYLE) is \"Gone\", which doesn't exist / set to Standard",
                "header: the next handle (20) is not above the largest one in use (2A) / moved past it"}));
  EXPECT_EQ(d.handle_seed, 0x2Bu);
  // Layer A is the last but one, since B was added after it.
  EXPECT_EQ(d.layers[d.layers.size() - 2].linetype, "Continuous");
  EXPECT_EQ(std::get<std::string>(d.header.at("CLAYER")), "0");
}

TEST(Audit, GeometryAndHandles) {
  doc::Drawing d = clean();
  doc::store_upsert_entity(d.model, entity(0x10, doc::Line{{1, 2, 0}, {1, 2, 0}}));
  // This line is 1e-12 long and is kept: the two entities counted in model space at the end are
  // this one and 0x15.
  doc::store_upsert_entity(d.model, entity(0x11, doc::Line{{1, 2, 0}, {1, 2, 1e-12}}));
  doc::store_upsert_entity(d.model, entity(0x12, doc::Circle{{0, 0, 0}, -1}));
  // A NaN radius is reported as an undefined number and not as a missing radius, so the entity
  // gets one issue, not two.
  doc::store_upsert_entity(d.model, entity(0x13, doc::Arc{{0, 0, 0}, NAN, 0, 1}));
  doc::store_upsert_entity(d.model, entity(0x14, doc::Ellipse{{0, 0, 0}, {0, 0, 0}, 0.5}));
  doc::store_upsert_entity(d.model, entity(0x15, unit_line(3)));
  add_block(d, "B", {entity(0x15, unit_line(4)), entity(0x10, unit_line(5))});
  // The first handle given out is the seed itself, so the block's line becomes 0x100.
  d.handle_seed = 0x100;
  auto issues = audit_drawing(d);
  EXPECT_EQ(messages(issues), (std::vector<std::string>{"Model: Line has zero length / removed",
                                                        "Model: Circle has no radius / removed",
                                                        "Model: Arc has infinite or undefined numbers / removed",
                                                        "Model: Ellipse has no size / removed",
                                                        "block B: Line has the same handle as another object / given a new handle"}));
  // The issue carries the old handle, under which the object was found, and not the new one.
  EXPECT_EQ(issues[4].handle, Handle{0x15});
  EXPECT_EQ(d.model.count(), 2u);
  // The invalid line did not reserve its handle; the block's copy of 15 moved to the end.
  std::vector<std::uint64_t> block_handles;
  d.blocks.at("B")->entities.for_each([&](const doc::Entity& e) { block_handles.push_back(e.handle.value); });
  EXPECT_EQ(block_handles, (std::vector<std::uint64_t>{0x10, 0x100}));
}

TEST(Audit, References) {
  doc::Drawing d = clean();
  doc::store_upsert_entity(d.model, entity(0x20, insert("DOOR")));
  doc::store_upsert_entity(d.model, entity(0x21, insert("DOOR")));
  // References are counted by spelling, so this one gets an issue of its own beside the two to
  // "DOOR".
  doc::store_upsert_entity(d.model, entity(0x22, insert("door")));
  doc::store_upsert_entity(d.model, entity(0x23, unit_line(0), "Walls"));
  // Layers are handled the other way: "Walls" and "WALLS" give one issue and one new layer, named
  // by the first spelling.
  doc::store_upsert_entity(d.model, entity(0x24, unit_line(1), "WALLS"));
  // A name of nothing but spaces counts as no name; the object goes to layer 0 and no layer is
  // created for it.
  doc::store_upsert_entity(d.model, entity(0x25, unit_line(2), "   "));
  doc::Text t;
  t.style = "Notes";
  // Handles 0x30 to 0x34 make five texts. With the two in block B they give the "7 objects" of the
  // last message, which is placed under Model although two of them are in a block.
  for (std::uint64_t h = 0x30; h < 0x35; ++h) doc::store_upsert_entity(d.model, entity(h, t));
  add_block(d, "B", {entity(0x40, t), entity(0x41, t)});
  doc::Dimension dim;
  dim.block = "*D9";
  dim.assoc.push_back(doc::DimAssoc{});
  dim.assoc.back().handle = Handle{0x999};
  doc::store_upsert_entity(d.model, entity(0x50, dim));
  doc::Viewport vp;
  // Layer "0" exists and "Nowhere" doesn't; one unknown entry is enough for the issue.
  vp.frozen_layers = {"0", "Nowhere"};
  // The viewport names its own handle, 0x51, as its clip boundary. An object with that handle is
  // in the drawing, yet the boundary is expected to be reported as missing.
  vp.clip = Handle{0x51};
  doc::store_upsert_entity(d.model, entity(0x51, vp));
  doc::Entity ok = entity(0x52, unit_line(9));
  // Matches the linetype ByLayer apart from case, so this entity has nothing to repair.
  ok.common.linetype = "BYLAYER";
  doc::store_upsert_entity(d.model, ok);
  d.handle_seed = 0x1000;
  // Taken before the audit, so that the comparison below can tell the same shared record from a
  // rebuilt one with equal contents.
  const doc::SharedEntity untouched = *doc::store_entity_by_handle(d.model, Handle{0x52});

  auto issues = audit_drawing(d);
  EXPECT_EQ(messages(issues),
            (std::vector<std::string>{
                "tables: 2 block references to \"DOOR\", which has no definition / created an empty block definition",
                "tables: 1 block reference to \"door\", which has no definition / created an empty block definition",
                "tables: layer \"Walls\" is used by objects but doesn't exist / created with default properties",
                "Model: dimension's block \"*D9\" doesn't exist / the dimension draws itself again",
                "Model: dimension is associated with an object that doesn't exist / association removed",
                "Model: viewport lists layer settings for layers that don't exist / those entries removed",
                "Model: viewport's clip boundary doesn't exist / the viewport is rectangular again",
                "Model: 1 object uses layer no name, which doesn't exist / put on layer 0",
                "Model: 7 objects use text style \"Notes\", which doesn't exist / set to Standard"}));
  EXPECT_TRUE(d.blocks.contains("DOOR"));
  EXPECT_EQ((*doc::store_entity_by_handle(d.model, Handle{0x25}))->common.layer, "0");
  EXPECT_EQ(*doc::store_entity_by_handle(d.model, Handle{0x52}), untouched);  // unchanged records stay shared
  // The created blocks and layers and the changed references must hold up under a second audit, so
  // no repair may cause a new issue.
  EXPECT_TRUE(audit_drawing(d).empty());
}

TEST(Audit, BlockCyclesGroupsAndConstraints) {
  doc::Drawing d = clean();
  // A and B insert each other, and A also inserts itself. One reference is cut per cycle: 0x62 in
  // B, which leads back to A, and 0x61 in A. The reference 0x60 from A to B stays.
  add_block(d, "A", {entity(0x60, insert("B")), entity(0x61, insert("A"))});
  add_block(d, "B", {entity(0x62, insert("A"))});
  // Block names match without regard to case here, so "c" inside C is a reference to itself.
  add_block(d, "C", {entity(0x63, insert("c"))});
  doc::store_upsert_entity(d.model, entity(0x64, insert("A")));
  // Only 0x64 is an entity of this drawing. The two dead members share one issue, and the group
  // stays with the single member left.
  d.groups.push_back(doc::DrawingGroup{"G", "", {Handle{0x1A}, Handle{0x64}, Handle{0x3C}}});
  doc::Constraint keep{.id = 11, .refs = {doc::GeomRef{Handle{0x64}, {}}}};
  // One dead reference is enough to remove a constraint, even though 0x64 exists. The issue
  // carries the handle that was not found, 0x77.
  doc::Constraint gone{.id = 12, .refs = {doc::GeomRef{Handle{0x64}, {}}, doc::GeomRef{Handle{0x77}, {}}}};
  d.constraints = {keep, gone};
  d.handle_seed = 0x1000;
  auto issues = audit_drawing(d);
  EXPECT_EQ(messages(issues),
            (std::vector<std::string>{
                "block B: reference to block \"A\" makes the block contain itself / reference removed",
                "block A: block contains a reference to itself / reference removed",
                "block C: block contains a reference to itself / reference removed",
                "groups: group \"G\" lists 2 objects that don't exist / removed from the group",
                "constraints: constraint 12 refers to an object that doesn't exist / constraint removed"}));
  EXPECT_EQ(issues[0].handle, Handle{0x62});
  EXPECT_EQ(issues[4].handle, Handle{0x77});
  EXPECT_EQ(d.blocks.at("B")->entities.count(), 0u);
  EXPECT_EQ(d.groups[0].members, (std::vector<Handle>{Handle{0x64}}));
  ASSERT_EQ(d.constraints.size(), 1u);
  EXPECT_EQ(d.constraints[0].id, 11u);
}

// A group, a constraint and a dimension's association may name an object that lives in a
// block definition: it exists, so the audit keeps them all.
TEST(Audit, ObjectsInsideBlocksExist) {
  doc::Drawing d = clean();
  doc::Dimension dim;
  dim.assoc.push_back(doc::DimAssoc{});
  dim.assoc.back().handle = Handle{0x70};
  add_block(d, "P", {entity(0x70, unit_line(0)), entity(0x71, dim)});
  d.groups.push_back(doc::DrawingGroup{"G", "", {Handle{0x70}}});
  d.constraints = {doc::Constraint{.id = 3, .refs = {doc::GeomRef{Handle{0x70}, {}}}}};
  d.handle_seed = 0x1000;
  // Handle 0x70 is found only in block P. A lookup limited to model space and the layouts would
  // drop it from the group, the constraint and the dimension alike.
  EXPECT_EQ(messages(audit_drawing(d)), std::vector<std::string>{});
  EXPECT_EQ(d.groups[0].members, (std::vector<Handle>{Handle{0x70}}));
  EXPECT_EQ(d.constraints.size(), 1u);
  EXPECT_EQ((*doc::store_entity_by_handle(d.blocks.at("P")->entities, Handle{0x71}))->kind.get_if<doc::Dimension>()->assoc.size(), 1u);
}

// The handles of the spaces: model space and every layout, one entry per handle; block
// definitions are not spaces.
TEST(Audit, AllEntityHandlesOfTheSpaces) {
  doc::Drawing d = clean();
  // Has to stop the test, because front() on an empty container is undefined.
  ASSERT_FALSE(d.layouts.empty());
  doc::store_upsert_entity(d.layouts.front().entities, entity(0x80, doc::Viewport{}));
  add_block(d, "P", {entity(0x81, unit_line(0))});
  // The set starts with a handle that the layout also holds, so collecting must cope with one that
  // is already there. The block's 0x81 must not appear.
  std::unordered_set<std::uint64_t> handles{0x80};
  audit_detail::all_entity_handles(d, handles);
  EXPECT_EQ(handles, (std::unordered_set<std::uint64_t>{0x80}));
  doc::store_upsert_entity(d.model, entity(0x82, unit_line(1)));
  // The same set is passed again: handles are added to what it holds, and 0x80 stays beside the
  // new 0x82.
  audit_detail::all_entity_handles(d, handles);
  EXPECT_EQ(handles, (std::unordered_set<std::uint64_t>{0x80, 0x82}));
}

TEST(Audit, DeepBlockChainNeedsNoRecursion) {
  doc::Drawing d = clean();
  const int n = 20000;
  std::uint64_t h = 0x100;
  // Each block inserts the next, and the remainder makes the last one, N19999, insert N0. This is
  // a single ring of 20000 blocks, so one cut reference is enough. A walk that called itself once
  // per block would need a call stack just as deep.
  for (int i = 0; i < n; ++i) add_block(d, "N" + std::to_string(i), {entity(h++, insert("N" + std::to_string((i + 1) % n)))});
  // After the loop `h` is one past the last handle used, so the seed raises no issue.
  d.handle_seed = h;
  auto issues = audit_drawing(d);
  ASSERT_EQ(issues.size(), 1u);
  // Only the kind is checked; which reference of the ring gets cut is left open.
  EXPECT_EQ(issues[0].kind, "blockCycle");
}

TEST(Audit, EditsOnMissingSpacesStillTakeHandles) {
  doc::Drawing d = clean();
  d.handle_seed = 0x50;
  // Each Rehandle takes one handle from the seed even though its space doesn't exist. The two
  // edits here move it from 0x50 to 0x52, and the one for block "nope" moves it to 0x53.
  apply_audit_edits(d, {AuditSpace::Layout{7}}, {{AuditEdit::Rehandle{Handle{1}}}, {AuditEdit::Rehandle{Handle{1}}}});
  EXPECT_EQ(d.handle_seed, 0x52u);
  apply_audit_edits(d, {AuditSpace::Block{"nope"}}, {{AuditEdit::Rehandle{Handle{1}}}});
  EXPECT_EQ(d.handle_seed, 0x53u);
}

TEST(Audit, ReportLinesNameTheObjectAndTheFixOnlyWhenThereAreSome) {
  // The kind "k" appears in none of the expected lines. Without a handle the "object" part is left
  // out, and the fix is added in parentheses only when the flag is true.
  const AuditIssue plain{"k", "tables", std::nullopt, "layer name missing", "renamed"};
  const AuditIssue object{"k", "model space", doc::Handle{0x2A}, "bad radius", "erased"};
  EXPECT_EQ(audit_issue_line(plain, false), "tables: layer name missing");
  EXPECT_EQ(audit_issue_line(plain, true), "tables: layer name missing (renamed)");
  EXPECT_EQ(audit_issue_line(object, true), "model space: object 2A: bad radius (erased)");
}

}  // namespace
}  // namespace quodra::engine
