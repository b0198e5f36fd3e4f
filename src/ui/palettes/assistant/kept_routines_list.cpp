/*
 * Draws the list of kept routines and carries out what its rows ask for. Drawing does not act on a
 * button: it appends a request to `state.requests`, and `run_routine_requests` later takes the
 * queue, runs the commands and brings the list in line with the session. The rows see the state
 * through a `KeptRowsView`, a set of pointers into its optional parts, so the view is built after
 * the list is synchronised and used up within the same call. At most one row is being renamed or
 * asked about at a time.
 */
#include "ui/palettes/assistant/kept_routines_list.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/lisp/routine.h"
#include "engine/session/session.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/palettes/assistant/assistant_chat.h"
#include "ui/palettes/assistant/panel_widgets.h"
#include "ui/palettes/assistant/routine_keep.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

// Buttons of every row start at the same x when the text leaves room.
constexpr float kRoutineTextColumn = 300.0f;


// The name, and after it the first line of the description or the day it was kept where
// that is known.
void routine_row_plain(AppState& app, const KeptRoutine& routine, bool description_in_row) {
  const std::string name = chat_preview_text(routine.name);
  // The group makes the name and the text after it one item, whose size `routine_row` reads to
  // place the buttons.
  ImGui::BeginGroup();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(name.c_str());
  observe_panel_text(app, name);
  // Without a line break `find` gives `npos` and the whole description is taken. The other branch
  // keeps the first ten characters of `kept`; when either is empty, the name stands alone.
  const std::string after =
      description_in_row ? chat_preview_text(std::string_view(routine.does).substr(0, routine.does.find('\n')))
                         : std::string(base::first_chars(chat_preview_text(routine.kept), 10));
  if (!after.empty()) {
    ImGui::SameLine();
    panel_small_text(after, packed(theme_palette()[palette_index::kSecondaryText]));
    observe_panel_text(app, after);
  }
  ImGui::EndGroup();
}

// Each caption counts as its translated text, the frame padding on both sides and one item
// spacing. With a padding of 4 and a spacing of 8, a 30-point caption adds 46. The spacing after
// the last button is counted too, which leaves a little slack.
float button_row_width(std::initializer_list<const char*> captions) {
  const ImGuiStyle& style = ImGui::GetStyle();
  float w = 0;
  for (const char* c : captions) w += ImGui::CalcTextSize(tr(c)).x + 2 * style.FramePadding.x + style.ItemSpacing.x;
  return w;
}

void routine_row(AppState& app, const KeptRoutine& routine, bool description_in_row,
                 std::vector<RoutineRequest>& requests) {
  const float start = ImGui::GetCursorPosX();
  const float avail = ImGui::GetContentRegionAvail().x;
  routine_row_plain(app, routine, description_in_row);
  // Must directly follow `routine_row_plain`, since it reads the size of the last item, here the
  // row's group.
  const float used = ImGui::GetItemRectSize().x;
  // A narrow panel moves the column left so that the buttons stay in view; a text too wide
  // to leave them room on its line puts them on the next one, where they can still be pressed.
  const float buttons = button_row_width({"Run", "Rename", "Delete"});
  // With 400 points available and 150 for the buttons the column is at 250: a 120-point text is
  // followed by a gap of 130, while a 270-point text needs 270 + 8 + 150 = 428 and sends the
  // buttons to the next line. With 600 available the column is at 300, and a 320-point text still
  // has them right after it.
  const float column = std::min(kRoutineTextColumn, avail - buttons);
  // `SameLine` with an offset counts from the window's left, hence `start`. The gap is rounded to
  // the nearest 1/32 point.
  if (used < column) ImGui::SameLine(start + used + std::round((column - used) * 32.0f) / 32.0f);
  else if (used + ImGui::GetStyle().ItemSpacing.x + buttons <= avail) ImGui::SameLine();
  if (panel_button(app, "Run")) requests.push_back(routine_request::Run{routine});
  ImGui::SameLine();
  if (panel_button(app, "Rename")) requests.push_back(routine_request::Rename{routine});
  ImGui::SameLine();
  // Only opens the question; the routine is deleted by the `Delete` request that
  // `routine_delete_confirm` adds.
  if (panel_button(app, "Delete")) requests.push_back(routine_request::AskDelete{routine.name});
}

// Comes below the plain row, whose buttons are absent while the question is open. `KeepIt` carries
// no name because there is one open question at most.
void routine_delete_confirm(AppState& app, std::uint32_t colour, std::vector<RoutineRequest>& requests,
                            const std::string& name) {
  const std::string question = tr_string("Delete this routine? This cannot be undone.");
  panel_small_text(question, colour);
  observe_panel_text(app, question);
  if (panel_button(app, "Delete")) requests.push_back(routine_request::Delete{name});
  ImGui::SameLine();
  if (panel_button(app, "Keep")) requests.push_back(routine_request::KeepIt{});
}

// Dereferences the view's rename pointers without a check; `row_mode_in` gives the rename mode
// only when all four are set.
void rename_routine_row(AppState& app, const KeptRowsView& rows, std::vector<RoutineRequest>& requests) {
  std::string& text = *rows.rename_text;
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(tr("Name"));
  ImGui::SameLine();
  // The field edits at most 63 bytes. `copy` writes no terminator, so the zeroed last byte
  // provides it. The text is written back only after an edit, so a longer name stays whole until
  // the user types.
  char buffer[64] = {};
  text.copy(buffer, sizeof buffer - 1);
  // The exchange clears the request, so the focus is taken once and the user can click elsewhere
  // afterwards.
  if (std::exchange(*rows.focus_request, false)) take_text_focus(app, *rows.focus_mark);
  // Leaves 150 points for the two buttons but keeps the field at 80 or more: 300 available gives
  // 150, 200 gives 80.
  ImGui::SetNextItemWidth(std::max(80.0f, ImGui::GetContentRegionAvail().x - 150.0f));
  if (gui::InputText("##vt-routine-rename", buffer, sizeof buffer)) text = buffer;
  // This and the next call refer to the last item, so both have to stay right behind the text
  // field.
  mark_text_focus(app, ImGui::GetItemID(), *rows.focus_mark);
  observe_last_item(app.control, tr_string("Name"), "textbox");
  // A click elsewhere lets go of the field and leaves the row as it is.
  if (field_left_with_key(ImGuiKey_Escape))
    requests.push_back(routine_request::CancelRename{});
  else if (field_left_with_key(ImGuiKey_Enter) || field_left_with_key(ImGuiKey_KeyPadEnter))
    requests.push_back(routine_request::RenameTo{text, *rows.renamed});
  ImGui::SameLine();
  if (panel_button(app, "Rename")) requests.push_back(routine_request::RenameTo{text, *rows.renamed});
  ImGui::SameLine();
  if (panel_button(app, "Cancel")) requests.push_back(routine_request::CancelRename{});
}

void routines_folder_row(AppState& app, const std::string& path, std::uint32_t label_colour,
                         std::uint32_t value_colour) {
  ImGui::PushStyleColor(ImGuiCol_Text, label_colour);
  ImGui::TextUnformatted(tr("Routines folder:"));
  ImGui::PopStyleColor();
  ImGui::SameLine();
  panel_small_text(path, value_colour);
  observe_panel_text(app, path);
}

// Renaming wins if a view names the same routine for both. A view with any of the rename pointers
// missing counts as not renaming, and a routine that neither pointer names is drawn normally.
KeptRowMode row_mode_in(const KeptRowsView& rows, std::string_view name) {
  const bool renaming = rows.renamed && rows.rename_text && rows.focus_request && rows.focus_mark;
  if (renaming && *rows.renamed == name) return KeptRowMode::Rename;
  if (rows.confirming && *rows.confirming == name) return KeptRowMode::ConfirmDelete;
  return KeptRowMode::Normal;
}

// The pointers lead into the optionals of `state` and dangle once one of them is reset, so the
// view must not be kept across `sync_kept_routines` or `run_routine_requests`.
KeptRowsView rows_view_of(KeptRoutinesListState& state) {
  KeptRowsView rows;
  rows.description_in_row = true;
  if (state.rename) {
    rows.renamed = &state.rename->name;
    rows.rename_text = &state.rename->text;
    rows.focus_request = &state.rename->focus_request;
    rows.focus_mark = &state.rename->focus_mark;
  }
  if (state.confirm_delete) rows.confirming = &*state.confirm_delete;
  if (state.message) rows.message = &*state.message;
  return rows;
}

void kept_routine_row(AppState& app, const KeptRowsView& rows, const KeptRoutine& routine,
                      std::vector<RoutineRequest>& requests, std::uint32_t message_colour,
                      std::uint32_t preview_colour) {
  const KeptRowMode mode = row_mode_in(rows, routine.name);
  // The state holds one message, together with the name of the routine it is about; it shows on
  // that row alone.
  const std::string* message = rows.message && rows.message->first == routine.name ? &rows.message->second : nullptr;
  // Every row has buttons with the same captions; the routine's name in the id stack keeps their
  // ids apart. `PopID` at the end must be reached on every path.
  ImGui::PushID(routine.name.c_str());
  if (mode == KeptRowMode::Normal) {
    routine_row(app, routine, rows.description_in_row, requests);
  } else if (mode == KeptRowMode::ConfirmDelete) {
    routine_row_plain(app, routine, rows.description_in_row);
    routine_delete_confirm(app, preview_colour, requests, routine.name);
  } else {
    rename_routine_row(app, rows, requests);
    // While renaming, the message goes right under the field it concerns; in the other modes it
    // comes after the description.
    if (message) show_assistant_notice(app, *message, message_colour);
  }
  // The description gets a line of its own only when the row does not already show it.
  if (const std::string preview = rows.description_in_row ? std::string() : chat_preview_text(routine.does);
      !preview.empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text, preview_colour);
    ImGui::TextUnformatted(preview.c_str());
    ImGui::PopStyleColor();
  }
  if (mode != KeptRowMode::Rename && message) show_assistant_notice(app, *message, message_colour);
  ImGui::PopID();
}

// Success clears the message whichever routine it was about; a failure replaces it with the
// command's error, shown at `name`.
void note_refusal(KeptRoutinesListState& state, std::string name,
                  const std::expected<base::JsonValue, std::string>& answer) {
  if (answer) {
    state.message.reset();
    return;
  }
  state.message = std::pair{std::move(name), answer.error()};
}

}  // namespace

KeptRowMode kept_row_mode(KeptRoutinesListState& state, std::string_view name) {
  return row_mode_in(rows_view_of(state), name);
}

std::vector<std::string> kept_routines_report(const std::vector<std::string>& problems, std::uint64_t skipped) {
  std::vector<std::string> lines;
  if (!problems.empty()) {
    std::string names;
    // Two problems `a` and `b` become "a, b" on a single line.
    for (const std::string& p : problems) names += (names.empty() ? "" : ", ") + p;
    lines.push_back(tr_fill("Not routines: {names}", {{"names", names}}));
  }
  if (skipped > 0)
    lines.push_back(tr_fill("{n} more routines were not loaded. The limit is 200.",
                            {{"n", std::to_string(skipped)}}));
  return lines;
}

// Gives true when the list was rebuilt. Names and their order decide that, so descriptions are
// read again only when one of these differs; two empty lists count as the same.
bool read_kept_routines(std::vector<KeptRoutine>& routines, const std::vector<engine::RoutineFile>& files) {
  const bool same = std::equal(routines.begin(), routines.end(), files.begin(), files.end(),
                               [](const KeptRoutine& a, const engine::RoutineFile& b) { return a.name == b.name; });
  if (same) return false;
  routines.clear();
  for (const engine::RoutineFile& f : files) {
    // A file that cannot be read as a routine stays in the list, with an empty description.
    auto read = lisp::read_routine_file(f.text);
    routines.push_back(KeptRoutine{f.name, read ? read->does : std::string(), {}});
  }
  return true;
}

// The open rename and the open question refer to routines by name, so they are checked again
// whenever the list was rebuilt.
void sync_kept_routines(KeptRoutinesListState& state, const std::vector<engine::RoutineFile>& files) {
  if (!read_kept_routines(state.routines, files)) return;
  // Requests for routines that went are no longer asked.
  auto listed = [&](const std::string& n) {
    return std::ranges::any_of(state.routines, [&](const KeptRoutine& r) { return r.name == n; });
  };
  if (state.rename && !listed(state.rename->name)) state.rename.reset();
  if (state.confirm_delete && !listed(*state.confirm_delete)) state.confirm_delete.reset();
}

void run_routine_requests(AppState& app, KeptRoutinesListState& state, bool turn_running) {
  if (state.requests.empty()) return;
  // Takes the whole queue before any command runs; a request added in the meantime waits for the
  // next call instead of changing the vector being walked.
  std::vector<RoutineRequest> requests = std::exchange(state.requests, {});
  for (RoutineRequest& request : requests) {
    if (auto* run = std::get_if<routine_request::Run>(&request)) {
      // A kept routine runs as typed at the command line, so that it can ask for its inputs.
      if (turn_running) {
        // A run asked for during a turn is dropped, not postponed: the row tells why, and the
        // remaining requests go on.
        state.message = std::pair{run->routine.name, std::string(kAssistantWorking)};
        continue;
      }
      auto started = submit_command_line(app, run->routine.name);
      if (!started) state.message = std::pair{run->routine.name, started.error()};
      else state.message.reset();
    } else if (auto* rename = std::get_if<routine_request::Rename>(&request)) {
      // The edit starts with the current name both as the routine to rename and as the text in the
      // field. Closing the delete question here, as `AskDelete` closes the edit, keeps the two
      // from being open together.
      state.rename = RoutineRenameEdit{rename->routine.name, rename->routine.name};
      state.confirm_delete.reset();
      state.message.reset();
    } else if (auto* to = std::get_if<routine_request::RenameTo>(&request)) {
      auto renamed = run_command_from_ui(
          app, "routine.rename",
          base::JsonValue(nlohmann::json{{"name", to->from}, {"to", std::string(base::trim_ascii(to->to))}}));
      note_refusal(state, to->from, renamed);
      // A refused rename leaves the field open with what was typed, so the user can correct it
      // below the message.
      if (renamed) state.rename.reset();
    } else if (auto* ask = std::get_if<routine_request::AskDelete>(&request)) {
      state.confirm_delete = ask->name;
      state.rename.reset();
      state.message.reset();
    } else if (auto* del = std::get_if<routine_request::Delete>(&request)) {
      auto deleted = run_command_from_ui(app, "routine.delete", base::JsonValue(nlohmann::json{{"name", del->name}}));
      note_refusal(state, del->name, deleted);
      // The question closes whether or not the deletion succeeded; a failure remains visible as
      // the row's message.
      state.confirm_delete.reset();
    } else if (std::holds_alternative<routine_request::KeepIt>(request)) {
      state.confirm_delete.reset();
    } else {
      // What is left is `CancelRename`, as every other kind of request has its own branch above.
      state.rename.reset();
      state.message.reset();
    }
  }
  // The commands may have changed the session's routines, so the list and the open edit or
  // question are brought in line at once.
  sync_kept_routines(state, app.session.routines);
}

// Rows are drawn from `routines` by reference while buttons append to `requests`, so nothing here
// may change the list itself.
void kept_routines_body(AppState& app, const std::vector<KeptRoutine>& routines, const KeptRowsView& rows,
                        std::vector<RoutineRequest>& requests) {
  const Palette palette = theme_palette();
  const std::uint32_t secondary = packed(palette[palette_index::kSecondaryText]);
  if (routines.empty()) {
    const std::string hint = tr_string(
        "No kept routines yet. Ask Scrivel for a repeated edit, then choose \"Keep as a command\".");
    panel_small_text(hint, secondary);
    observe_panel_text(app, hint);
  }
  for (const KeptRoutine& routine : routines) {
    kept_routine_row(app, rows, routine, requests, assistant_warning_colour(), secondary);
    ImGui::Dummy(ImVec2(0, 6));
  }
  if (app.session.routines_folder) {
    ImGui::Dummy(ImVec2(0, 4));
    // A folder path need not be valid UTF-8, which the text drawing expects, hence the lossy
    // conversion.
    routines_folder_row(app, base::utf8_lossy(app.session.routines_folder->string()), secondary,
                        packed(palette[palette_index::kText]));
  }
  // Stands outside the rows, so files that were refused or skipped are reported even when no
  // routine is listed.
  for (const std::string& line : kept_routines_report(app.session.routine_problems, app.session.routines_skipped)) {
    panel_small_text(line, assistant_warning_colour());
    observe_panel_text(app, line);
  }
}

void kept_routines_list(AppState& app, KeptRoutinesListState& state) {
  // Has to come before `rows_view_of`: it can reset the optionals that the view points into.
  sync_kept_routines(state, app.session.routines);
  kept_routines_body(app, state.routines, rows_view_of(state), state.requests);
}

}  // namespace quodra::ui
