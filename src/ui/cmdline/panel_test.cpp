#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <numbers>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/session/operations.h"
#include "ui/cmdline/command_line.h"
#include "ui/cmdline/layout.h"
#include "ui/cmdline/suggestions.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {
namespace {

// The interface toolkit without a window: each step is one frame with the pointer at a
// place, the primary button held or not.
struct PanelTest : ::testing::Test {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  CanvasPlace place;

  PanelTest() {
    engine::new_drawing_document(app->session, true);
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1200, 800);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    place.canvas = {0, 0, 1200, 800};
  }
  ~PanelTest() override { ImGui::DestroyContext(); }

  void frame(float x, float y, bool down) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    io.MousePos = ImVec2(x, y);
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    command_line_panel(*app, place);
    ImGui::EndFrame();
  }
  void click(float x, float y) {
    frame(x, y, false);
    frame(x, y, true);
    frame(x, y, false);
  }
  CommandLineLayout layout(std::size_t suggestions) {
    const CommandLineState& cl = command_line_state(*app);
    return command_line_layout(place.canvas, app->session.history.size(), cl.history_rows, cl.history_expanded,
                               suggestions);
  }
};

TEST_F(PanelTest, ClickingASuggestionStartsItUnlessTheAssistantWorks) {
  command_line_type(*app, "circl");
  const std::size_t k = command_suggestions(*app->session.catalog, "circl", {}).size();
  ASSERT_GT(k, 0u);
  const CmdRect popup = *layout(k).popup_rect;
  app->assistant_turn = AssistantTurn{};
  click(popup.min_x + 40, popup.min_y + 10);
  EXPECT_FALSE(app->session.running);
  EXPECT_EQ(command_line_state(*app).line, "circl");
  app->assistant_turn.reset();
  click(popup.min_x + 40, popup.min_y + 10);
  ASSERT_TRUE(app->session.running);
  EXPECT_EQ(app->session.running->name, "circle");
  EXPECT_EQ(command_line_state(*app).line, "");
}

TEST_F(PanelTest, TheHistoryButtonExpandsTheHistory) {
  const CmdRect toggle = layout(0).toggle_rect;
  click((toggle.min_x + toggle.max_x) / 2, (toggle.min_y + toggle.max_y) / 2);
  EXPECT_TRUE(command_line_state(*app).history_expanded);
  EXPECT_TRUE(command_line_state(*app).rects_valid);
}

// A press on the bar where none of its parts is, while a command waits for a point, is a
// pick the command line hides: it is told, and the command keeps waiting. With nothing
// asked, or on the history button, the press is the command line's own.
TEST_F(PanelTest, APickOnTheCommandLineIsToldWhileAPointIsAwaited) {
  const std::string told = "The command line covers that spot: pick above it, or pan the drawing up.";
  auto told_count = [&] { return std::count(app->session.history.begin(), app->session.history.end(), told); };
  const CmdRect bar = layout(0).bar, toggle = layout(0).toggle_rect;
  const float mid = (bar.min_y + bar.max_y) / 2;
  click(bar.min_x + 4, mid);
  EXPECT_EQ(told_count(), 0);
  ASSERT_TRUE(engine::start_command(app->session, "line"));
  // With no history rows the bar stands alone, and just below it the drawing is uncovered.
  const unsigned rows = std::exchange(command_line_state(*app).history_rows, 0u);
  click(bar.min_x + 4, bar.max_y + 3);
  EXPECT_EQ(told_count(), 0);
  command_line_state(*app).history_rows = rows;
  click(bar.min_x + 4, mid);
  EXPECT_EQ(told_count(), 1);
  EXPECT_TRUE(app->session.running);
  click((toggle.min_x + toggle.max_x) / 2, (toggle.min_y + toggle.max_y) / 2);
  EXPECT_EQ(told_count(), 1);
  EXPECT_TRUE(command_line_state(*app).history_expanded);
}

// The cursor's drawing point is where a committed dynamic-input point is measured from:
// it has to follow the canvas's own rectangle and twist, not the command line's area.
TEST_F(PanelTest, TheCursorPointFollowsTheCanvasRectangleAndTwist) {
  struct Case {
    CanvasView view;
    std::pair<double, double> expected;
  } cases[] = {
      {{{5, 5}, 2}, {10, 5}},                                             // (610, 400): 10 points right of the centre
      {{{0, 0}, 1, std::numbers::pi / 2}, {0, -10}},                      // a quarter twist turns the axes
      {{{0, 0}, 1, 0, CmdRect{200, 0, 1200, 800}}, {-90, 0}},  // the canvas's own centre, not the area's
      {{{0, 0}, 1, 0, CmdRect{0, 0, 1000, 800}}, {110, 0}},
  };
  for (const Case& c : cases) {
    place.view = c.view;
    place.cursor = std::pair{610.0f, 400.0f};
    frame(610, 400, false);
    const auto& at = command_line_state(*app).cursor_world;
    ASSERT_TRUE(at);
    EXPECT_NEAR(at->first, c.expected.first, 1e-9);
    EXPECT_NEAR(at->second, c.expected.second, 1e-9);
  }
}

TEST_F(PanelTest, ALongPromptScrollsOutOfTheBarRatherThanTheTypedText) {
  place.canvas = {0, 0, 600, 800};  // the narrowest bar
  start_command_from_ui(*app, "pline");
  command_line_type(*app, "0,0");
  ASSERT_TRUE(command_line_press(*app, "enter"));
  const std::string typed = "1234.5678,90.125";
  command_line_type(*app, typed);
  frame(5, 5, false);
  const CommandLineState& cl = command_line_state(*app);
  const CommandLineLayout l = layout(0);
  const float typed_width = ImGui::GetFont()->CalcTextSizeA(12.5f, FLT_MAX, 0, typed.c_str()).x;
  EXPECT_LE(cl.caret_rect.max_x, l.toggle_rect.min_x) << "the caret is under the history button";
  EXPECT_GE(cl.caret_rect.min_x - 1 - typed_width, l.bar.min_x + 26) << "the typed text is cut";
  // A short prompt stays where it starts.
  command_line_press(*app, "escape");
  command_line_press(*app, "escape");
  command_line_type(*app, "li");
  frame(5, 5, false);
  const float li = ImGui::GetFont()->CalcTextSizeA(12.5f, FLT_MAX, 0, "li").x;
  EXPECT_NEAR(cl.caret_rect.min_x, l.bar.min_x + 30 + li + 1, 0.01);
}

// The expanded list's own window: its scroll and how far it can scroll.
const ImGuiWindow* history_list_window() {
  for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (std::string_view(w->Name).find("cmd_history") != std::string_view::npos) return w;
  return nullptr;
}

TEST_F(PanelTest, TheExpandedHistoryOpensAtItsNewestLineAndFollowsNewLines) {
  for (int i = 0; i < 200; ++i) engine::session_echo(app->session, "line " + std::to_string(i));
  command_line_state(*app);  // installs the panel's own interface commands
  ASSERT_TRUE(run_command_from_ui(*app, "ui.toggle.history", base::JsonValue(nlohmann::json::object())));
  for (int i = 0; i < 3; ++i) frame(5, 5, false);
  const ImGuiWindow* list = history_list_window();
  ASSERT_TRUE(list);
  EXPECT_GT(list->ScrollMax.y, 0);
  EXPECT_EQ(list->Scroll.y, list->ScrollMax.y);
  EXPECT_TRUE(command_line_state(*app).history_at_end);
  for (int i = 0; i < 5; ++i) engine::session_echo(app->session, "more " + std::to_string(i));
  for (int i = 0; i < 3; ++i) frame(5, 5, false);
  EXPECT_EQ(list->Scroll.y, list->ScrollMax.y);
  // Closed and opened again, it is at the newest line again after the user scrolled up.
  ImGui::SetScrollY(const_cast<ImGuiWindow*>(list), 0);
  frame(5, 5, false);
  EXPECT_FALSE(command_line_state(*app).history_at_end);
  ASSERT_TRUE(run_command_from_ui(*app, "ui.toggle.history", base::JsonValue(nlohmann::json::object())));
  frame(5, 5, false);
  ASSERT_TRUE(run_command_from_ui(*app, "ui.toggle.history", base::JsonValue(nlohmann::json::object())));
  for (int i = 0; i < 3; ++i) frame(5, 5, false);
  EXPECT_EQ(list->Scroll.y, list->ScrollMax.y);
}

}  // namespace
}  // namespace quodra::ui
