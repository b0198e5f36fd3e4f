/*
 * Turns clicks into queued actions and checks both the actions and what they do once run. The
 * toggle cases compare each action as one line of text, and the tooltip cases need no application
 * state. The last test runs a queue against a session with a drawing and reads the result from
 * flags, model and running command; it keeps one state throughout, so its later steps build on the
 * earlier ones.
 */
#include "ui/menus/menu_actions.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "ui/shell/app_state.h"
#include "ui/shell/command_line_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {
namespace {

// A bare id stands for `RunId`; an id followed by compact JSON stands for `RunWithArguments`.
std::string describe(const MenuAction& a) {
  if (auto* run = std::get_if<RunId>(&a)) return run->id;
  const auto& call = std::get<RunWithArguments>(a);
  return call.id + " " + call.params.get().dump();
}

TEST(MenuActions, ToggleClicks) {
  using S = ToggleState;
  // A palette that is on closes through the dock, while `ui.toggle.history`, which is not among
  // the closing toggles, runs its own id even when on.
  struct Case {
    std::string_view id;
    S state;
    std::string_view action;
  } cases[] = {
      {"menubar", S::Off, R"(menubar {"value":1})"},
      {"menubar", S::On, R"(menubar {"value":0})"},
      {"menubar", S::NotToggle, "menubar"},
      {"ui.panel.layers", S::Off, "ui.panel.layers"},
      {"ui.panel.layers", S::On, R"(ui.dock {"operation":"close","panel":"layers"})"},
      {"xref", S::On, R"(ui.dock {"operation":"close","panel":"externalReferences"})"},
      {"ui.toggle.history", S::On, "ui.toggle.history"},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(toggle_command_action(c.id, c.state)), c.action) << c.id;
}

TEST(MenuActions, Tooltips) {
  EXPECT_EQ(command_tooltip_text("line", "Line"), "Line\nLINE");
  // All leading dashes go, not just the first.
  EXPECT_EQ(command_tooltip_text("--layer", "Layer"), "Layer\nLAYER");
  EXPECT_EQ(command_tooltip_text("circle.ttr", "Tan, Tan, Radius"), "Tan, Tan, Radius");
  // An interface command gets no second line, though its id has no dot.
  EXPECT_EQ(command_tooltip_text("menubar", "Menu Bar"), "Menu Bar");
  EXPECT_EQ(command_tooltip_text("", "Nothing"), "Nothing");
}

TEST(MenuActions, RunInOrderThroughTheCommandRoad) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  MenuActions actions;
  actions.push_back(RunWithArguments{"menubar", nlohmann::json{{"value", 0}}});
  actions.push_back(RunId{"ui.toggle.statusbar"});
  actions.push_back(RunWithArguments{"circle", nlohmann::json{{"center", {1, 2}}, {"radius", 3}}});
  // The refused call must neither throw nor stay in the queue.
  actions.push_back(RunWithArguments{"nosuchcommand", nlohmann::json::object()});
  run_menu_actions(*app, actions);
  EXPECT_TRUE(actions.empty());
  EXPECT_FALSE(app->flags.show_status_bar);
  EXPECT_EQ(app->session.documents.front().drawing->model.count(), 1u);
  EXPECT_EQ(toggle_state(*app, "ui.toggle.statusbar"), ToggleState::Off);
  EXPECT_EQ(toggle_state(*app, "line"), ToggleState::NotToggle);

  // Pan chosen while a command waits pans inside it, and the unsent text goes.
  start_command_from_ui(*app, "line");
  command_line_state(*app).line = "12";
  actions.push_back(RunId{"pan"});
  run_menu_actions(*app, actions);
  ASSERT_TRUE(app->session.running);
  EXPECT_EQ(app->session.running->name, "pan");
  EXPECT_TRUE(app->session.suspended) << "LINE waits under PAN";
  EXPECT_EQ(command_line_state(*app).line, "");
}

}  // namespace
}  // namespace quodra::ui
