// layout.saveas: what the template keeps and purges, the path rules, the layout chosen,
// and the current drawing left as it was.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "doc/constraint.h"
#include "doc/drawing.h"
#include "doc/drawing_group.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/file/drawing_codec.h"
#include "engine/cmd/file/file_formats.h"
#include "engine/cmd/file/layout_template.h"
#include "engine/files/file_hooks.h"
#include "engine/files/temp_dir_for_tests.h"
#include "engine/layouts/layout_names.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

namespace fs = std::filesystem;

// Model space on "ModelOnly"; layout "Sheet" (tab 1) with a viewport freezing "FrozenHere"
// and recolouring "Tinted", a circle on "SheetLayer" and a reference of "Used"; layout
// "Other" (tab 2) on "OtherLayer"; block "Outer" holds "Inner" and nothing uses either;
// a group joins the model line and the sheet's circle.
struct Fixture {
  Session s = new_session();
  doc::Handle line, circle;

  // The handles of the model line and the sheet's circle are kept in the fixture so that the tests
  // can build constraints on an object that is left behind and on one that is kept.
  Fixture() {
    // read_back decodes through file_hooks(), so the hooks have to be installed before a test
    // reads a template.
    install_drawing_hooks();
    new_drawing_document(s, true);
    doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
    // "FrozenHere" and "Tinted" get no object anywhere below. Only the viewport names them, so
    // their survival shows that viewport use counts.
    for (const char* n : {"ModelOnly", "FrozenHere", "Tinted", "SheetLayer", "OtherLayer"})
      d.layers.push_back(doc::new_layer(n));
    auto on = [](const char* layer) {
      doc::Common c = doc::default_common();
      c.layer = layer;
      return c;
    };
    line = *doc::add_entity(d, doc::Space::model(), on("ModelOnly"), doc::Line{{0, 0, 0}, {5, 5, 0}});
    // Stores a block with a single entity. Its handle is taken from the same drawing, so it does
    // not collide with those of the objects in the spaces.
    auto block = [&](const char* name, doc::EntityKind k) {
      auto b = std::make_shared<doc::BlockDefinition>(doc::new_block_definition(name));
      doc::store_upsert_entity(b->entities, doc::Entity{*doc::take_handle(d), doc::default_common(), std::move(k)});
      d.blocks[name] = b;
    };
    block("Inner", doc::Line{{0, 0, 0}, {1, 0, 0}});
    block("Outer", doc::Insert{.block = "Inner"});
    block("Used", doc::Line{{0, 0, 0}, {0, 1, 0}});
    // Drops whatever layouts the new document came with, leaving exactly the two the tests count
    // on.
    d.layouts.clear();
    d.layouts.push_back(doc::new_layout("Sheet", 1));
    d.layouts.push_back(doc::new_layout("Other", 2));
    doc::Viewport vp;
    vp.frozen_layers = {"FrozenHere"};
    vp.layer_colors = {{"Tinted", doc::Color::index(3)}};
    (void)doc::add_entity(d, doc::Space::paper("Sheet"), doc::default_common(), vp);
    circle = *doc::add_entity(d, doc::Space::paper("Sheet"), on("SheetLayer"), doc::Circle{{1, 1, 0}, 1});
    (void)doc::add_entity(d, doc::Space::paper("Sheet"), doc::default_common(), doc::Insert{.block = "Used"});
    (void)doc::add_entity(d, doc::Space::paper("Other"), on("OtherLayer"), doc::Line{{0, 0, 0}, {1, 0, 0}});
    // Half of this group is on the sheet and half in model space, so it tests that one missing
    // member removes the whole group.
    d.groups.push_back(doc::DrawingGroup{.name = "Across", .members = {line, circle}});
  }
  HandlerResult call(const Json& args) { return run_command_handler(s, "layout.saveas", args); }
};

// Decodes the file from disk, so the tests check what was really written. A failed read is
// recorded and an empty new drawing returned, which lets the caller's own checks run on without a
// crash.
doc::Drawing read_back(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  auto d = file_hooks()->read_drawing(bytes, path);
  EXPECT_TRUE(d) << (d ? "" : d.error());
  return d ? std::move(*d) : doc::new_drawing();
}

TEST(LayoutSaveAs, TemplateKeepsTheLayoutAndWhatItUses) {
  TempDir dir;
  Fixture f;
  // Holding the pointer allows an identity check at the end: even an equal copy put in its place
  // would fail it.
  const doc::SharedDrawing before = f.s.current_document()->drawing;
  const std::uint64_t counter = f.s.current_document()->change_counter;
  const std::string path = (dir.path / "plan.dxf").string();
  // The name is given in lower case on purpose; the result must carry the stored "Sheet".
  auto r = f.call({{"name", "sheet"}, {"path", path}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["name"], "Sheet");
  EXPECT_EQ((*r)["path"], path);
  EXPECT_EQ((*r)["bytes"].get<std::uint64_t>(), fs::file_size(path));
  EXPECT_FALSE(r->contains("notSaved"));

  const doc::Drawing t = read_back(path);
  ASSERT_EQ(t.layouts.size(), 1u);
  EXPECT_EQ(t.layouts[0].name, "Sheet");
  int circles = 0, inserts = 0;
  t.layouts[0].entities.for_each([&](const doc::Entity& e) {
    // The comparison adds 1 for a match and 0 otherwise, so the viewport on the sheet is counted
    // in neither total.
    circles += e.kind.get_if<doc::Circle>() != nullptr;
    inserts += e.kind.get_if<doc::Insert>() != nullptr;
  });
  EXPECT_EQ(circles, 1);
  EXPECT_EQ(inserts, 1);
  EXPECT_EQ(t.model.count(), 0u);
  EXPECT_TRUE(t.groups.empty());  // a member stood in model space
  // "0" and "SheetLayer" have objects on the sheet to hold them, unlike the two viewport layers.
  for (const char* kept : {"0", "FrozenHere", "Tinted", "SheetLayer"})
    EXPECT_NE(doc::layer_by_name(t, kept), nullptr) << kept;
  for (const char* gone : {"ModelOnly", "OtherLayer"}) EXPECT_EQ(doc::layer_by_name(t, gone), nullptr) << gone;
  EXPECT_NE(doc::block_by_name(t, "Used"), nullptr);
  EXPECT_EQ(doc::block_by_name(t, "Outer"), nullptr);
  EXPECT_EQ(doc::block_by_name(t, "Inner"), nullptr);  // purged in a second round

  EXPECT_EQ(f.s.current_document()->drawing, before);
  EXPECT_EQ(f.s.current_document()->change_counter, counter);
}

TEST(LayoutSaveAs, ConstraintsOnLeftGeometryAreDropped) {
  Fixture f;
  // The constraints go on a copy, and the template is made directly from it, with no session
  // command and no file between.
  doc::Drawing d = *f.s.current_document()->drawing;
  d.constraints.push_back(doc::Constraint{.id = 1, .kind = doc::ConstraintKind::Fix, .refs = {{f.line, {}}}});
  d.constraints.push_back(doc::Constraint{.id = 2, .kind = doc::ConstraintKind::Fix, .refs = {{f.circle, {}}}});
  auto t = make_layout_template(*f.s.catalog, d, "Sheet");
  ASSERT_TRUE(t) << t.error().text();
  // Constraint 1 fixes the model line and goes; constraint 2 fixes the circle, which is still on
  // the sheet, and stays with its id.
  ASSERT_EQ(t->constraints.size(), 1u);
  EXPECT_EQ(t->constraints[0].id, 2u);
  EXPECT_EQ(t->current_layout, "Sheet");
}

TEST(LayoutSaveAs, InTheBlockEditorTheWholeDrawingsLayoutIsSaved) {
  TempDir dir;
  Fixture f;
  // Opens the block that the sheet references, so the document's current drawing is the block's
  // and no longer the one with the layouts to save.
  ASSERT_TRUE(run_command_handler(f.s, "bedit", {{"name", "Used"}}));
  const std::string path = (dir.path / "t.dxf").string();
  auto r = f.call({{"name", "Sheet"}, {"path", path}});
  ASSERT_TRUE(r) << r.error().text();
  const doc::Drawing t = read_back(path);
  ASSERT_EQ(t.layouts.size(), 1u);
  EXPECT_NE(doc::block_by_name(t, "Used"), nullptr);
  // Neither the block's geometry being edited nor the original model line may reach the template's
  // model space.
  EXPECT_EQ(t.model.count(), 0u);
}

TEST(LayoutSaveAs, PathsAndRefusals) {
  TempDir dir;
  Fixture f;
  const std::string base = dir.path.string() + "/";
  struct Case {
    Json args;
    std::string written;  // empty: refused with `error`
    std::string error;
  };
  // The cases run in order against one fixture and directory. A row with an empty `written`
  // expects a refusal; the others expect that exact path in the result and on disk.
  const Case cases[] = {
      {{{"path", "  " + base + "plan  "}}, base + "plan.dwt", ""},
      {{{"path", base + "PLAN.DXF"}}, base + "PLAN.DXF", ""},
      {{{"path", base + ".hidden"}}, base + ".hidden.dwt", ""},
      {{{"path", base + "plan.pdf"}}, "", "a layout template is saved as a .dwt, .dwg or .dxf file"},
      {{{"path", base + "plan."}}, "", "a layout template is saved as a .dwt, .dwg or .dxf file"},
      {Json::object(), "", "`path` is required"},
      {{{"path", 7}}, "", "`path` is required"},
      {{{"path", " \t "}}, "", "`path` is empty"},
      {{{"path", base + "x.dxf"}, {"name", "Nowhere"}}, "", "no layout `Nowhere`"},
      {{{"path", base + "missing/x.dxf"}}, "", base + "missing/x.dxf: "},
  };
  for (const Case& c : cases) {
    auto r = f.call(c.args);
    if (c.written.empty()) {
      ASSERT_FALSE(r) << c.args.dump();
      // Compares the beginning only, because the row with the missing directory ends in a reason
      // from the file system that the table does not spell out.
      EXPECT_TRUE(r.error().text().starts_with("invalid parameters for `layout.saveas`: " + c.error))
          << r.error().text();
    } else {
      ASSERT_TRUE(r) << c.args.dump() << " " << r.error().text();
      EXPECT_EQ((*r)["path"], c.written);
      EXPECT_TRUE(fs::exists(c.written)) << c.written;
    }
  }
  // A refused extension must leave nothing on disk, not even an empty file.
  EXPECT_FALSE(fs::exists(base + "plan.pdf"));
}

TEST(LayoutSaveAs, LayoutChosenWithoutAName) {
  TempDir dir;
  Fixture f;
  // The three successful saves share this path, so the later ones also show that an existing
  // template is overwritten. Which layout was chosen is read from the result's name.
  const std::string path = (dir.path / "t.dxf").string();
  auto first = f.call({{"path", path}});  // model space current: the first tab
  ASSERT_TRUE(first) << first.error().text();
  EXPECT_EQ((*first)["name"], "Sheet");
  // With a paper layout current, that one is chosen over the first tab.
  f.s.current_document()->current_layout = "Other";
  auto current = f.call({{"path", path}});
  ASSERT_TRUE(current) << current.error().text();
  EXPECT_EQ((*current)["name"], "Other");
  // The same save reached through the `layout` command's option, where an explicit name beats the
  // current layout "Other".
  auto through_layout = run_command_handler(f.s, "layout", {{"option", "saveas"}, {"name", "sheet"}, {"path", path}});
  ASSERT_TRUE(through_layout) << through_layout.error().text();
  EXPECT_EQ((*through_layout)["name"], "Sheet");

  doc::drawing_make_mut(f.s.current_document()->drawing).layouts.clear();
  // The current layout still names "Other", which has just been removed, so it is cleared too and
  // the drawing is left with no layout to fall back on.
  f.s.current_document()->current_layout.reset();
  auto none = f.call({{"path", path}});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().text(), "invalid parameters for `layout.saveas`: the drawing has no layout");

  // Without a drawing path the offered name is relative; with one, the drawing's directory is kept
  // and its file name replaced by the layout's.
  EXPECT_EQ(default_layout_template_path(std::nullopt, "Sheet"), "Sheet.dwt");
  EXPECT_EQ(default_layout_template_path("/jobs/a/plan.dxf", "Sheet"), "/jobs/a/Sheet.dwt");
}

TEST(LayoutSaveAs, TypedLayoutSaveAsOffersAFileBesideTheDrawing) {
  TempDir dir;
  Fixture f;
  // Only the path is set and no drawing is saved there: the offer is built from the directory of
  // this name.
  f.s.current_document()->path = (dir.path / "plan.dxf").string();
  // The words answer successive prompts: the command, its option and the layout. The empty Enter
  // that follows accepts the offered file.
  for (const char* line : {"layout", "sa", "sheet"}) (void)submit_typed_line(f.s, line);
  (void)submit_input(f.s, CommandInput::enter());  // the offered name
  const std::string offered = (dir.path / "Sheet.dwt").string();
  EXPECT_TRUE(fs::exists(offered));
  EXPECT_EQ(f.s.history.back(), "Layout \"Sheet\" saved to template \"" + offered + "\".");
  // Here a file name is typed in place of the offer. The refusal shows in the history as the bare
  // message, without the "invalid parameters" prefix that the direct call gives.
  for (const char* line : {"layout", "sa", "other", "x.pdf"}) (void)submit_typed_line(f.s, line);
  EXPECT_EQ(f.s.history.back(), "a layout template is saved as a .dwt, .dwg or .dxf file");
}

}  // namespace
}  // namespace quodra::engine
