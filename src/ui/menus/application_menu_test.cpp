/*
 * Exercises the menu inside a real popup, driving it with simulated pointer frames and reading
 * back the labelled controls each frame drew. The harness opens the popup once on request, draws
 * the menu while it is open and collects the queued actions, so a test can see both what was
 * chosen and whether the menu closed. Controls are found by label in the latest frame, which means
 * a command in the right pane can be clicked only after its entry has been hovered. The remembered
 * entry is shared by the whole thread and is therefore cleared whenever a harness is made.
 */
#include "ui/menus/application_menu.h"

#include <gtest/gtest.h>

#include "engine/session/operations.h"
#include "ui/documents/document_services.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

// Gives the id of an action with or without arguments. For an action that is neither, std::get
// throws, which fails the test.
std::string app_menu_action_id(const MenuAction& a) {
  if (auto* run = std::get_if<RunId>(&a)) return run->id;
  return std::get<RunWithArguments>(a).id;
}

// The menu drawn in a popup of its own, opened at the first frame as the application
// button opens it.
struct MenuFrames {
  // The body captures `this`, so the harness has to stay at the address where it was constructed.
  explicit MenuFrames(AppState& app) : f(app) {
    clear_app_menu_hover();
    f.body = [this] {
      // Asked for once per opening. Requesting it every frame would reopen the popup straight
      // after a choice closed it, and the closing could not be observed.
      if (open_popup) ImGui::OpenPopup("app_menu");
      open_popup = false;
      // Placed away from the corner, so the default pointer at (-1, -1) touches no row.
      ImGui::SetNextWindowPos({30, 30});
      shown = ImGui::BeginPopup("app_menu");
      // ImGui wants EndPopup only when BeginPopup returned true, and the menu draws into the
      // popup's window.
      if (shown) {
        show_application_menu(f.app, actions);
        ImGui::EndPopup();
      }
    };
  }
  testing::PointerFrames f;
  MenuActions actions;
  bool open_popup = true;
  bool shown = false;

  void build(ImVec2 mouse = {-1, -1}) { f.build(mouse); }
  // Hands back a copied position, which stays usable after later frames replace the observed
  // controls.
  std::optional<ImVec2> at(std::string_view label, std::string_view role = "button") const {
    const ObservedElement* e = f.find(label, role);
    return e ? std::optional<ImVec2>(testing::element_centre(*e)) : std::nullopt;
  }
  std::vector<std::string> listed(std::string_view role) const {
    std::vector<std::string> out;
    for (const ObservedElement& e : f.listed(role)) out.push_back(e.label);
    return out;
  }
  // Clicks a control; false when it is not drawn.
  bool click(std::string_view label, std::string_view role = "button") {
    const std::optional<ImVec2> p = at(label, role);
    if (p) f.click(*p);
    return p.has_value();
  }
  void hover(std::string_view label) {
    const std::optional<ImVec2> p = at(label);
    // ASSERT leaves only this helper, not the test that called it; the failure is still recorded.
    ASSERT_TRUE(p) << label;
    build(*p);
    build(*p);
  }
};

TEST(ApplicationMenu, RecentRowsAndTheirTexts) {
  // Counts 9 and 10 lie on either side of the limit, and 40 shows that the number of rows stays
  // there however long the list is.
  for (auto [count, rows] : {std::pair<std::size_t, std::size_t>{0, 0}, {1, 1}, {9, 9}, {10, 9}, {40, 9}})
    EXPECT_EQ(app_menu_recent_rows(count), rows) << count;
  struct Case {
    const char* path;
    const char* name;
    const char* folder;
  } cases[] = {{"/home/ann/plan.dxf", "plan.dxf", "/home/ann"},
               {"plan.dwg", "plan.dwg", ""},
               {"/home/ann/plans/", "/home/ann/plans/", "/home/ann/plans"}};
  // The bare file name has an empty folder. The path with a trailing slash has no file name, so
  // its first line is the whole path, and its folder is the same path without the slash.
  for (const Case& c : cases) {
    auto [name, folder] = app_menu_recent_texts(c.path);
    EXPECT_EQ(name, c.name) << c.path;
    EXPECT_EQ(folder, c.folder) << c.path;
  }
}

// The right pane follows the entry under the pointer and keeps an entry's commands while
// the pointer crosses into the pane; an entry without commands brings the recent
// drawings back.
TEST(ApplicationMenu, ThePaneFollowsTheHoveredEntry) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  std::vector<std::string> recent;
  // Twelve drawings are more than fit, so the listing below also proves that the newest nine
  // positions, p0 to p8, are the ones kept.
  for (int i = 0; i < 12; ++i) recent.push_back("/plans/p" + std::to_string(i) + ".dxf");
  // Returns a reference to the local list, so clearing that list later shows in the next frame
  // without installing the service again.
  app->services.recent_files = [&](const AppState&) -> const std::vector<std::string>& { return recent; };
  MenuFrames m(*app);
  m.build({-1, -1});
  m.build({-1, -1});
  ASSERT_TRUE(m.shown);
  EXPECT_EQ(m.listed("listitem"), (std::vector<std::string>{"p0.dxf", "p1.dxf", "p2.dxf", "p3.dxf", "p4.dxf",
                                                            "p5.dxf", "p6.dxf", "p7.dxf", "p8.dxf"}));
  EXPECT_FALSE(app_menu_hover());

  m.hover("Export");
  // 5 is the position of Export in APP_MENU_ENTRIES, counted from 0; adding an entry above it
  // changes the numbers expected here.
  EXPECT_EQ(app_menu_hover(), (AppMenuHover{true, 5}));
  EXPECT_TRUE(m.listed("listitem").empty());
  const std::optional<ImVec2> pdf = m.at("Export to PDF...");
  ASSERT_TRUE(pdf);
  ASSERT_TRUE(m.at("Export..."));
  // Into the pane: Export stays remembered and its commands stay.
  m.build(*pdf);
  m.build(*pdf);
  EXPECT_EQ(app_menu_hover(), (AppMenuHover{true, 5}));
  EXPECT_TRUE(m.at("Export to PDF..."));

  m.hover("Open");
  // Open is remembered as well, but without commands, so the pane lists the nine drawings again.
  EXPECT_EQ(app_menu_hover(), (AppMenuHover{false, 1}));
  EXPECT_EQ(m.listed("listitem").size(), 9u);
  EXPECT_FALSE(m.at("Export..."));
  EXPECT_TRUE(m.actions.empty());

  // No recent drawings: no rows at all.
  recent.clear();
  // The pointer leaves the menu, yet Open stays remembered. The pane therefore still belongs to
  // the recent drawings, now an empty list.
  m.build({-1, -1});
  EXPECT_TRUE(m.listed("listitem").empty());
}

// Each choice queues its id and closes the menu, which then opens on the recent drawings
// again; Drawing Utilities only shows its commands.
TEST(ApplicationMenu, ChoicesQueueTheirIdsAndCloseTheMenu) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  std::vector<std::string> recent = {"/plans/a.dxf", "/plans/b.dxf"};
  app->services.recent_files = [&](const AppState&) -> const std::vector<std::string>& { return recent; };
  MenuFrames m(*app);
  m.build({-1, -1});
  m.build({-1, -1});

  // This entry has no id of its own, so the click queues nothing and the popup stays open.
  ASSERT_TRUE(m.click("Drawing Utilities"));
  EXPECT_TRUE(m.actions.empty());
  EXPECT_TRUE(m.shown);
  EXPECT_EQ(app_menu_hover(), (AppMenuHover{true, 8}));
  for (const char* c : {"Audit", "Recover", "Purge", "Units", "Drawing Recovery Manager...", "Compare Drawings..."})
    EXPECT_TRUE(m.at(c)) << c;

  struct Case {
    // Needed for commands in the right pane: "All Drawings" is not drawn until Close has been
    // hovered.
    std::vector<std::string_view> hover;  // entries crossed before the click
    std::string_view click;
    std::string_view role;
    std::string_view action;
  } cases[] = {
      {{}, "New", "button", "new"},
      {{}, "Save", "button", "qsave"},
      {{"Close"}, "All Drawings", "button", "closeall"},
      {{"Export"}, "Export to PDF...", "button", "exportpdf"},
      {{}, "b.dxf", "listitem", "ui.recent.1"},
      {{}, "Options", "button", "options"},
      {{}, "Exit Quodra", "button", "ui.quit"},
  };
  for (const Case& c : cases) {
    m.actions.clear();
    // The previous choice closed the popup, so each case asks for a new one. The first case
    // instead finds it still open, with Drawing Utilities remembered from above.
    m.open_popup = true;
    m.build({-1, -1});
    m.build({-1, -1});
    for (std::string_view h : c.hover) m.hover(h);
    ASSERT_TRUE(m.click(c.click, c.role)) << c.click;
    // Exactly one action per choice: a click must not also reach the entry or row next to it.
    ASSERT_EQ(m.actions.size(), 1u) << c.click;
    EXPECT_EQ(app_menu_action_id(m.actions[0]), c.action);
    EXPECT_FALSE(m.shown) << c.click;
    EXPECT_FALSE(app_menu_hover()) << c.click;
  }
}

// The menu lists the documents' own recent drawings, as they change.
TEST(ApplicationMenu, TheRecentDrawingsAreTheDocumentsOwn) {
  // The service is given a pointer to these settings, so they are declared before the app and
  // outlive it.
  UiState settings;
  std::vector<std::string>& recent = settings.recent_files;
  recent = {"/plans/first.dxf"};
  auto app = new_app_state(engine::new_session());
  install_document_services(*app, &settings, std::nullopt);
  MenuFrames m(*app);
  m.build();
  m.build();
  EXPECT_EQ(m.listed("listitem"), (std::vector<std::string>{"first.dxf"}));
  // A newer drawing goes in at the front and pushes the other to position 1, which is why the
  // click below yields "ui.recent.1" for "first.dxf".
  recent.insert(recent.begin(), "/plans/second.dxf");
  m.build();
  EXPECT_EQ(m.listed("listitem"), (std::vector<std::string>{"second.dxf", "first.dxf"}));
  ASSERT_TRUE(m.click("first.dxf", "listitem"));
  ASSERT_EQ(m.actions.size(), 1u);
  EXPECT_EQ(app_menu_action_id(m.actions[0]), "ui.recent.1");
}

}  // namespace
}  // namespace quodra::ui
