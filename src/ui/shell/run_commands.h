// The entry points through which buttons, menus, the command line and the control
// dispatcher start commands: interface commands are answered by the interface first;
// while the assistant works only interface and view commands run; outcomes end in the
// command-line history, some also in the status message.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/json_value.h"
#include "ui/shell/ui_command_result.h"

namespace quodra::ui {

struct AppState;

inline constexpr std::string_view kAssistantWorking = "Scrivel is working on the drawing; stop it to make changes.";
/// An assistant turn is running, and the call does not come from it: the interface's own
/// calls other than interface commands are refused with kAssistantWorking.
bool assistant_working(const AppState& app);

/// A command id run as a structured call with JSON arguments (null: none given).
std::expected<base::JsonValue, std::string> run_command_from_ui(AppState& app, std::string_view id,
                                                                const base::JsonValue& params);
/// The same call with its failure returned only, not echoed on the command line.
std::expected<base::JsonValue, std::string> run_command_from_ui_quietly(AppState& app, std::string_view id,
                                                                        const base::JsonValue& params);
/// A command id started interactively.
void start_command_from_ui(AppState& app, std::string_view id);
/// The same start past the interface's takeovers: the command asks its own prompts, for a
/// caller that answers them (INSERT's name from the Blocks window, not the Insert dialog).
void start_command_at_its_prompts(AppState& app, std::string_view id);

/// Enter on an empty command line after a survey dialog's command opens that dialog again; false
/// when nothing runs that way (a command or routine is running, or the command to repeat
/// is another).
bool repeat_survey_command(AppState& app);
/// A script's line as the interface answers it before the engine: a switch's question
/// answered, or a workspace switch, as when typed; none when the line is the engine's.
std::optional<std::expected<void, std::string>> interface_script_line(AppState& app, std::string_view line);
/// A typed line; `fallback` is run instead when the session does not know the word.
std::expected<void, std::string> submit_command_line(AppState& app, std::string_view line,
                                                     std::optional<std::string> fallback = std::nullopt);

/// The interface's own handling of an id: the services' handler first, then the shell's.
UiCommandResult handle_ui_command(AppState& app, std::string_view id, const base::JsonValue& params);

/// Whether a call may ask the user for a file: no arguments at all, or an interface id
/// ("ui." ...) whose arguments name neither a "path" nor "data". A call that may not is
/// left to the engine's command, which takes its file from the arguments.
bool interactive_call(std::string_view id, const base::JsonValue& params);

/// Saves the current drawing under a file name the user typed, as under one chosen in
/// the Save As dialog: through the documents service when it is there, else at once
/// through the catalog's `saveas`.
void save_as_typed_name(AppState& app, const std::string& path);

/// Opens a file named at launch or dropped on the window: through the documents service
/// when it is there, else at once through the catalog's `open` (its failure becomes the
/// status message).
void open_file_from_ui(AppState& app, const std::string& path);

void remember_save_failure(AppState& app, std::string_view id, std::string_view message);
void set_status_message(AppState& app, std::string text);
/// The status message while the status bar shows it (younger than kNoticeMillis at
/// `now_ms`, in the clock of `program_ms`); none once it has gone.
const std::string* shown_status_message(const AppState& app, double now_ms);
/// To the command-line history and the status line.
void report_message(AppState& app, std::string text);
/// `qsave`, `save`, `saveas` or `ui.saveas`, trimmed, ASCII case ignored.
bool is_save_command(std::string_view id);

}  // namespace quodra::ui
