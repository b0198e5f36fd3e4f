/*
 * Runs control requests through run_control_request by way of ControlFixture and compares the JSON
 * that comes back. Each fixture test starts with a session holding one new drawing, and what one
 * call changes is seen by the next call of the same test. call() expects an answer given at once,
 * while the screenshot test takes the outcome itself because it is another alternative of the
 * variant. control_request_mutates is tested without a session, since it needs only a method name
 * and parameters.
 */
#include "ui/control/control_dispatch.h"

#include "doc/drawing.h"
#include "ui/control/control_test_support.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {
namespace {

using testing::ControlFixture;
using testing::Json;

// Rows are checked by position, so inserting or reordering methods in the table breaks this test
// even when their texts stay the same.
TEST_F(ControlFixture, MethodListAndTheTwoOtherNames) {
  Json list = call("control.methods")["result"];
  ASSERT_EQ(list.size(), 27u);
  EXPECT_EQ(list[0].dump(),
            R"({"description":"Type a line at the command line exactly like a user (commands, prompts, keywords; )"
            R"(empty = Enter).","method":"cmdline.input","params":"{text}"})");
  EXPECT_EQ(list[2]["params"], "{key: \"enter\"|\"escape\"}");
  EXPECT_EQ(list[26]["method"], "ping");
  EXPECT_EQ(list[26]["description"], "Replies \"pong\".");
  for (const Json& row : list) EXPECT_NE(row["method"], "command");

  // An ok answer alone would not show that the other name reached the command, so the model must
  // also go from empty to one entity.
  EXPECT_EQ(call("command", {{"command", "line"}, {"params", {{"points", {{0, 0}, {5, 5}}}}}})["ok"], true);
  EXPECT_EQ(model_count(), 1u);
  Json inspected = call("document.inspect", {{"entities", false}});
  EXPECT_EQ(inspected["ok"], true) << inspected.dump();
}

TEST_F(ControlFixture, EveryAnswerCarriesTheSessionState) {
  Json pong = call("ping");
  EXPECT_EQ(pong["result"], "pong");
  // A reference into pong, which therefore has to stay alive and unchanged while the state is
  // read.
  const Json& state = pong["state"];
  ASSERT_EQ(state["documents"].size(), 1u);
  EXPECT_EQ(state["documents"][0]["dirty"], false);
  EXPECT_EQ(state["documents"][0]["path"], nullptr);
  EXPECT_EQ(state["running"], nullptr);
  EXPECT_EQ(state["prompt"], "Command:");
  EXPECT_EQ(state["settings"]["snapunit"], (Json{{"x", 0.5}, {"y", 0.5}}));

  // Handles appear as upper-case hexadecimal texts: 47 is 2F and 255 is FF. The failing app.open
  // shows that errors carry the state too.
  engine::set_selection(app->session, {doc::Handle{47}, doc::Handle{255}});
  Json failed = call("app.open");
  EXPECT_EQ(failed["error"], "missing path");
  EXPECT_EQ(failed["state"]["selection"], Json::array({"2F", "FF"}));

  // Kept for comparison because only growth matters here, not the number a new drawing starts
  // with.
  const std::uint64_t revision = pong["state"]["documents"][0]["revision"];
  call("engine.execute", {{"command", "line"}, {"params", {{"points", {{0, 0}, {5, 5}}}}}});
  Json after = call("ping")["state"]["documents"][0];
  EXPECT_EQ(after["dirty"], true);
  EXPECT_EQ(after["entities"], 1);
  EXPECT_GT(after["revision"].get<std::uint64_t>(), revision);
}

TEST_F(ControlFixture, UnknownMethodsAndMissingParameters) {
  EXPECT_EQ(call("foo")["error"], "unknown method `foo`; `control.methods` lists them (docs/control-protocol.md)");
  // Method names are case-sensitive, so this is not ping.
  EXPECT_EQ(call("Ping")["ok"], false);
  EXPECT_EQ(call("ui.resize", {{"width", 800}})["error"], "missing width/height");
  // An array has no named members, so both sizes count as missing even though two numbers were
  // sent.
  EXPECT_EQ(call("ui.resize", Json::array({800, 600}))["error"], "missing width/height");
  EXPECT_EQ(call("engine.execute", {{"command", 5}})["error"], "missing `command`");
  EXPECT_EQ(model_count(), 0u);
}

TEST_F(ControlFixture, TheAssistantMayCallOnlyItsMethods) {
  struct Case {
    const char* method;
    Json params;
    bool allowed;
  };
  // For cmdline.key the key decides: ESC is allowed and enter is refused. An unknown method gets
  // the assistant's refusal, not the unknown-method error other clients see.
  const Case cases[] = {
      {"ping", Json::object(), false},
      {"ui.pointer", {{"x", 1}, {"y", 1}}, false},
      {"cmdline.key", {{"key", "ESC"}}, true},
      {"cmdline.key", {{"key", "enter"}}, false},
      {"nosuch", Json::object(), false},
      {"engine.commands", Json::object(), true},
      {"drawing.inspect", {{"entities", false}}, true},
  };
  for (const Case& c : cases) {
    Json a = call(c.method, c.params, true);
    // Compares the refusal text instead of "ok", because an allowed method may still fail for a
    // reason of its own. Without an error, value() yields an empty text, which counts as allowed.
    EXPECT_EQ(a.value("error", "") != std::string(kAssistantRefusal), c.allowed) << c.method << " " << a.dump();
  }
}

TEST_F(ControlFixture, WhileTheAssistantWorksTheUserCannotTypeOrClick) {
  app->assistant_turn = AssistantTurn{app->session.documents.front().id};
  EXPECT_EQ(call("ui.pointer", {{"x", 10}, {"y", 5}})["error"], kAssistantWorking);
  // The refusal must come before any effect, so the cursor has not moved to the requested place.
  EXPECT_NE(app->session.cursor_point.x, 10);
  EXPECT_EQ(call("cmdline.input", {{"text", "line"}})["error"], kAssistantWorking);
  EXPECT_EQ(call("ui.menu.invoke", {{"command", "line"}})["error"], kAssistantWorking);
  // Menu requests are judged by the command they name: drawing a line is refused during the turn,
  // switching the status bar is not.
  EXPECT_EQ(call("ui.menu.invoke", {{"command", "ui.toggle.statusbar"}})["ok"], true);
  EXPECT_FALSE(app->flags.show_status_bar);
  // Sent by the assistant itself, the same request reports the method refusal and not that the
  // assistant is working.
  EXPECT_EQ(call("ui.pointer", {{"x", 10}, {"y", 5}}, true)["error"], kAssistantRefusal);
}

TEST(ControlRequestMutates, ByMethodAndParameters) {
  struct Case {
    const char* method;
    Json params;
    bool mutates;
  };
  // Only the exact action "move" makes a pointer request harmless; "Move" or absent parameters
  // count as a change. The key name is looser, since "ESC" in capitals is still recognised, but a
  // missing key counts as a change.
  const Case cases[] = {
      {"ui.pointer", {{"action", "move"}, {"x", 1}, {"y", 2}}, false},
      {"ui.pointer", {{"action", "Move"}}, true},
      {"ui.pointer", nullptr, true},
      {"cmdline.key", {{"key", "ESC"}}, false},
      {"cmdline.key", {{"key", "enter"}}, true},
      {"cmdline.key", Json::object(), true},
      {"app.save", Json::object(), true},
      {"command", Json::object(), true},
      {"ui.menu.invoke", Json::object(), true},
      {"ui.set", Json::object(), false},
      {"ui.inspect", Json::object(), false},
      {"ui.click", Json::object(), false},
      {"app.quit", Json::object(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(control_request_mutates(c.method, c.params), c.mutates) << c.method << c.params;
}

TEST_F(ControlFixture, WindowCommandsGoThroughTheWindowLink) {
  std::pair<float, float> asked{};
  app->window.set_inner_size = [&](float w, float h) { asked = {w, h}; };
  bool closed = false;
  app->window.close_window = [&] { closed = true; };
  // Both sizes are clamped: the width 100 is raised to 640 and the height 20000 is lowered to
  // 16384.
  EXPECT_EQ(call("ui.resize", {{"width", 100}, {"height", 20000}})["result"], nullptr);
  EXPECT_EQ(asked, (std::pair<float, float>{640, 16384}));
  call("ui.quit");
  EXPECT_FALSE(closed);  // unknown method, nothing done
  EXPECT_EQ(call("app.quit")["ok"], true);
  EXPECT_TRUE(closed && app->close_now && app->close_confirmed);
}

TEST_F(ControlFixture, UiSetMergesTheTopLevelMembers) {
  // Neither settings service is linked yet, so the request fails before anything is merged.
  EXPECT_EQ(call("ui.set", {{"theme", "dark"}})["error"], "the interface settings are not available");
  Json stored{{"theme", "forest"}, {"showToolbar", true}};
  app->services.ui_state_json = [&](const AppState&) { return base::JsonValue(stored); };
  // Stands in for the settings store: it rejects a theme that is not a text and leaves the stored
  // value as it was. Its error text must reach the client unchanged.
  app->services.apply_ui_state = [&](AppState&, const base::JsonValue& v) -> std::expected<void, std::string> {
    if (!v.get()["theme"].is_string()) return std::unexpected(std::string("theme must be a text at line 1 column 10"));
    stored = v.get();
    return {};
  };
  EXPECT_EQ(call("ui.set", {{"theme", 5}})["error"], "theme must be a text at line 1 column 10");
  EXPECT_EQ(stored["theme"], "forest");
  // Only showToolbar is sent, yet the theme "forest" survives, because the sent members are laid
  // over the stored ones and not put in their place.
  EXPECT_EQ(call("ui.set", {{"showToolbar", false}})["result"], (Json{{"showToolbar", false}, {"theme", "forest"}}));
}

TEST_F(ControlFixture, AScreenshotIsTakenLater) {
  ControlOutcome o = outcome("ui.screenshot", {{"path", "a.png"}});
  // Points into o, so it has to be read before o is assigned again below.
  auto* shot = std::get_if<TakeScreenshot>(&o);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->path, "a.png");
  // A path that is not a text counts as absent; the request is still a screenshot, just without a
  // path.
  o = outcome("ui.screenshot", {{"path", 3}});
  EXPECT_EQ(std::get<TakeScreenshot>(o).path, std::nullopt);
}

}  // namespace
}  // namespace quodra::ui
