/*
 * Drives the switches mostly through the interface's own entry points: handle_ui_command for
 * structured calls and submit_command_line for typed lines. Both reach the code under test through
 * the two service hooks that Switched installs, and the outcome is read from its settings, its
 * prompt and the session's history. The table test builds a new Switched for each row, while the
 * other two tests carry one through all their steps, so there the order of the steps matters.
 */
#include "ui/shell/workspace_switches.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "engine/session/operations.h"
#include "ui/settings/desktop_settings.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {
using Json = nlohmann::json;

namespace {


// An interface whose settings commands and typed lines go to the switches.
struct Switched {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  DesktopSettings settings;
  SwitchPrompt prompt = SwitchPrompt::None;
  Switched() {
    settings.ui = default_ui_state();  // Tool Sets, menu bar on
    // Both hooks capture this object's address, so a Switched has to stay where it was built;
    // after a move they would still point at the old one.
    app->services.ui_command = [this](AppState&, std::string_view id, const base::JsonValue& p) {
      return workspace_command(settings, prompt, id, p);
    };
    app->services.typed_line = [this](AppState& a, std::string_view line) {
      return typed_prompt_line(a, settings, prompt, line);
    };
  }
  // The last history line, or an empty string for an empty history, where back() would be
  // undefined.
  std::string last_line() const { return app->session.history.empty() ? "" : app->session.history.back(); }
};

TEST(WorkspaceSwitches, StructuredCalls) {
  const std::string long_name(50, 'x');
  // The last two members are the state expected after the call. Their defaults equal the starting
  // state, so a refused row that omits them also checks that nothing was changed.
  struct Case {
    const char* id;
    Json params;
    Json answer;          // null when refused
    std::string refusal;  // empty when answered
    bool menu = true;
    WorkspaceKind kind = WorkspaceKind::Toolsets;
  };
  // The Ribbon rows expect the menu bar off because that workspace brings its own arrangement. In
  // the long name's row the opening quote takes one of the 40 places, which leaves 39 letters
  // before the ellipsis.
  const Case cases[] = {
      {"menubar", Json::object(), {{"menubar", 1}}, ""},
      {"menubar", Json::array({0}), {{"menubar", 1}}, ""},  // not an object: no keys
      {"menubar", {{"value", " 0 "}}, {{"menubar", 0}}, "", false},
      {"menubar", {{"value", 0}}, {{"menubar", 0}}, "", false},
      {"menubar", {{"on", false}}, {{"menubar", 0}}, "", false},
      {"menubar", {{"value", 0}, {"on", true}}, {{"menubar", 0}}, "", false},  // "value" first
      {"menubar", {{"value", 2}}, nullptr, "MENUBAR must be 0 or 1, not 2"},
      {"menubar", {{"value", 0.0}}, nullptr, "MENUBAR must be 0 or 1, not 0.0"},
      {"menubar", {{"value", nullptr}}, nullptr, "MENUBAR must be 0 or 1, not null"},
      {"wscurrent", {{"workspace", "Drafting & Annotation"}}, {{"workspace", "ribbon"}}, "", false,
       WorkspaceKind::Ribbon},
      {"ui.workspace", {{"name", "MAC"}}, {{"workspace", "toolsets"}}, ""},
      {"wscurrent", {{"workspace", nullptr}}, {{"workspace", "toolsets"}}, ""},
      {"ui.workspace", nullptr, {{"workspace", "toolsets"}}, ""},
      {"wscurrent", {{"workspace", 5}}, nullptr, "unknown workspace 5 (ribbon or toolsets)"},
      {"wscurrent", {{"workspace", long_name}}, nullptr,
       "unknown workspace \"" + std::string(39, 'x') + "\u2026 (ribbon or toolsets)"},
      {"ui.workspace.ribbon", Json::object(), {{"workspace", "ribbon"}}, "", false, WorkspaceKind::Ribbon},
      {"ribbon", nullptr, {{"ribbon", true}}, ""},
      {"ribbonclose", nullptr, {{"ribbon", false}}, ""},
  };
  for (const Case& c : cases) {
    // Built anew for each row, so a row that turns the menu bar off cannot affect the next.
    Switched s;
    const UiCommandResult a = handle_ui_command(*s.app, c.id, c.params);
    if (c.refusal.empty()) {
      EXPECT_EQ(a.kind, UiCommandResult::Kind::Done) << c.id << c.params;
      EXPECT_EQ(a.value.get(), c.answer) << c.id << c.params;
    } else {
      EXPECT_EQ(a.kind, UiCommandResult::Kind::Failed) << c.id << c.params;
      EXPECT_EQ(a.error, c.refusal) << c.id << c.params;
    }
    EXPECT_EQ(s.settings.ui.in_window_menu, c.menu) << c.id << c.params;
    EXPECT_EQ(s.settings.ui.workspace, c.kind) << c.id << c.params;
    // No row sends menubar or wscurrent with null parameters, the one form that asks, so no
    // question may be open afterwards.
    EXPECT_EQ(s.prompt, SwitchPrompt::None) << c.id;
  }
  Switched s;
  // The table does not look at the ribbon flags. Minimizing first makes it visible that the call
  // opens the ribbon out as well as showing it.
  s.settings.ui.ribbon_minimized = true;
  (void)handle_ui_command(*s.app, "ribbon", base::JsonValue());
  EXPECT_TRUE(s.settings.ui.show_ribbon);
  EXPECT_FALSE(s.settings.ui.ribbon_minimized);
}

// Changes the Ribbon arrangement, leaves for Tool Sets, comes back and expects the change to be
// there still.
TEST(WorkspaceSwitches, SwitchingBackRestoresTheArrangementAndTheChoiceIsStored) {
  Switched s;
  (void)handle_ui_command(*s.app, "ui.workspace.ribbon", base::JsonValue());
  s.settings.ui.show_toolbar = true;  // the user's own Ribbon arrangement
  // Copied after the change, so it holds what the return to Ribbon has to bring back.
  const UiState ribbon = s.settings.ui;
  (void)handle_ui_command(*s.app, "wscurrent", Json{{"workspace", "toolsets"}});
  EXPECT_EQ(s.settings.ui.workspace, WorkspaceKind::Toolsets);
  // Ribbon had turned the menu bar off; Tool Sets gets its own value back.
  EXPECT_TRUE(s.settings.ui.in_window_menu);
  (void)handle_ui_command(*s.app, "wscurrent", Json{{"workspace", "ribbon"}});
  EXPECT_EQ(s.settings.ui.docking, ribbon.docking);
  EXPECT_EQ(s.settings.ui.show_toolbar, true);
  EXPECT_EQ(s.settings.ui.in_window_menu, ribbon.in_window_menu);
  EXPECT_EQ(s.settings.ui.show_ribbon, ribbon.show_ribbon);
  // A Tool Sets workspace chosen here is kept by the preferences, as the Ribbon always is.
  (void)handle_ui_command(*s.app, "ui.workspace.toolsets", base::JsonValue());
  EXPECT_TRUE(s.settings.prefs.workspace_chosen);
  // The default makes a missing key compare as an empty string, so the check fails plainly instead
  // of throwing.
  EXPECT_EQ(Json::parse(save_prefs(s.settings.ui, s.settings.prefs)).value("workspace", ""), "toolsets");
  // A structured call gives its answer back to the caller.
  auto r = run_command_from_ui(*s.app, "wscurrent", Json::object());
  ASSERT_TRUE(r);
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(r->get(), (Json{{"workspace", "toolsets"}}));
}

TEST(WorkspaceSwitches, TypedLinesAndPrompts) {
  Switched s;
  // MENUBAR alone asks; the next line answers, shown after the question.
  ASSERT_TRUE(submit_command_line(*s.app, "MENUBAR"));
  EXPECT_EQ(s.prompt, SwitchPrompt::Menubar);
  EXPECT_EQ(pending_prompt_text(s.settings.ui, s.prompt), "Enter new value for MENUBAR <1>: ");
  ASSERT_TRUE(submit_command_line(*s.app, " 0 "));
  // The question keeps the value from before the answer, and the answer appears without its
  // blanks.
  EXPECT_EQ(s.last_line(), "Enter new value for MENUBAR <1>: 0");
  EXPECT_FALSE(s.settings.ui.in_window_menu);
  EXPECT_EQ(s.prompt, SwitchPrompt::None);
  // One line with its value.
  ASSERT_TRUE(submit_command_line(*s.app, "wscurrent  RIBBON "));
  // Only the word is echoed, in capitals; the doubled blank, the trailing blank and the capitals
  // of the name do not hinder the match.
  EXPECT_EQ(s.last_line(), "Command: WSCURRENT");
  EXPECT_EQ(s.settings.ui.workspace, WorkspaceKind::Ribbon);
  ASSERT_TRUE(submit_command_line(*s.app, "WSCURRENT"));
  EXPECT_EQ(pending_prompt_text(s.settings.ui, s.prompt), "Enter new value for WSCURRENT <Ribbon>: ");
  ASSERT_TRUE(submit_command_line(*s.app, "Tool Sets"));
  EXPECT_EQ(s.settings.ui.workspace, WorkspaceKind::Toolsets);
  // A blank answer changes nothing and ends the question.
  ASSERT_TRUE(submit_command_line(*s.app, "wscurrent"));
  // The empty line has to reach the pending question, since it is an answer as well.
  ASSERT_TRUE(submit_command_line(*s.app, ""));
  EXPECT_EQ(s.prompt, SwitchPrompt::None);
  EXPECT_EQ(s.settings.ui.workspace, WorkspaceKind::Toolsets);
  // Refused answers are written and returned; the question is over.
  ASSERT_TRUE(submit_command_line(*s.app, "menubar"));
  auto refused = submit_command_line(*s.app, "yes");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "MENUBAR must be 0 or 1.");
  EXPECT_EQ(s.last_line(), "MENUBAR must be 0 or 1.");
  EXPECT_EQ(s.prompt, SwitchPrompt::None);
  refused = submit_command_line(*s.app, "wscurrent " + std::string(45, 'w'));
  ASSERT_FALSE(refused);
  // Of the 45 letters typed 40 are quoted back, with no ellipsis, unlike the refusal of a
  // structured call.
  EXPECT_EQ(refused.error(), "Workspace \"" + std::string(40, 'w') + "\" not found: enter Ribbon or Tool Sets.");
  // A word with a JSON object is the structured call; its answer is shown.
  ASSERT_TRUE(submit_command_line(*s.app, R"(MENUBAR {"value": 1})"));
  EXPECT_TRUE(s.settings.ui.in_window_menu);
  EXPECT_EQ(s.last_line(), R"({"menubar":1})");
  refused = submit_command_line(*s.app, R"(wscurrent {"workspace": "nowhere"})");
  ASSERT_FALSE(refused);
  // The object form is refused in the words of the structured call, not in those of the typed one.
  EXPECT_EQ(refused.error(), R"(unknown workspace "nowhere" (ribbon or toolsets))");
  // Turns the menu bar off, so the last check can show that the cancelled question left it off.
  ASSERT_TRUE(submit_command_line(*s.app, "menubar 0"));
  // Escape abandons a question; so does a command that starts meanwhile.
  ASSERT_TRUE(submit_command_line(*s.app, "menubar"));
  // With neither Escape nor a busy session the question stays open.
  cancel_switch_prompt(*s.app, s.prompt, false);
  EXPECT_EQ(s.prompt, SwitchPrompt::Menubar);
  cancel_switch_prompt(*s.app, s.prompt, true);
  EXPECT_EQ(s.prompt, SwitchPrompt::None);
  EXPECT_EQ(s.last_line(), "*Cancel*");
  EXPECT_FALSE(s.settings.ui.in_window_menu);
}

}  // namespace
}  // namespace quodra::ui
