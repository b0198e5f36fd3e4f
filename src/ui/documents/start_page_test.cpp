/*
 * Checks the start page at two levels. The first test calls the pure helpers for captions, file
 * names and row widths directly. The second drives the whole interface frame by frame without a
 * display, finding controls by role and label in the list each frame records and clicking at their
 * centres. Its steps build on each other: the drawings opened early are counted at the end.
 */
#include "ui/documents/start_page.h"

#include <imgui.h>

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/cmd/file/drawing_codec.h"
#include "engine/cmd/file/file_ops.h"
#include "engine/files/temp_dir_for_tests.h"
#include "ui/frame/frame_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {
namespace {

TEST(StartPage, ActionsNamesAndRowWidths) {
  EXPECT_EQ(start_actions(true)[2], (StartAction{"New (imperial)", "new.imperial"}));
  EXPECT_EQ(start_actions(false)[2], (StartAction{"New (metric)", "new.metric"}));
  EXPECT_EQ(start_actions(true)[0].id, "open");
  EXPECT_EQ(start_actions(true)[3].id, "sample");

  struct Name {
    const char* path;
    const char* name;
  } names[] = {{"/home/ann/plan.dxf", "plan.dxf"}, {"/home/ann/plans/", "plans"}, {"/", ""},
               {"/home/ann/..", ""},               {"plan.dwg", "plan.dwg"},      {"", ""}};
  for (const Name& n : names) EXPECT_EQ(recent_file_name(n.path), n.name) << n.path;

  // The list starts 336 points in and keeps a 36-point margin, so 372 leaves exactly 0 and 300
  // would give -72 but for the clamp. From 100 to 1112 the result is 1112 - 436 - 36 = 640, just
  // at the cap.
  EXPECT_EQ(recent_row_width(0, 372), 0);
  EXPECT_EQ(recent_row_width(0, 300), 0);
  EXPECT_EQ(recent_row_width(100, 1112), 640);
  EXPECT_EQ(recent_row_width(0, 2000), 640);
  EXPECT_EQ(recent_row_width(0, 500), 128);
}

// The page in the frame of a program with no drawing open: New makes one, and once it is
// closed again a recent file's row opens that file.
TEST(StartPage, NewAndRecentRowsOpenDrawings) {
  engine::install_drawing_hooks();
  engine::TempDir dir;
  const std::string file = (dir.path / "recent.dxf").string();
  std::ofstream(file) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n";
  // The page keeps a reference to this vector, so the assignment further down reaches it without a
  // second install. Declared before the application object, it is also destroyed after it.
  std::vector<std::string> recent;
  auto app = new_app_state(engine::new_session());
  install_start_page(*app, "1.0.12", recent);
  testing::HeadlessFrame frame;
  // Render closes the frame the previous call left open, so each call ends with a new frame built
  // but not yet rendered.
  auto build = [&](ImVec2 mouse, bool down) {
    ImGui::Render();
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    io.MousePos = mouse;
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    app_ui_frame(*app);
  };
  auto listed = [&](std::string_view role, std::string_view label) -> std::optional<ImVec2> {
    // Labels must match in full, so "New" does not find "New (imperial)".
    for (const ObservedElement& e : app->control.observed)
      if (e.role == role && e.label == label) return ImVec2{e.left + e.width / 2, e.top + e.height / 2};
    return std::nullopt;
  };
  // An ImGui button reports its click on release, hence one frame with the button down and one
  // with it up.
  auto click = [&](ImVec2 at) {
    build(at, true);
    build(at, false);
  };

  build({-1, -1}, false);
  build({-1, -1}, false);
  ASSERT_TRUE(listed("page", "Start Page"));
  EXPECT_FALSE(listed("canvas", "Canvas"));
  const std::optional<ImVec2> new_button = listed("button", "New");
  ASSERT_TRUE(new_button);
  ASSERT_TRUE(listed("button", "New (imperial)"));  // new drawings are metric
  click(*new_button);
  ASSERT_EQ(app->session.documents.size(), 1u);
  // The page acts on a click only after drawing itself, so the canvas can first appear in the
  // following frame.
  build({-1, -1}, false);
  EXPECT_FALSE(listed("page", "Start Page"));
  EXPECT_TRUE(listed("canvas", "Canvas"));

  ASSERT_TRUE(run_command_from_ui(*app, "close", nlohmann::json::object()));
  ASSERT_FALSE(app->session.has_document());
  recent = {file, "/no/such/folder/gone.dxf"};
  build({-1, -1}, false);
  const std::optional<ImVec2> row = listed("listitem", file);
  ASSERT_TRUE(row);
  // A missing file still gets its row, as the page lists paths without looking at the disk.
  EXPECT_TRUE(listed("listitem", "/no/such/folder/gone.dxf"));
  click(*row);
  ASSERT_TRUE(app->session.current_document());
  EXPECT_EQ(app->session.current_document()->title, "recent.dxf");
  EXPECT_EQ(app->session.current_document()->drawing->model.count(), 1u);

  // Back on the Start tab without a file tab bar: the other measurement's New makes a
  // drawing and the page gives way to it.
  app->flags.show_file_tabs = false;
  app->flags.start_tab = true;
  build({-1, -1}, false);
  const std::optional<ImVec2> imperial = listed("button", "New (imperial)");
  ASSERT_TRUE(imperial);
  click(*imperial);
  EXPECT_EQ(app->session.documents.size(), 2u);
  EXPECT_FALSE(app->flags.start_tab);
  build({-1, -1}, false);
  EXPECT_FALSE(listed("page", "Start Page"));
}

}  // namespace
}  // namespace quodra::ui
