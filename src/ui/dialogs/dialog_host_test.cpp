#include "ui/dialogs/dialog_host.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"
#include "ui/shell/keys.h"

namespace quodra::ui {
namespace {

int g_live_calls = 0;
int g_body_calls = 0;

void live(AppState&, UiState&) { ++g_live_calls; }
void stays(AppState&, UiState&, bool&) { ++g_body_calls; }
void closes(AppState&, UiState&, bool& keep_open) { keep_open = false; }
void hands_on(AppState&, UiState& ui, bool& keep_open) {
  ui.dialog = "second";
  keep_open = false;
}

constexpr LiveTool kTools[] = {live};
constexpr DialogEntry kDialogs[] = {{"stays", stays}, {"closes", closes}, {"first", hands_on}, {"paged", stays, true}};

TEST(DialogHost, DispatchesByExactNameAndClearsWhatClosed) {
  testing::HeadlessFrame frame;
  AppState app;
  struct Case {
    const char* open;
    std::optional<std::string> after;
    int body_calls;
  };
  const Case cases[] = {
      {"stays", "stays", 1},
      {"closes", std::nullopt, 0},
      {"first", "second", 0},       // a follow-up dialog keeps its name
      {"Stays", std::nullopt, 0},   // names are case-sensitive; an unknown one is cleared
      {"stays:page", std::nullopt, 0},  // only an entry that takes a page has one after a colon
      {"stays:", std::nullopt, 0},
      {"paged", "paged", 1},
      {"paged:display", "paged:display", 1},
      {"paged:", "paged:", 1},
      {"pageddisplay", std::nullopt, 0},
      {"pagedx:y", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    UiState ui;
    ui.dialog = c.open;
    g_live_calls = g_body_calls = 0;
    show_dialogs_from(app, ui, kTools, kDialogs);
    EXPECT_EQ(ui.dialog, c.after) << c.open;
    EXPECT_EQ(g_body_calls, c.body_calls) << c.open;
    EXPECT_EQ(g_live_calls, 1) << c.open;
  }
  UiState none;
  show_dialogs_from(app, none, kTools, kDialogs);
  EXPECT_FALSE(none.dialog);
  // The route that opens a dialog by name asks the same question of the real table.
  EXPECT_TRUE(dialog_available("units"));
  EXPECT_TRUE(dialog_available("options:account"));
  EXPECT_FALSE(dialog_available("units:x"));
}

bool g_cancelled = false;
void window_body(AppState&, UiState&, bool& keep_open) {
  if (!keep_open) g_cancelled = true;
  ImGui::SetNextWindowPos(ImVec2(500, 300));
  ImGui::SetNextWindowSize(ImVec2(200, 100));
  ImGui::Begin("Dialog", &keep_open);
  ImGui::End();
}

// A shown dialog keeps the pointer: a button of the frame under it takes no click (the
// ribbon's Insert clicked while Plot is open), and takes clicks again once the dialog is
// gone. Escape with the focus in the dialog cancels it as its close button would.
TEST(DialogHost, AShownDialogKeepsThePointerAndTakesEscape) {
  testing::HeadlessFrame frame;
  constexpr DialogEntry kWindow[] = {{"window", window_body}};
  AppState app;
  UiState ui;
  ui.dialog = "window";
  int clicks = 0;
  auto one_frame = [&](ImVec2 mouse, bool down) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(1200, 800));
    ImGui::Begin("Ribbon", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::SetCursorScreenPos(ImVec2(50, 50));
    if (ImGui::Button("Insert", ImVec2(100, 40))) ++clicks;
    ImGui::End();
    show_dialogs_from(app, ui, {}, kWindow);
    frame.next(mouse, down);
  };
  auto click = [&](ImVec2 at) {
    one_frame(at, false);
    one_frame(at, true);
    one_frame(at, false);
    one_frame(at, false);
  };
  one_frame({-1, -1}, false);
  click({100, 70});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(ui.dialog, "window");

  std::vector<RawEvent> keys{KeyEvent{kKeyEscape, 0, KeyRole::Escape, true}};
  take_dialog_escape(app, keys);
  EXPECT_TRUE(keys.empty());  // nothing else of the frame sees it
  one_frame({-1, -1}, false);
  EXPECT_TRUE(g_cancelled);
  EXPECT_FALSE(ui.dialog);
  std::vector<RawEvent> later{KeyEvent{kKeyEscape, 0, KeyRole::Escape, true}};
  take_dialog_escape(app, later);
  EXPECT_EQ(later.size(), 1u);  // with no dialog, Escape is the command line's

  click({100, 70});
  EXPECT_EQ(clicks, 1);
}

void field_body(AppState&, UiState&, bool& keep_open) {
  if (!keep_open) g_cancelled = true;
  ImGui::SetNextWindowPos(ImVec2(500, 300));
  ImGui::SetNextWindowSize(ImVec2(200, 100));
  ImGui::Begin("Field dialog", &keep_open);
  static char text[16] = "50";
  ImGui::SetCursorScreenPos(ImVec2(520, 340));
  ImGui::SetNextItemWidth(120);
  ImGui::InputText("##value", text, sizeof text);
  ImGui::End();
}

// Escape while a value is typed in a field takes the typing back and leaves the dialog
// open; with nothing typed, or on the next press, it closes the dialog.
TEST(DialogHost, EscapeInAFieldBeingTypedInKeepsTheDialog) {
  constexpr DialogEntry kField[] = {{"field", field_body}};
  for (const bool typed : {true, false}) {
    testing::HeadlessFrame frame;
    constexpr int kEscapeKey = 3;
    ImGui::GetIO().KeyMap[ImGuiKey_Escape] = kEscapeKey;
    AppState app;
    UiState ui;
    ui.dialog = "field";
    g_cancelled = false;
    auto one_frame = [&](ImVec2 mouse, bool down) {
      show_dialogs_from(app, ui, {}, kField);
      frame.next(mouse, down);
    };
    auto escape = [&] {
      std::vector<RawEvent> keys{KeyEvent{kKeyEscape, 0, KeyRole::Escape, true}};
      take_dialog_escape(app, keys);
      EXPECT_TRUE(keys.empty()) << typed;
      one_frame({-1, -1}, false);
    };
    one_frame({-1, -1}, false);
    for (bool down : {false, true, false, false}) one_frame({560, 348}, down);
    if (typed) {
      ImGui::GetIO().AddInputCharacter('4');
      one_frame({-1, -1}, false);
      one_frame({-1, -1}, false);
      escape();
      EXPECT_EQ(ui.dialog, "field");
      ImGui::GetIO().KeysDown[kEscapeKey] = true;  // the field's own Escape
      one_frame({-1, -1}, false);
      ImGui::GetIO().KeysDown[kEscapeKey] = false;
      one_frame({-1, -1}, false);
    }
    escape();
    EXPECT_TRUE(g_cancelled) << typed;
    EXPECT_FALSE(ui.dialog) << typed;
  }
}

}  // namespace
}  // namespace quodra::ui
