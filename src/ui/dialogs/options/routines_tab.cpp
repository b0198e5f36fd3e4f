/*
 * Draws the kept routines as rows and carries out what the rows ask for. In each frame
 * show_routines_tab brings the page state up to date, rereads the routine folder when the page has
 * just appeared, draws the rows and only then turns the collected requests into actions. One state
 * object lives across frames: inline_name with edit_text means a rename editor, inline_name alone
 * means a delete question, and row_error holds the message for one routine. Drawing must stay
 * ahead of the actions, because they change the state and the routine list the rows are drawn
 * from.
 */
#include "ui/dialogs/options/routines_tab.h"

#include <imgui.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <type_traits>
#include <variant>

#include "base/utf8.h"
#include "engine/session/session.h"
#include "ui/dialogs/options/options_dialog.h"
#include "ui/look/scroll_area.h"
#include "ui/look/translation.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;

void clear_inline(RoutinesTabState& state) {
  state.inline_name.reset();
  state.edit_text.reset();
}

bool kept_name(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<std::string> kept_routine_names(const AppState& app) {
  std::vector<std::string> names;
  for (const engine::RoutineFile& r : app.session.routines) names.push_back(r.name);
  return names;
}

// Reads the folder again through the routine listing, which also gives the kept days.
void reload_kept_routines(AppState& app, RoutinesTabState& state) {
  // Emptied before the command runs, so that a refused or malformed listing leaves the rows
  // without a day instead of with old ones.
  state.kept_days.clear();
  auto listed = run_command_from_ui(app, "routine.list", base::JsonValue(Json::object()));
  if (!listed || !listed->get().is_object()) return;
  const Json& list = listed->get().value("routines", Json::array());
  if (!list.is_array()) return;
  for (const Json& r : list)
    if (r.is_object() && r.value("name", Json()).is_string() && r.value("kept", Json()).is_string())
      state.kept_days[r["name"].get<std::string>()] = r["kept"].get<std::string>();
}

// The rows show the page's own state; the day each routine was kept follows its name.
void routines_tab_body(AppState& app, RoutinesTabState& state, std::vector<RoutineRequest>& requests) {
  (void)read_kept_routines(state.routines, app.session.routines);
  for (KeptRoutine& r : state.routines) {
    auto day = state.kept_days.find(r.name);
    r.kept = day == state.kept_days.end() ? std::string() : day->second;
  }
  KeptRowsView rows;
  // The view gets pointers into the state, not copies, so neither optional may be reset until the
  // rows have drawn.
  if (state.inline_name && state.edit_text) {
    rows.renamed = &*state.inline_name;
    rows.rename_text = &*state.edit_text;
    rows.focus_request = &state.focus_request;
    rows.focus_mark = &state.focus_mark;
  } else if (state.inline_name) {
    rows.confirming = &*state.inline_name;
  }
  if (state.row_error) rows.message = &*state.row_error;
  kept_routines_body(app, state.routines, rows, requests);
}

// The static outlives the dialog, so what was left open when the page went away is still here when
// it returns; routines_tab_upkeep finds that out from the frame numbers.
RoutinesTabState& routines_tab_state() {
  static RoutinesTabState state;
  return state;
}

}  // namespace

bool routines_tab_upkeep(RoutinesTabState& state, const std::vector<std::string>& names, int frame, bool escape) {
  // Drawn last in frame 5, the page is continuous in 6 (5 < 5 is false) and came up again in 7 (5
  // < 6). A second call within one frame gives false as well, since last_frame then equals frame.
  const bool came_up = !state.last_frame || *state.last_frame < frame - 1;
  if (came_up) {
    clear_inline(state);
    state.row_error.reset();
  }
  state.last_frame = frame;
  if (state.inline_name && !kept_name(names, *state.inline_name)) clear_inline(state);
  if (state.row_error && !kept_name(names, state.row_error->first)) state.row_error.reset();
  if (state.inline_name && !state.edit_text && escape) {
    clear_inline(state);
    state.row_error.reset();
  }
  return came_up;
}

std::string routine_error_text(std::string_view message) {
  // Only the page's own refusal is translated here; a command's message passes through as it came.
  if (message == kAssistantWorking) return tr_string(message);
  return std::string(message);
}

// Each kind of request has its action; the last branch turns what remains into Cancel, so a new
// kind needs a branch of its own before it.
RoutineAction routine_action_of(const RoutineRequest& request) {
  using namespace routine_action;
  return std::visit(
      [](const auto& r) -> RoutineAction {
        using T = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<T, routine_request::Run>) return Run{r.routine.name};
        else if constexpr (std::is_same_v<T, routine_request::Rename>) return StartRename{r.routine.name};
        else if constexpr (std::is_same_v<T, routine_request::RenameTo>) return Rename{r.from, r.to};
        else if constexpr (std::is_same_v<T, routine_request::AskDelete>) return ConfirmDelete{r.name};
        else if constexpr (std::is_same_v<T, routine_request::Delete>) return Delete{r.name};
        else return Cancel{};
      },
      request);
}

bool run_routine_action(AppState& app, RoutinesTabState& state, const RoutineAction& action) {
  using namespace routine_action;
  if (const auto* run = std::get_if<Run>(&action)) {
    // A refused Run returns false, which keeps the dialog open so that the message can be seen
    // under the row.
    if (app.assistant_turn) {
      state.row_error = std::pair{run->name, routine_error_text(kAssistantWorking)};
      return false;
    }
    // Started as a command by its name, in place of one that waits for input, so that the
    // routine can ask for its own inputs.
    start_command_from_ui(app, run->name);
    return true;
  }
  if (const auto* start = std::get_if<StartRename>(&action)) {
    state.row_error.reset();
    state.inline_name = start->name;
    state.edit_text = start->name;
    state.focus_request = true;
  } else if (const auto* rename = std::get_if<Rename>(&action)) {
    const Json params{{"name", rename->name}, {"to", std::string(base::trim_unicode(rename->to))}};
    if (auto done = run_command_from_ui(app, "routine.rename", base::JsonValue(params)); !done) {
      // The refused text stays in edit_text for correction; the field only asks for the focus
      // again.
      if (state.edit_text) state.focus_request = true;
      state.row_error = std::pair{rename->name, routine_error_text(done.error())};
    } else {
      // The days are keyed by name, so the new name has none until the listing is read again.
      clear_inline(state);
      state.row_error.reset();
      reload_kept_routines(app, state);
    }
  } else if (const auto* confirm = std::get_if<ConfirmDelete>(&action)) {
    state.row_error.reset();
    state.inline_name = confirm->name;
    state.edit_text.reset();
  } else if (const auto* remove = std::get_if<Delete>(&action)) {
    // The question closes before the command runs, so a refusal shows on a plain row. If the
    // routine is no longer listed, the next upkeep drops that message.
    clear_inline(state);
    auto done = run_command_from_ui(app, "routine.delete", base::JsonValue(Json{{"name", remove->name}}));
    if (!done) state.row_error = std::pair{remove->name, routine_error_text(done.error())};
    else state.row_error.reset();
  } else {
    clear_inline(state);
    state.row_error.reset();
  }
  return false;
}

void show_routines_tab(AppState& app, bool& keep_open) {
  RoutinesTabState& state = routines_tab_state();
  const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  if (routines_tab_upkeep(state, kept_routine_names(app), ImGui::GetFrameCount(), escape))
    reload_kept_routines(app, state);
  // The reload may have changed the list: an inline row whose routine went closes now.
  (void)routines_tab_upkeep(state, kept_routine_names(app), ImGui::GetFrameCount(), false);
  std::vector<RoutineRequest> requests;
  scroll_area("cc-routines-tab", options_scroll_height(ImGui::GetCursorPosY()),
              [&] { routines_tab_body(app, state, requests); });
  for (const RoutineRequest& r : requests)
    if (run_routine_action(app, state, routine_action_of(r))) keep_open = false;
  // Escape answers a delete question with Keep; the dialog closes only on a later press.
  if (keep_open && state.inline_name && !state.edit_text) keep_escape_in_dialog(app);
}

bool routines_tab_text_focus(const AppState& app) {
  return text_focus_recent(routines_tab_state().focus_mark, text_focus_frame(app));
}

}  // namespace quodra::ui
