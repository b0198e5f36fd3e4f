// The routines the user kept as commands, as the assistant panel and the Routines page
// of Options list them: each with Run, Rename and Delete (asked again in place), a
// rename field, the routines folder, and the folder's files that are no routines. Rows
// queue requests while they draw; the list's host carries them out after the frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/files/routine_files.h"
#include "ui/shell/text_focus.h"

namespace quodra::ui {

struct AppState;

/// What the list shows of a routine.
struct KeptRoutine {
  std::string name;
  std::string does;
  std::string kept;  ///< the day it was kept, where the host knows it
};

namespace routine_request {
struct Run {
  KeptRoutine routine;
};
struct Rename {
  KeptRoutine routine;
};
/// From the rename field: the new name as typed and the routine's current name.
struct RenameTo {
  std::string to, from;
};
struct AskDelete {
  std::string name;
};
struct Delete {
  std::string name;
};
/// "Keep" in the delete question: the routine stays.
struct KeepIt {};
struct CancelRename {};
}  // namespace routine_request
using RoutineRequest = std::variant<routine_request::Run, routine_request::Rename, routine_request::RenameTo,
                                    routine_request::AskDelete, routine_request::Delete, routine_request::KeepIt,
                                    routine_request::CancelRename>;

struct RoutineRenameEdit {
  std::string name;  ///< the routine being renamed
  std::string text;  ///< the name being typed
  bool focus_request = true;
  TextFocusMarker focus_mark;
};

struct KeptRoutinesListState {
  std::vector<KeptRoutine> routines;  ///< read from the session's listing when its names change
  std::optional<RoutineRenameEdit> rename;
  std::optional<std::string> confirm_delete;
  /// The last refusal, shown on the row of the routine it names.
  std::optional<std::pair<std::string, std::string>> message;
  std::vector<RoutineRequest> requests;
};

enum class KeptRowMode : std::uint8_t { Normal, ConfirmDelete, Rename };

/// The row's mode: names are compared byte for byte.
KeptRowMode kept_row_mode(KeptRoutinesListState& state, std::string_view name);
/// The warning lines under the list: the folder's files that are no routines, and the
/// routines left out over the limit.
std::vector<std::string> kept_routines_report(const std::vector<std::string>& problems, std::uint64_t skipped);
/// Reads the routines again when the files name others than `routines` holds; true
/// when it did.
bool read_kept_routines(std::vector<KeptRoutine>& routines, const std::vector<engine::RoutineFile>& files);
/// Reads the routines again when the session's files name others than last time.
void sync_kept_routines(KeptRoutinesListState& state, const std::vector<engine::RoutineFile>& files);
/// Carries out the queued requests; `turn_running` keeps Run from starting a routine.
void run_routine_requests(AppState& app, KeptRoutinesListState& state, bool turn_running);

/// What a host hands the rows of its own state: the one routine in a mode of its own,
/// and the message shown on a row. Renaming takes all four of its fields.
struct KeptRowsView {
  const std::string* renamed = nullptr;  ///< renaming: the routine, the name as typed and its field's flags
  std::string* rename_text = nullptr;
  bool* focus_request = nullptr;
  TextFocusMarker* focus_mark = nullptr;
  const std::string* confirming = nullptr;                        ///< the routine whose delete is asked about
  const std::pair<std::string, std::string>* message = nullptr;  ///< routine, text
  /// The assistant panel's rows: the description's first line beside the name, in place of
  /// the day kept and of the preview line under the row.
  bool description_in_row = false;
};

/// The list's body: the rows, the routines folder and the loader's report.
void kept_routines_body(AppState& app, const std::vector<KeptRoutine>& routines, const KeptRowsView& rows,
                        std::vector<RoutineRequest>& requests);
/// The assistant panel's list, once a frame.
void kept_routines_list(AppState& app, KeptRoutinesListState& state);

}  // namespace quodra::ui
