// The Routines page of the Options dialog: the routines kept as commands, each with Run,
// Rename (in place) and Delete (asked on its row first), the folder they live in and the
// files there that are no routines. What a row asks for is carried out after the page
// has drawn, through the routine commands, so that their checks and messages apply.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ui/palettes/assistant/kept_routines_list.h"
#include "ui/shell/text_focus.h"

namespace quodra::ui {

struct AppState;

struct RoutinesTabState {
  std::optional<int> last_frame;
  std::optional<std::string> inline_name;  ///< the row being renamed or asked about
  std::optional<std::string> edit_text;    ///< present: renaming; absent: confirming a delete
  bool focus_request = false;
  std::optional<std::pair<std::string, std::string>> row_error;  ///< routine, message
  std::map<std::string, std::string, std::less<>> kept_days;      ///< routine, the day it was kept
  std::vector<KeptRoutine> routines;  ///< as the rows show them
  TextFocusMarker focus_mark;         ///< the rename field's
};

namespace routine_action {
struct Run { std::string name; };
struct StartRename { std::string name; };
struct Rename { std::string name, to; };
struct ConfirmDelete { std::string name; };
struct Delete { std::string name; };
struct Cancel {};
}  // namespace routine_action
using RoutineAction = std::variant<routine_action::Run, routine_action::StartRename, routine_action::Rename,
                                   routine_action::ConfirmDelete, routine_action::Delete, routine_action::Cancel>;

/// Before the page draws in frame `frame`: true when it just came up (its inline state is
/// then cleared and the routines are to be read again); names no longer kept drop their
/// inline state and error; Escape ends a delete confirmation.
bool routines_tab_upkeep(RoutinesTabState& state, const std::vector<std::string>& names, int frame, bool escape);

/// The message shown under a row for a refusal.
std::string routine_error_text(std::string_view message);

/// What a row's request asks of the page.
RoutineAction routine_action_of(const RoutineRequest& request);

/// Carries out one action; true when the dialog is to close (a routine was started).
bool run_routine_action(AppState& app, RoutinesTabState& state, const RoutineAction& action);

/// Whether the page's rename field held the keyboard focus in this frame or the one before.
bool routines_tab_text_focus(const AppState& app);

/// One frame of the page; `keep_open` is cleared when a routine is started.
void show_routines_tab(AppState& app, bool& keep_open);

}  // namespace quodra::ui
