#include "ui/menus/shortcut_menus.h"

#include <imgui.h>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"
#include "ui/shell/run_commands.h"
#include "engine/files/temp_dir_for_tests.h"

namespace quodra::ui {
namespace {

using Groups = std::vector<std::vector<std::string>>;

// Each group's entries as "label=action", with "(off)" after a disabled one.
Groups described(const Menu& menu) {
  Groups out;
  for (const MenuGroup& g : menu) {
    out.emplace_back();
    for (const MenuEntry& e : g) {
      const MenuItem& it = std::get<MenuItem>(e.v);
      out.back().push_back(it.label + "=" + it.id + (it.enabled ? "" : "(off)"));
    }
  }
  return out;
}

std::vector<std::string> layout_names(const AppState& app) {
  std::vector<std::string> names;
  for (const doc::DrawingLayout& l : app.session.current_document()->drawing->layouts) names.push_back(l.name);
  return names;
}

bool has_layout(const AppState& app, std::string_view name) {
  const std::vector<std::string> names = layout_names(app);
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(ShortcutMenus, LayoutTabMenuOffersTheLayoutCommandsThatExist) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  const std::vector<std::string> output = {"Page Setup Manager...=layout:pagesetup:{}", "Print...=layout:plot:{}"};
  auto with = [](std::vector<std::string> entries, std::string_view name) {
    for (std::string& e : entries) e.replace(e.find("{}"), 2, name);
    return entries;
  };
  // Only "Model" exactly is the model tab: a layout may be called "model".
  EXPECT_EQ(described(layout_tab_menu(*app, "Model")),
            (Groups{with({"New Layout=layout:new:{}", "From Template...=layout:template:{}"}, "Model"), with(output, "Model")}));
  for (std::string_view name : {"model", "Sheet:A"})
    EXPECT_EQ(described(layout_tab_menu(*app, name)),
              (Groups{with({"New Layout=layout:new:{}", "From Template...=layout:template:{}",
                            "Delete Layout=layout:delete:{}", "Rename Layout=layout:rename:{}",
                            "Copy Layout=layout:copy:{}"},
                           name),
                      with(output, name)}))
        << name;

  // A catalog without the layout command keeps only what its own commands offer.
  engine::Catalog without_layout = *app->session.catalog;
  std::erase_if(without_layout.entries, [](const engine::CommandSpec& c) { return c.id == "layout"; });
  app->session.catalog = &without_layout;
  EXPECT_EQ(described(layout_tab_menu(*app, "Layout1")),
            (Groups{{"New Layout=layout:new:Layout1"}, with(output, "Layout1")}));
}

TEST(ShortcutMenus, FileTabMenuWorksOnItsOwnDrawing) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  const Groups one = described(file_tab_menu(*app, 0));
  ASSERT_EQ(one.size(), 4u);
  EXPECT_TRUE(one[0][0].ends_with("=new"));
  EXPECT_EQ(one[0][1], "Open...=ui.open");
  EXPECT_EQ(one[1][0], "Save=drawing:qsave:0");
  EXPECT_EQ(one[1][1], "Save As...=drawing:ui.saveas:0");
  // One drawing has no other to close; a drawing never saved has no path to copy.
  EXPECT_EQ(one[2], (std::vector<std::string>{"Close=drawing:close:0",
                                              "Close All Other Drawings=drawing:closeothers:0(off)"}));
  EXPECT_EQ(one[3], (std::vector<std::string>{"Copy Full File Path=drawing:copypath:0(off)"}));

  engine::new_drawing_document(app->session, true);
  app->session.documents[1].path = "/tmp/plan.dxf";
  const Groups two = described(file_tab_menu(*app, 1));
  EXPECT_EQ(two[2][1], "Close All Other Drawings=drawing:closeothers:1");
  EXPECT_EQ(two[3][0], "Copy Full File Path=drawing:copypath:1");
  // A menu for a drawing that has gone still opens, with nothing to copy.
  EXPECT_EQ(described(file_tab_menu(*app, 5))[3][0], "Copy Full File Path=drawing:copypath:5(off)");
}

TEST(ShortcutMenus, DrawingActionsNameTheirDrawingByIndex) {
  testing::HeadlessFrame frame;  // the clipboard is the toolkit's
  auto app = new_app_state(engine::new_session());
  const engine::TempDir dir;
  for (int i = 0; i < 3; ++i) engine::new_drawing_document(app->session, true);
  app->session.documents[2].path = (dir.path / "third.dxf").string();
  ASSERT_TRUE(run_command_from_ui(*app, "line", nlohmann::json{{"points", {{0, 0}, {1, 1}}}}));
  ASSERT_TRUE(run_command_from_ui(*app, "document.switch", nlohmann::json{{"index", 0}}));
  ASSERT_TRUE(app->session.documents[2].modified());
  app->flags.start_tab = true;
  std::vector<std::uint64_t> closed;
  const CloseDrawings close = [&](std::vector<std::uint64_t> ids) { closed = std::move(ids); };

  // Malformed indexes, and an index past the drawings, neither switch nor save.
  for (std::string_view bad : {"drawing:qsave:-2", "drawing:qsave:", "drawing:qsave:+", "drawing:qsave:2x",
                               "drawing:qsave:99999999999999999999", "drawing:qsave:3", "drawing:qsave"}) {
    run_menu_action(*app, bad, close);
    EXPECT_EQ(app->session.current, 0u) << bad;
    EXPECT_TRUE(app->flags.start_tab) << bad;
  }
  // Save of a tab that is not current saves that drawing and leaves it current.
  run_menu_action(*app, "drawing:qsave:+2", close);
  EXPECT_EQ(app->session.current, 2u);
  EXPECT_FALSE(app->flags.start_tab);
  EXPECT_FALSE(app->session.documents[2].modified());
  EXPECT_TRUE(std::filesystem::exists(dir.path / "third.dxf"));

  run_menu_action(*app, "drawing:close:1", close);
  EXPECT_EQ(closed, (std::vector<std::uint64_t>{app->session.documents[1].id}));
  run_menu_action(*app, "drawing:closeothers:1", close);
  EXPECT_EQ(closed, (std::vector<std::uint64_t>{app->session.documents[0].id, app->session.documents[2].id}));
  closed.clear();
  run_menu_action(*app, "drawing:closeothers:3", close);
  run_menu_action(*app, "drawing:close:3", close);
  EXPECT_TRUE(closed.empty());
  EXPECT_EQ(app->session.history.back(), "Close: no drawing to close");
  EXPECT_EQ(app->session.documents.size(), 3u) << "closing is the close flow's";

  ImGui::SetClipboardText("before");
  run_menu_action(*app, "drawing:copypath:0", close);  // never saved
  run_menu_action(*app, "drawing:copypath:5", close);
  EXPECT_STREQ(ImGui::GetClipboardText(), "before");
  run_menu_action(*app, "drawing:copypath:2", close);
  EXPECT_EQ(std::string(ImGui::GetClipboardText()), (dir.path / "third.dxf").string());
}

// The layout entries answer the typed LAYOUT command's prompts, so they echo and undo as
// typed ones do.
TEST(ShortcutMenus, LayoutActionsAnswerTheLayoutCommand) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  for (std::string_view name : {"Sheet", "Sheet A"})
    ASSERT_TRUE(run_command_from_ui(*app, "layout.new", nlohmann::json{{"name", name}}));

  // The tab's name is one answer, blanks and all: "Sheet" is not "Sheet A".
  run_menu_action(*app, "layout:rename:Sheet A");
  ASSERT_TRUE(app->session.running);
  EXPECT_EQ(app->session.running->name, "layout");
  EXPECT_EQ(engine::active_prompt(app->session)->text, "Enter new layout name");
  ASSERT_TRUE(submit_command_line(*app, "Plan"));
  EXPECT_FALSE(app->session.running);
  EXPECT_EQ(layout_names(*app), (std::vector<std::string>{"Layout1", "Layout2", "Sheet", "Plan"}));
  ASSERT_TRUE(submit_command_line(*app, "u"));
  EXPECT_EQ(layout_names(*app), (std::vector<std::string>{"Layout1", "Layout2", "Sheet", "Sheet A"}));

  run_menu_action(*app, "layout:copy:Sheet A");
  ASSERT_TRUE(submit_command_line(*app, "Copied"));
  EXPECT_TRUE(has_layout(*app, "Copied"));
  run_menu_action(*app, "layout:delete:Sheet A");
  EXPECT_FALSE(app->session.running);
  EXPECT_EQ(layout_names(*app), (std::vector<std::string>{"Layout1", "Layout2", "Sheet", "Copied"}));

  // New makes a layout and switches to it; the tab's name plays no part.
  const std::size_t before = layout_names(*app).size();
  run_menu_action(*app, "layout:new:Sheet");
  ASSERT_EQ(layout_names(*app).size(), before + 1);
  EXPECT_EQ(app->session.current_document()->current_layout, layout_names(*app).back());

  // Unknown verbs and actions without a name do nothing.
  const std::vector<std::string> now = layout_names(*app);
  const std::size_t lines = app->session.history.size();
  for (std::string_view bad : {"layout:bogus:Sheet", "layout:rename", "layout:"}) run_menu_action(*app, bad);
  EXPECT_EQ(layout_names(*app), now);
  EXPECT_FALSE(app->session.running);
  EXPECT_EQ(app->session.history.size(), lines);
}

}  // namespace
}  // namespace quodra::ui
