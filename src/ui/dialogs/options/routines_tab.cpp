#include "ui/dialogs/options/routines_tab.h"

#include <imgui.h>

#include <nlohmann/json.hpp>

#include <algorithm>

#include "base/utf8.h"
#include "engine/session/session.h"
#include "ui/control/observe_ui.h"
#include "ui/dialogs/options/options_dialog.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/small_rows.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/palettes/assistant/assistant_chat.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;

constexpr ImU32 kRoutineWarning = IM_COL32(0xE0, 0xA0, 0x30, 0xFF);

void clear_inline(RoutinesTabState& state) {
  state.inline_name.reset();
  state.edit_text.reset();
}

bool kept_name(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<std::string> kept_routine_names(const AppState& app) {
  std::vector<std::string> names;
  for (const engine::RoutineFile& r : app.session.routines.routines) names.push_back(r.name);
  return names;
}

// Reads the folder again through the routine listing, which also gives the kept days.
void reload_kept_routines(AppState& app, RoutinesTabState& state) {
  state.kept_days.clear();
  auto listed = run_command_from_ui(app, "routine.list", base::JsonValue(Json::object()));
  if (!listed || !listed->get().is_object()) return;
  const Json& list = listed->get().value("routines", Json::array());
  if (!list.is_array()) return;
  for (const Json& r : list)
    if (r.is_object() && r.value("name", Json()).is_string() && r.value("kept", Json()).is_string())
      state.kept_days[r["name"].get<std::string>()] = r["kept"].get<std::string>();
}

void small_line(AppState& app, const std::string& text, ImU32 colour) {
  ImGui::SetWindowFontScale(kTextSmallSize / kTextBodySize);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::PushTextWrapPos(0);
  ImGui::TextUnformatted(text.c_str());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  ImGui::SetWindowFontScale(1);
  observe_last_item_as(app, ImGui::GetID(text.c_str()), text, "text");
}

bool row_button(AppState& app, std::string_view label) {
  const std::string caption = tr_string(label);
  const bool pressed = ImGui::SmallButton(caption.c_str());
  observe_last_item(app, caption, "button");
  return pressed;
}

void routine_row(AppState& app, const engine::RoutineFile& routine, RoutinesTabState& state,
                 std::vector<RoutinesPageAction>& actions) {
  const ImU32 muted = packed(theme_palette()[palette_index::kSecondaryText]);
  ImGui::PushID(routine.name.c_str());
  const bool inline_row = state.inline_name == routine.name;
  if (inline_row && state.edit_text) {
    if (state.focus_request) {
      ImGui::SetKeyboardFocusHere();
      state.focus_request = false;
    }
    ImGui::SetNextItemWidth(220);
    (void)edit_text_field("##cc-routine-name", *state.edit_text);
    observe_last_item(app, tr_string("Routine name"), "textbox");
    const bool entered = ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false);
    ImGui::SameLine();
    if (row_button(app, "OK") || entered) actions.push_back(routines_page_action::Rename{routine.name, *state.edit_text});
    ImGui::SameLine();
    if (row_button(app, "Cancel")) actions.push_back(routines_page_action::Cancel{});
  } else {
    const std::string name = chat_preview_text(routine.name);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(name.c_str());
    observe_last_item_as(app, ImGui::GetID("name"), name, "text");
    auto day = state.kept_days.find(routine.name);
    const std::string kept = day == state.kept_days.end()
                                 ? std::string()
                                 : std::string(base::first_chars(chat_preview_text(day->second), 10));
    if (!kept.empty()) {
      ImGui::SameLine();
      small_line(app, kept, muted);
    }
    ImGui::SameLine();
    if (inline_row) {
      small_line(app, tr_string("Delete this routine? This cannot be undone."), kRoutineWarning);
      ImGui::SameLine();
      if (row_button(app, "Delete")) actions.push_back(routines_page_action::Delete{routine.name});
      ImGui::SameLine();
      if (row_button(app, "Cancel")) actions.push_back(routines_page_action::Cancel{});
    } else {
      if (row_button(app, "Run")) actions.push_back(routines_page_action::Run{routine.name});
      ImGui::SameLine();
      if (row_button(app, "Rename")) actions.push_back(routines_page_action::StartRename{routine.name});
      ImGui::SameLine();
      if (row_button(app, "Delete")) actions.push_back(routines_page_action::ConfirmDelete{routine.name});
    }
  }
  if (state.row_error && state.row_error->first == routine.name)
    small_line(app, state.row_error->second, kRoutineWarning);
  ImGui::PopID();
}

void routines_tab_body(AppState& app, RoutinesTabState& state, std::vector<RoutinesPageAction>& actions) {
  const engine::Session& session = app.session;
  const ImU32 muted = packed(theme_palette()[palette_index::kSecondaryText]);
  if (session.routines.routines.empty())
    small_line(app,
               tr_string("No kept routines yet. Ask Scrivel for a repeated edit, then choose \"Keep as a command\"."),
               muted);
  if (!session.routines.problems.empty()) {
    std::string names;
    for (const std::string& n : session.routines.problems) names += (names.empty() ? "" : ", ") + n;
    small_line(app, tr_fill("Not routines: {names}", {{"names", names}}), muted);
  }
  if (session.routines.skipped > 0)
    small_line(app,
               tr_fill("{n} more routines were not loaded. The limit is 200.",
                       {{"n", std::to_string(session.routines.skipped)}}),
               muted);
  if (session.routine_folder) small_line(app, session.routine_folder->string(), muted);
  for (const engine::RoutineFile& r : session.routines.routines) routine_row(app, r, state, actions);
}

RoutinesTabState& routines_tab_state() {
  static RoutinesTabState state;
  return state;
}

}  // namespace

bool routines_tab_upkeep(RoutinesTabState& state, const std::vector<std::string>& names, int frame, bool escape) {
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
  if (message == kAssistantWorking) return tr_string(message);
  return std::string(message);
}

bool run_routine_action(AppState& app, RoutinesTabState& state, const RoutinesPageAction& action) {
  using namespace routines_page_action;
  if (const auto* run = std::get_if<Run>(&action)) {
    if (app.assistant_turn) {
      state.row_error = std::pair{run->name, routine_error_text(kAssistantWorking)};
      return false;
    }
    // As typed at the command line, so that the routine can ask for its inputs.
    (void)submit_command_line(app, run->name);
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
      if (state.edit_text) state.focus_request = true;
      state.row_error = std::pair{rename->name, routine_error_text(done.error())};
    } else {
      clear_inline(state);
      state.row_error.reset();
      reload_kept_routines(app, state);
    }
  } else if (const auto* confirm = std::get_if<ConfirmDelete>(&action)) {
    state.row_error.reset();
    state.inline_name = confirm->name;
    state.edit_text.reset();
  } else if (const auto* remove = std::get_if<Delete>(&action)) {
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
  std::vector<RoutinesPageAction> actions;
  if (ImGui::BeginChild("cc-routines-tab", {560, options_scroll_height(ImGui::GetCursorPosY())}))
    routines_tab_body(app, state, actions);
  ImGui::EndChild();
  for (const RoutinesPageAction& a : actions)
    if (run_routine_action(app, state, a)) keep_open = false;
}

}  // namespace quodra::ui
