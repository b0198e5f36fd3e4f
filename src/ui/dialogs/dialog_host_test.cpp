#include "ui/dialogs/dialog_host.h"

#include <gtest/gtest.h>

#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"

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
constexpr DialogEntry kDialogs[] = {{"stays", stays}, {"closes", closes}, {"first", hands_on}};

TEST(DialogHost, DispatchesByExactNameAndClearsWhatClosed) {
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
      {"stays:page", "stays:page", 1},  // the entry's name, a colon and what the window reads
      {"stayspage", std::nullopt, 0},
      {"stays:", "stays:", 1},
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
}

}  // namespace
}  // namespace quodra::ui
