#include "engine/cmd/file/layout_template.h"
#include "engine/cmd/file/file_ops.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/block_definition.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/files/file_hooks.h"
#include "engine/files/guarded_files.h"
#include "engine/files/temp_dir_for_tests.h"

namespace quodra::engine {
namespace {

namespace fs = std::filesystem;

struct LayoutTemplate : testing::SessionFixture {
  TempDir dir;
  void SetUp() override {
    install_builtin_file_formats();
    testing::SessionFixture::SetUp();
  }
  std::string at(std::string_view name) { return (dir.path / name).string(); }
  doc::Handle on_sheet(const std::string& layout, doc::EntityKind k, std::string layer = "0") {
    doc::Drawing& d = edit();
    doc::ensure_layer(d, layer);
    doc::Common c = doc::default_common();
    c.layer = std::move(layer);
    return *doc::add_entity(d, doc::Space::paper(layout), c, std::move(k));
  }
  bool has_layer(const doc::Drawing& d, std::string_view name) {
    return std::any_of(d.layers.begin(), d.layers.end(), [&](const doc::Layer& l) { return l.name == name; });
  }
};

TEST_F(LayoutTemplate, KeepsTheLayoutAndWhatItUses) {
  const doc::Handle model_line = line(0, 0, 5, 5, "ModelOnly");
  const doc::Handle sheet_line = on_sheet("Layout1", doc::Line{{0, 0, 0}, {1, 1, 0}}, "Border");
  doc::Viewport vp;
  vp.id = 2;
  vp.width = vp.height = vp.view_height = 4;
  vp.frozen_layers = {"Frozen"};
  on_sheet("Layout1", vp);
  doc::ensure_layer(edit(), "Frozen");
  on_sheet("Layout2", doc::Line{}, "OtherSheet");
  edit().blocks["Inner"] = std::make_shared<const doc::BlockDefinition>(doc::new_block_definition("Inner"));
  doc::BlockDefinition outer = doc::new_block_definition("Outer");
  doc::store_upsert_entity(outer.entities,
                           doc::Entity{*doc::take_handle(edit()), doc::default_common(), doc::Insert{.block = "Inner"}});
  edit().blocks["Outer"] = std::make_shared<const doc::BlockDefinition>(std::move(outer));
  edit().groups = {doc::DrawingGroup{.name = "Split", .members = {model_line, sheet_line}},
                   doc::DrawingGroup{.name = "Sheet", .members = {sheet_line}}};
  const DrawingPtr before = doc().drawing;

  auto made = make_layout_template(drawing(), "Layout1");
  ASSERT_TRUE(made) << made.error().text();
  const doc::Drawing& t = *made;
  ASSERT_EQ(t.layouts.size(), 1u);
  EXPECT_EQ(t.layouts[0].name, "Layout1");
  EXPECT_EQ(t.current_layout, "Layout1");
  EXPECT_EQ(t.model.count(), 0u);
  EXPECT_EQ(t.layouts[0].entities.count(), drawing().layouts[0].entities.count());
  EXPECT_TRUE(has_layer(t, "Border"));
  EXPECT_TRUE(has_layer(t, "Frozen"));  // only the viewport names it
  EXPECT_FALSE(has_layer(t, "ModelOnly"));
  EXPECT_FALSE(has_layer(t, "OtherSheet"));
  EXPECT_TRUE(t.blocks.empty()) << "a block only an unused block uses goes in a later round";
  ASSERT_EQ(t.groups.size(), 1u);
  EXPECT_EQ(t.groups[0].name, "Sheet");
  EXPECT_EQ(doc().drawing, before);
}

TEST_F(LayoutTemplate, PathsNamesAndResults) {
  struct Case {
    std::string path;
    std::string written;  // empty: refused with `message`
    std::string message;
  };
  const Case cases[] = {
      {"  " + at("plan.DXF") + "\t", at("plan.DXF"), ""},
      {at("sheet"), at("sheet.dwt"), ""},
      {at(".hidden"), at(".hidden.dwt"), ""},
      {at("plan.pdf"), "", "a layout template is saved as a .dwt, .dwg or .dxf file"},
      {at("plan."), "", "a layout template is saved as a .dwt, .dwg or .dxf file"},
      {"   ", "", "`path` is empty"},
  };
  for (const Case& c : cases) {
    auto r = call("layout.saveas", {{"path", c.path}});
    if (c.written.empty()) {
      ASSERT_FALSE(r) << c.path;
      EXPECT_EQ(r.error().text(), "invalid parameters for `layout.saveas`: " + c.message);
      continue;
    }
    ASSERT_TRUE(r) << c.path << ": " << r.error().text();
    EXPECT_EQ((*r)["path"], c.written);
    EXPECT_EQ((*r)["name"], "Layout1");  // model space is current: the first tab
    EXPECT_EQ(std::uint64_t((*r)["bytes"]), fs::file_size(c.written));
    EXPECT_FALSE(r->contains("notSaved"));
  }
  // The file opens again as a drawing of that one layout.
  auto bytes = read_file_unless_assistant(at("plan.DXF"));
  ASSERT_TRUE(bytes);
  auto reopened = file_hooks()->open(*bytes, at("plan.DXF"));
  ASSERT_TRUE(reopened) << reopened.error();
  ASSERT_EQ(reopened->layouts.size(), 1u);
  EXPECT_EQ(reopened->layouts[0].name, "Layout1");
  EXPECT_EQ(reopened->model.count(), 0u);

  auto missing = call("layout.saveas", {{"name", "Layout2"}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text(), "invalid parameters for `layout.saveas`: `path` is required");
  auto unknown = call("layout.saveas", {{"name", "Layout9"}, {"path", at("x.dxf")}});
  ASSERT_FALSE(unknown);
  EXPECT_NE(unknown.error().text().find("no layout `Layout9`"), std::string::npos);
  EXPECT_FALSE(fs::exists(at("x.dxf")));

  // The current layout by default, a stored spelling for a name in another case, and the
  // layout call's saveas option reaching the same entry.
  ASSERT_TRUE(call("layout.set", {{"name", "Layout2"}}));
  const std::size_t steps = undo_steps();
  auto current = call("layout.saveas", {{"path", at("current.dxf")}});
  ASSERT_TRUE(current) << current.error().text();
  EXPECT_EQ((*current)["name"], "Layout2");
  auto option = call("layout", {{"option", "SAVEAS"}, {"name", "layout1"}, {"path", at("option.dxf")}});
  ASSERT_TRUE(option) << option.error().text();
  EXPECT_EQ((*option)["name"], "Layout1");
  EXPECT_EQ(undo_steps(), steps);
  EXPECT_EQ(doc().current_layout, "Layout2");
}

TEST_F(LayoutTemplate, TypedSaveAsProposesTheLayoutNameBesideTheDrawing) {
  doc().path = at("house.dxf");
  type("layout");
  type("SAveas");
  type("Layout2");
  enter();
  EXPECT_EQ(last_echo(), "Layout \"Layout2\" saved to template \"" + at("Layout2.dwt") + "\".");
  EXPECT_TRUE(fs::exists(at("Layout2.dwt")));
}

}  // namespace
}  // namespace quodra::engine
