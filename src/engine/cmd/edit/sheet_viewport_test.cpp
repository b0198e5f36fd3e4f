// A layout read back from a file may hold the sheet's own viewport (id 1): it stays with
// the layout and is written again, but no selection finds it.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "doc/drawing_lookup.h"
#include "engine/cmd/file/drawing_codec.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

namespace fs = std::filesystem;

struct SheetViewport : testing::SessionFixture {
  static void SetUpTestSuite() { install_drawing_hooks(); }
  fs::path dir;
  void SetUp() override {
    SessionFixture::SetUp();
    char pattern[] = "/tmp/quodra-sheetvp-XXXXXX";
    dir = mkdtemp(pattern);
  }
  // A fresh drawing whose Layout1 holds the sheet's viewport, a floating viewport and a line.
  void build() {
    s = new_session();
    new_drawing_document(s, true);
    doc::Drawing& d = edit();
    doc::Viewport sheet;
    sheet.center = {148.5, 105, 0};
    sheet.width = 297, sheet.height = 210;
    sheet.view_center = {148.5, 105}, sheet.view_height = 210;
    sheet.id = 1;
    ASSERT_TRUE(doc::add_entity(d, doc::Space::paper("Layout1"), doc::default_common(), sheet));
    doc::Viewport vp;
    vp.center = {105, 80, 0};
    vp.width = 190, vp.height = 140;
    vp.view_center = {50, 50}, vp.view_height = 100;
    vp.id = 2;
    ASSERT_TRUE(doc::add_entity(d, doc::Space::paper("Layout1"), doc::default_common(), vp));
    ASSERT_TRUE(doc::add_entity(d, doc::Space::paper("Layout1"), doc::default_common(), doc::Line{{5, 5, 0}, {50, 5, 0}}));
  }
  void TearDown() override { fs::remove_all(dir); }

  // Saves, opens the file again and makes Layout1 current.
  void reopen(const fs::path& file) {
    ASSERT_TRUE(call("saveas", Json{{"path", file.string()}, {"version", 2018}}));
    ASSERT_TRUE(call("open", Json{{"path", file.string()}}));
    doc().current_layout = "Layout1";
  }
  std::size_t sheet_viewports() {
    std::size_t n = 0;
    doc::space_entities(drawing(), "Layout1")->for_each([&](const doc::Entity& e) {
      if (const auto* v = e.kind.get_if<doc::Viewport>(); v && v->id == 1) ++n;
    });
    return n;
  }
};

TEST_F(SheetViewport, ReadBackButNeverSelected) {
  for (const char* name : {"sheet.dxf", "sheet.dwg"}) {
    SCOPED_TRACE(name);
    build();
    reopen(dir / name);
    ASSERT_EQ(sheet_viewports(), 1u);
    EXPECT_EQ((*call("selectall", nullptr))["selected"], 2);
    EXPECT_EQ((*call("select", {{"window", {{-5, -5}, {500, 400}}}}))["selected"], 2);
    EXPECT_EQ((*call("select", {{"window", {{-5, -5}, {500, 400}}}, {"crossing", true}}))["selected"], 2);
    EXPECT_EQ((*call("select", {{"at", {0, 50}}, {"aperture", 1}}))["selected"], 0);  // the sheet's edge
    EXPECT_EQ((*call("select", {{"fence", {{-5, 50}, {5, 50}}}}))["selected"], 0);
    // ALL at a selection prompt leaves the sheet out too, so erasing it all keeps the
    // sheet, and the next save still carries it.
    type("SELECT");
    type("ALL");
    enter();
    EXPECT_EQ(doc().selection.size(), 2u) << ::testing::PrintToString(s.history);
    ASSERT_TRUE(call("erase.selection", Json::object()));
    EXPECT_EQ(doc::space_entities(drawing(), "Layout1")->count(), 1u);
    type("SELECT");
    type("L");
    enter();
    EXPECT_TRUE(doc().selection.empty());
    reopen(dir / (std::string("again-") + name));
    EXPECT_EQ(sheet_viewports(), 1u);
  }
}

}  // namespace
}  // namespace quodra::engine
