// The comparison exported as a drawing: what is placed in which colour and group, the
// blocks copied from the compared drawing under free names, recoloured block and style
// copies, and the small text and path operations the export relies on.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/compare/compare_export.h"
#include "engine/compare/compare_hash.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/testing/test_entities.h"

namespace quodra::engine {
namespace {

using testing::lines;

// The inner entity takes its handle from the drawing's seed and advances it, so entities added
// later don't get the same one.
void add_block_holding(doc::Drawing& d, const std::string& name, doc::EntityKind inside, bool anonymous = false) {
  doc::BlockDefinition b = doc::new_block_definition(name);
  b.anonymous = anonymous;
  b.entities.upsert(doc::Entity{doc::Handle{d.handle_seed++}, doc::default_common(), std::move(inside)});
  d.blocks[name] = std::make_shared<doc::BlockDefinition>(std::move(b));
}

doc::Insert insert_of(std::string block, double x = 0) {
  doc::Insert i;
  i.block = std::move(block);
  i.insert = {x, 0, 0};
  return i;
}

// A session whose current document "plan.dwg" is compared with the open "plan-b.dwg".
struct Exported {
  Session s = new_session();
  Json result;
  const doc::Drawing* made = nullptr;
  // The compared drawing is added first and so is document 0 for the handler. The other one is
  // added last and is the current document when the comparison runs.
  Exported(doc::Drawing current, doc::Drawing compared) {
    add_document(s, std::make_shared<doc::Drawing>(std::move(compared)), "plan-b.dwg", "/rev/plan-b.dwg");
    add_document(s, std::make_shared<doc::Drawing>(std::move(current)), "plan.dwg", "/work/plan.dwg");
    EXPECT_TRUE(compare_handler(s, Json{{"document", 0}}));
    auto r = export_comparison(s, Json::object());
    EXPECT_TRUE(r) << r.error().text();
    if (r) result = *r;
    // The export leaves its new drawing as the current document, so this is the result and not
    // plan.dwg. The session member keeps it alive for as long as this object exists.
    made = s.current_document()->drawing.get();
  }
  // Keeps the order of the store, which the tests use to tell the compared side from the current
  // one.
  std::vector<const doc::Entity*> placed() const {
    std::vector<const doc::Entity*> out;
    made->model.for_each([&](const doc::Entity& e) { out.push_back(&e); });
    return out;
  }
};

TEST(CompareExport, IdenticalCopyPlacesEverythingGreyInOneGroup) {
  Exported x(lines(3), lines(3));
  EXPECT_EQ(x.result["title"], "compare_plan vs plan-b.dwg");
  // The name is reported although nothing differs and no such group exists, as the single group
  // below shows.
  EXPECT_EQ(x.result["compared"], "COMPARE_COMPARED");
  EXPECT_EQ(x.result["counts"], (Json{{"current", 3}, {"compared", 0}}));
  EXPECT_EQ(x.result["truncated"], false);
  EXPECT_EQ(x.result["message"], "The comparison was exported to the new drawing compare_plan vs plan-b.dwg.");
  ASSERT_EQ(x.made->groups.size(), 1u);
  EXPECT_EQ(x.made->groups[0].name, "COMPARE_CURRENT");
  for (const doc::Entity* e : x.placed()) EXPECT_EQ(e->common.color, kCompareCommonColor);
  // The saved state is a separate object, not the drawing itself, and that is what marks the
  // document as changed.
  EXPECT_NE(x.s.current_document()->saved_drawing, x.s.current_document()->drawing);  // unsaved changes
  EXPECT_FALSE(x.s.current_document()->path);
}

TEST(CompareExport, AMovedObjectIsPlacedTwiceInBothColours) {
  doc::Drawing current = lines(2), compared = lines(2);
  // The edit changes the geometry but keeps handle 256, so the line counts as changed and not as
  // one removed and one added. It is placed for both sides: two current objects and one compared
  // make three.
  current.model.edit(doc::Handle{256})->kind = doc::Line{{0, 0, 0}, {1, 1, 0}};
  Exported x(std::move(current), std::move(compared));
  EXPECT_EQ(x.result["counts"], (Json{{"current", 2}, {"compared", 1}}));
  const auto placed = x.placed();
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_EQ(placed[0]->common.color, kCompareComparedColor);  // the compared side comes first
  EXPECT_EQ(placed[1]->common.color, kCompareCurrentColor);
  EXPECT_EQ(placed[2]->common.color, kCompareCommonColor);
  ASSERT_EQ(x.made->groups.size(), 2u);
  EXPECT_EQ(x.made->groups[0].name, "COMPARE_COMPARED");
  // Members are listed in the order placed. The unchanged grey line belongs to the current group
  // as well.
  EXPECT_EQ(x.made->groups[1].members, (std::vector<doc::Handle>{placed[1]->handle, placed[2]->handle}));
}

TEST(CompareExport, ADifferentBlockOfTheSameNameIsCopiedUnderAFreeName) {
  doc::Drawing current = doc::new_drawing(), compared = doc::new_drawing();
  add_block_holding(current, "DOOR", doc::Line{{0, 0, 0}, {1, 0, 0}});
  // Same name but a line of length 2 instead of 1, so the contents differ and a copy is needed.
  // WINDOW exists only on this side and can keep its name.
  add_block_holding(compared, "DOOR", doc::Line{{0, 0, 0}, {2, 0, 0}});
  add_block_holding(compared, "WINDOW", doc::Circle{{0, 0, 0}, 1});
  // An anonymous block whose name is taken is numbered again under its own prefix.
  add_block_holding(current, "*U1", doc::Line{}, true);
  // With *U1 and *U3 taken, the first free number for the compared drawing's *U3 is 2.
  add_block_holding(current, "*U3", doc::Line{}, true);
  add_block_holding(compared, "*U3", doc::Circle{{0, 0, 0}, 3}, true);
  // No object uses this layer, so finding it in the result shows that table records are brought
  // over by themselves and not just for placed entities.
  compared.layers.push_back(doc::Layer{.name = "ONLY-THERE"});
  (void)doc::add_entity(current, doc::Space::model(), doc::default_common(), insert_of("DOOR"));
  (void)doc::add_entity(compared, doc::Space::model(), doc::default_common(), insert_of("DOOR", 5));
  (void)doc::add_entity(compared, doc::Space::model(), doc::default_common(), insert_of("WINDOW", 9));
  (void)doc::add_entity(compared, doc::Space::model(), doc::default_common(), insert_of("*U3", 12));
  Exported x(std::move(current), std::move(compared));
  EXPECT_TRUE(doc::block_by_name(*x.made, "DOOR_2"));
  EXPECT_TRUE(doc::block_by_name(*x.made, "WINDOW"));
  const doc::SharedBlock renumbered = doc::block_by_name(*x.made, "*U2");
  ASSERT_TRUE(renumbered);
  // The current drawing's anonymous blocks hold lines, so a circle proves that *U2 came from the
  // compared drawing.
  renumbered->entities.for_each([](const doc::Entity& e) { EXPECT_TRUE(e.kind.get_if<doc::Circle>()); });
  EXPECT_TRUE(doc::layer_by_name(*x.made, "ONLY-THERE"));
  std::vector<std::string> shown;
  for (const doc::Entity* e : x.placed()) shown.push_back(e->kind.get_if<doc::Insert>()->block);
  // The inserts don't refer to the copied blocks directly but to coloured copies of them. The
  // category name goes in front and the star of *U2 is dropped. The compared objects come first,
  // in the order they were added.
  EXPECT_EQ(shown, (std::vector<std::string>{"COMPARE_COMPARED_DOOR_2", "COMPARE_COMPARED_WINDOW",
                                             "COMPARE_COMPARED_U2", "COMPARE_CURRENT_DOOR"}));
}

TEST(CompareExport, ClashingBlocksAreRenumberedLastNeededFirst) {
  doc::Drawing current = doc::new_drawing(), compared = doc::new_drawing();
  // The two names are taken but the numbers from 1 up are free, so both copies have to be
  // renumbered.
  for (const char* name : {"*U5", "*U7"}) add_block_holding(current, name, doc::Line{}, true);
  add_block_holding(compared, "*U5", doc::Circle{{0, 0, 0}, 5}, true);
  add_block_holding(compared, "*U7", doc::Circle{{0, 0, 0}, 7}, true);
  (void)doc::add_entity(compared, doc::Space::model(), doc::default_common(), insert_of("*U5", 1));
  (void)doc::add_entity(compared, doc::Space::model(), doc::default_common(), insert_of("*U7", 2));
  // The stack holds *U5 and then *U7. *U7 is popped first and becomes *U1, and *U5 follows as *U2.
  // The radii 7 and 5 tell afterwards which block got which name.
  Exported x(std::move(current), std::move(compared));
  auto radius_in = [&](const char* name) {
    // Stays 0 if the block is missing or holds no circle, so the comparison fails with a readable
    // value.
    double r = 0;
    if (const doc::SharedBlock b = doc::block_by_name(*x.made, name))
      b->entities.for_each([&](const doc::Entity& e) {
        if (const auto* c = e.kind.get_if<doc::Circle>()) r = c->radius;
      });
    return r;
  };
  // The names are planned as a stack: the last placed object's block takes the first free number.
  EXPECT_EQ(radius_in("*U1"), 7);
  EXPECT_EQ(radius_in("*U2"), 5);
}

TEST(CompareExport, RefusedWithoutAComparisonOfThisDrawing) {
  Session s = new_session();
  add_document(s, std::make_shared<doc::Drawing>(lines(1)), "a", std::nullopt);
  auto r = export_comparison(s, Json::object());
  ASSERT_FALSE(r);
  // Looks for the text within the message, because the error for invalid parameters puts the
  // command's name in front.
  EXPECT_NE(r.error().text().find("no comparison: run COMPARE first"), std::string::npos);
}

TEST(CompareRecolor, BlockCopiesPerCategoryAndNestedSelfReference) {
  doc::Drawing d = doc::new_drawing();
  // The block inserts itself, so recolouring must recognise a copy already begun or it would never
  // end.
  add_block_holding(d, "SELF", insert_of("SELF"));
  // Takes the name that the coloured copy of SELF would get first, which forces the number 2.
  add_block_holding(d, "COMPARE_CURRENT_SELF", doc::Line{});
  add_block_holding(d, "*D7", doc::Line{}, true);
  // One context serves all the calls below, as it remembers which coloured copies exist.
  RecolorContext ctx;
  auto recolor = [&](doc::EntityKind kind, const doc::Color& c) {
    doc::Entity e{doc::Handle{1}, doc::default_common(), std::move(kind)};
    recolor_entity(d, e, c, ctx, 0);
    return e;
  };
  const doc::Entity a = recolor(insert_of("SELF"), kCompareCurrentColor);
  const doc::Entity b = recolor(insert_of("SELF"), kCompareCommonColor);
  // The same block in the same colour must reuse the first copy. A second copy would be named
  // differently, since _2 is taken by then.
  const doc::Entity again = recolor(insert_of("SELF"), kCompareCurrentColor);
  EXPECT_EQ(a.kind.get_if<doc::Insert>()->block, "COMPARE_CURRENT_SELF_2");
  EXPECT_EQ(b.kind.get_if<doc::Insert>()->block, "COMPARE_COMMON_SELF");
  EXPECT_EQ(again.kind.get_if<doc::Insert>()->block, "COMPARE_CURRENT_SELF_2");
  // The copy of a block that inserts itself inserts its own copy.
  doc::SharedBlock copy = doc::block_by_name(d, "COMPARE_CURRENT_SELF_2");
  copy->entities.for_each([&](const doc::Entity& e) {
    // The inner reference leads to the coloured copy and not back to SELF, whose content still has
    // its old colour.
    EXPECT_EQ(e.kind.get_if<doc::Insert>()->block, "COMPARE_CURRENT_SELF_2");
    EXPECT_EQ(e.common.color, kCompareCurrentColor);
  });

  doc::Dimension dim;
  dim.block = "*D7";
  // An override of the dimension line's colour would show in place of the category's colour.
  // Recolouring removes this key and sets the colour under DIMCLRD.
  dim.overrides = doc::DimOverrides{{"dimLineColor", Json{{"kind", "index"}, {"index", 1}}}};
  const doc::Entity recoloured = recolor(dim, kCompareComparedColor);
  const auto& r = *recoloured.kind.get_if<doc::Dimension>();
  ASSERT_TRUE(r.block);
  // Checks the prefix and that the name is new, without fixing the number. The copy of an
  // anonymous block has to stay anonymous.
  EXPECT_TRUE(r.block->starts_with("*D"));
  EXPECT_NE(*r.block, "*D7");
  EXPECT_TRUE(doc::block_by_name(d, *r.block)->anonymous);
  EXPECT_FALSE(r.overrides->contains("dimLineColor"));
  EXPECT_TRUE(r.overrides->contains("DIMCLRD"));
}

TEST(CompareRecolor, ColourCodesAreStripped) {
  // A code runs from \C or \c through its semicolon, and one without a semicolon runs to the end
  // of the text. A doubled backslash is a literal one, so the C1; after it is plain text and
  // stays. A lone backslash at the end and other codes such as \P are left alone.
  struct Case {
    std::string in, out;
  } cases[] = {{"\\C1;red word", "red word"}, {"a\\c256;b", "ab"}, {"\\\\C1;kept", "\\\\C1;kept"},
               {"open \\C5", "open "},        {"end\\", "end\\"}, {"\\Pnext", "\\Pnext"}};
  for (const Case& c : cases) EXPECT_EQ(strip_mtext_color_codes(c.in), c.out) << c.in;
}

TEST(CompareSupport, TextFormsStemsAndPaths) {
  // Whole numbers keep ".0" and negative zero keeps its sign. Exponents are written without
  // padding, as 1e-5 and not 1e-05.
  EXPECT_EQ(real_compare_text(1.0), "1.0");
  EXPECT_EQ(real_compare_text(0.25), "0.25");
  EXPECT_EQ(real_compare_text(-0.0), "-0.0");
  EXPECT_EQ(real_compare_text(1e-5), "1e-5");
  EXPECT_EQ(real_compare_text(1e16), "1e16");
  EXPECT_EQ(real_compare_text(123456.5), "123456.5");
  EXPECT_EQ(real_compare_text(std::nan("")), "NaN");
  EXPECT_EQ(vec3_compare_text({0, 0, 1}), "Vec3 { x: 0.0, y: 0.0, z: 1.0 }");
  EXPECT_EQ(lineweight_compare_text(doc::Lineweight::mm100(25)), "Mm100(25)");
  EXPECT_EQ(transparency_compare_text(doc::Transparency::percent(50)), "Percent(50)");

  // Both kinds of slash separate folders, and only the last extension goes: a.b.dxf gives a.b. A
  // leading dot starts no extension, and a text ending in a slash has no file name, so it comes
  // back whole.
  for (auto [in, out] : {std::pair{"C:\\jobs\\plan.dwg", "plan"}, {"Drawing1", "Drawing1"}, {"", ""},
                         {".hidden", ".hidden"}, {"a.b.dxf", "a.b"}, {"/x/", "/x/"}})
    EXPECT_EQ(file_stem_or_text(in), out) << in;

  const std::optional<std::string> base{"/work"};
  // From /work, "../x/./b.png" goes up to the root, enters x and drops the single dot, which gives
  // /x/b.png. Drive letters and double backslashes count as absolute on every platform and stay as
  // they are, and so does a blank path.
  for (auto [in, out] : {std::pair{"img\\a.png", "/work/img/a.png"}, {"../x/./b.png", "/x/b.png"},
                         {"C:\\x\\img.png", "C:\\x\\img.png"}, {"\\\\server\\share\\i.png", "\\\\server\\share\\i.png"},
                         {"/abs.png", "/abs.png"}, {"  ", "  "}}) {
    std::string p = in;
    resolve_relative_path(p, base);
    EXPECT_EQ(p, out) << in;
  }
  std::string p = "img.png";
  resolve_relative_path(p, std::nullopt);
  // Without a base folder, as for a drawing that was never saved, the path stays relative.
  EXPECT_EQ(p, "img.png");

  // A folder comes back absolute and without a trailing separator, a bare name giving the
  // current folder itself.
  const std::string cwd = std::filesystem::current_path().string();
  using Folder = std::optional<std::string>;
  // A path without a file name, such as "/" or an empty one, has no folder to give, while /p.dxf
  // lies in the root itself.
  for (auto [in, out] : {std::pair<Folder, Folder>{"plan.dxf", cwd}, {"a/b/plan.dxf", cwd + "/a/b"},
                         {"a/../plan.dxf", cwd}, {"/x/./y/p.dxf", "/x/y"}, {"/p.dxf", "/"}, {"/", std::nullopt},
                         {"", std::nullopt}, {std::nullopt, std::nullopt}})
    EXPECT_EQ(absolute_folder_of(in), out) << in.value_or("(none)");
}

TEST(CompareHash, WhatTheFingerprintsCover) {
  doc::Drawing d = doc::new_drawing();
  add_block_holding(d, "*U1", doc::Line{{0, 0, 0}, {1, 0, 0}}, true);
  add_block_holding(d, "*U2", doc::Line{{0, 0, 0}, {1, 0, 0}}, true);
  // The deep form looks at what an anonymous block holds, so equal contents under different
  // numbers agree. The shallow form tells them apart by name, though without regard to case.
  CompareHashContext deep{.drawing = &d, .deep = true}, shallow{.drawing = &d};
  EXPECT_EQ(block_compare_hash(deep, "*U1", 0), block_compare_hash(deep, "*U2", 0));
  EXPECT_NE(block_compare_hash(shallow, "*U1", 0), block_compare_hash(shallow, "*U2", 0));
  EXPECT_EQ(block_compare_hash(shallow, "*u1", 0), block_compare_hash(shallow, "*U1", 0));

  doc::Dimension a, b;
  a.kind = b.kind = doc::DimKind{doc::DimKind::Aligned{}};
  a.block = "*D1", b.block = "*D2";
  a.measurement = 1, b.measurement = 2;
  // The block names and the measurements differ, yet the hashes agree: neither is part of a
  // dimension's fingerprint.
  EXPECT_EQ(entity_compare_hash(shallow, a, 0), entity_compare_hash(shallow, b, 0));
  a.user_text_pos = b.user_text_pos = true;
  // Once the text is placed by the user, its position counts, so moving it makes the dimension
  // differ.
  b.text_mid = {5, 5, 0};
  EXPECT_NE(entity_compare_hash(shallow, a, 0), entity_compare_hash(shallow, b, 0));

  // Coordinates are compared with some tolerance: negative zero, 1e-8 and a difference of 1e-10
  // all vanish, so rounding noise doesn't mark an object as changed.
  EXPECT_EQ(entity_compare_hash(shallow, doc::Line{{0, 0, 0}, {1, 0, 0}}, 0),
            entity_compare_hash(shallow, doc::Line{{-0.0, 1e-8, 0}, {1.0000000001, 0, 0}}, 0));
}

}  // namespace
}  // namespace quodra::engine
