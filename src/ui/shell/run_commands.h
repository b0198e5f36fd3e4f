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

namespace quodra::ui {

struct AppState;

inline constexpr std::string_view kAssistantWorking = "Scrivel is working on the drawing; stop it to make changes.";

/// A command id run as a structured call with JSON arguments (null: none given).
std::expected<base::JsonValue, std::string> run_command_from_ui(AppState& app, std::string_view id,
                                                                const base::JsonValue& params);
/// A command id started interactively.
void start_command_from_ui(AppState& app, std::string_view id);
/// A typed line; `fallback` is run instead when the session does not know the word.
std::expected<void, std::string> submit_command_line(AppState& app, std::string_view line,
                                                     std::optional<std::string> fallback = std::nullopt);

/// The interface's own handling of an id: not one of its commands, done, or an error.
struct UiCommandAnswer {
  enum class Kind { NotUi, Done, Error } kind = Kind::NotUi;
  std::string error;
};
UiCommandAnswer handle_ui_command(AppState& app, std::string_view id, const base::JsonValue& params);

void remember_save_failure(AppState& app, std::string_view id, std::string_view message);
void set_status_message(AppState& app, std::string text);
/// To the command-line history and the status line.
void report_message(AppState& app, std::string text);
/// `qsave`, `save`, `saveas` or `ui.saveas`, trimmed, ASCII case ignored.
bool is_save_command(std::string_view id);

}  // namespace quodra::ui
