#include "ui/documents/document_tabs.h"

#include <imgui.h>

#include <gtest/gtest.h>

#include "engine/session/operations.h"
#include "ui/shell/app_state.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

TEST(DocumentTabs, TabWidths) {
  struct Case {
    bool ribbon;
    std::size_t drawings;
    float width;
  } cases[] = {{true, 10, 90}, {true, 2, 170}, {true, 6, 838.0f / 6}, {true, 0, 170}, {false, 10, 170}, {false, 1, 170}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(document_tab_width(c.ribbon, 1000, 52, c.drawings), c.width) << c.ribbon << " " << c.drawings;
}

// The bar's choices go through the commands: New makes a drawing and leaves the Start
// tab, a tab switches (quietly), a close names its drawing's id, and a close of a drawing
// that has gone closes nothing and says so.
TEST(DocumentTabs, ChoicesRunThroughTheCommands) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  engine::new_drawing_document(app->session, true);
  ASSERT_EQ(app->session.current, 1u);
  std::vector<std::uint64_t> closed;
  auto close = [&](std::vector<std::uint64_t> ids) { closed.insert(closed.end(), ids.begin(), ids.end()); };

  // The current drawing's tab switches to it like any other, which ends the command
  // running in it, and leaves the Start tab.
  carry_out_tab_choice(*app, {.start_tab = true}, close);
  EXPECT_TRUE(app->flags.start_tab);
  ASSERT_TRUE(engine::start_command(app->session, "line"));
  carry_out_tab_choice(*app, {.switch_to = 1}, close);
  EXPECT_FALSE(app->flags.start_tab);
  EXPECT_FALSE(app->session.running);
  carry_out_tab_choice(*app, {.switch_to = 0}, close);
  EXPECT_EQ(app->session.current, 0u);
  EXPECT_FALSE(app->flags.start_tab);
  // A drawing that has gone meanwhile: nothing changes, nothing is said.
  const std::size_t lines = app->session.history.size();
  carry_out_tab_choice(*app, {.switch_to = 5}, close);
  EXPECT_EQ(app->session.current, 0u);
  EXPECT_EQ(app->session.history.size(), lines);

  app->flags.start_tab = true;
  carry_out_tab_choice(*app, {.new_drawing = true}, close);
  EXPECT_EQ(app->session.documents.size(), 3u);
  EXPECT_FALSE(app->flags.start_tab);

  carry_out_tab_choice(*app, {.close = 1}, close);
  EXPECT_EQ(closed, (std::vector<std::uint64_t>{app->session.documents[1].id}));
  carry_out_tab_choice(*app, {.close = 3}, close);
  EXPECT_EQ(closed.size(), 1u);
  EXPECT_EQ(app->session.history.back(), "Close: no drawing to close");
  // A menu's close goes through the same close flow.
  closed.clear();
  carry_out_tab_choice(*app, {.menu_action = "drawing:closeothers:2"}, close);
  EXPECT_EQ(closed, (std::vector<std::uint64_t>{app->session.documents[0].id, app->session.documents[1].id}));
}

// The bar across a window 1000 points wide; `choice` is the last frame's that chose
// anything.
struct TabFrames {
  explicit TabFrames(AppState& app) : f(app, {1000, kDocumentTabsHeight}) {
    f.body = [this] {
      const DocumentTabChoice c = show_document_tabs(f.app, 0, 0, 1000, disabled);
      if (c.new_drawing || c.start_tab || c.switch_to || c.close || c.menu_action) choice = c;
    };
  }
  testing::PointerFrames f;
  DocumentTabChoice choice;
  bool disabled = false;

  void build(ImVec2 mouse = {-1, -1}) { f.build(mouse); }
  std::optional<ImVec2> at(std::string_view label, std::string_view role) const {
    const ObservedElement* e = f.find(label, role);
    return e ? std::optional<ImVec2>(testing::element_centre(*e)) : std::nullopt;
  }
  DocumentTabChoice click(ImVec2 p) {
    choice = {};
    f.click(p);
    return choice;
  }
};

TEST(DocumentTabs, TabsSwitchAndCloseButtonsShowOnTheSelectedOrHoveredTab) {
  auto app = new_app_state(engine::new_session());
  TabFrames bar(*app);
  bar.build({-1, -1});
  // No drawing: the New Drawing button and the selected Start tab only.
  ASSERT_TRUE(bar.at("New Drawing", "button"));
  ASSERT_TRUE(bar.at("Start", "tab"));
  EXPECT_EQ(app->control.observed.size(), 2u) << "the mark is not a control";

  engine::new_drawing_document(app->session, true);
  engine::new_drawing_document(app->session, true);
  const std::string first = app->session.documents[0].title, second = app->session.documents[1].title;
  bar.build({-1, -1});
  const std::optional<ImVec2> first_tab = bar.at(first, "tab");
  ASSERT_TRUE(first_tab);
  EXPECT_TRUE(bar.at("Close " + second, "button"));  // the current drawing's
  EXPECT_FALSE(bar.at("Close " + first, "button"));

  bar.build(*first_tab);
  const std::optional<ImVec2> close_first = bar.at("Close " + first, "button");
  ASSERT_TRUE(close_first);
  DocumentTabChoice c = bar.click(*close_first);
  EXPECT_EQ(c.close, std::optional<std::size_t>(0));
  EXPECT_FALSE(c.switch_to);
  c = bar.click(*first_tab);
  EXPECT_EQ(c.switch_to, std::optional<std::size_t>(0));
  EXPECT_FALSE(c.close);
  // A pointer that has only just come from another control clicks a tab as well.
  bar.build(*bar.at("New Drawing", "button"));
  bar.choice = {};
  bar.f.build(*first_tab, true);
  bar.f.build(*first_tab);
  EXPECT_EQ(bar.choice.switch_to, std::optional<std::size_t>(0));
  EXPECT_TRUE(bar.click(*bar.at("Start", "tab")).start_tab);
  EXPECT_TRUE(bar.click(*bar.at("New Drawing", "button")).new_drawing);

  // A modal dialog is open: nothing reacts.
  bar.disabled = true;
  c = bar.click(*first_tab);
  EXPECT_FALSE(c.switch_to || c.close || c.new_drawing || c.start_tab);
}

// A right click on a drawing's tab offers that drawing's menu; the entry picked is the
// frame's choice, carried out after the bar is drawn. A modal dialog keeps it shut.
TEST(DocumentTabs, RightClickOffersTheTabsMenu) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  engine::new_drawing_document(app->session, true);
  TabFrames bar(*app);
  bar.build();
  const ImVec2 first = *bar.at(app->session.documents[0].title, "tab");
  bar.f.right_click(first);
  EXPECT_TRUE(bar.f.find("Save", "menuitem"));
  const ObservedElement* others = bar.f.find("Close All Other Drawings", "menuitem");
  ASSERT_TRUE(others);
  EXPECT_TRUE(others->enabled);
  EXPECT_FALSE(bar.f.find("Copy Full File Path", "menuitem")->enabled);
  const DocumentTabChoice c = bar.click(testing::element_centre(*bar.f.find("Close", "menuitem")));
  EXPECT_EQ(c.menu_action, std::optional<std::string>("drawing:close:0"));
  EXPECT_FALSE(c.switch_to || c.close);
  EXPECT_FALSE(bar.f.find("Close", "menuitem")) << "the pick closes the menu";
  // The second tab's menu is its own.
  bar.f.right_click(*bar.at(app->session.documents[1].title, "tab"));
  EXPECT_EQ(bar.click(testing::element_centre(*bar.f.find("Save", "menuitem"))).menu_action,
            std::optional<std::string>("drawing:qsave:1"));

  bar.disabled = true;
  bar.f.right_click(first);
  EXPECT_FALSE(bar.f.find("Close", "menuitem"));
}

}  // namespace
}  // namespace quodra::ui
