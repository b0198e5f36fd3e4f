// EXPORT, IMPORT and PUBLISH started without arguments from the desktop program: the
// file is asked for with the system's file dialog, then the structured command runs with
// the chosen path. A call with arguments always goes to the engine's command. (The
// publish window, ui.dialog.publish, picks the sheets and asks for its file itself.)
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quodra::ui {

struct AppState;
struct UiCommandResult;

/// The structured command a word of the front-ends stands for ("export", "import",
/// "publish"), or empty for any other word.
std::string_view exchange_command_of(std::string_view word);

/// The stem of the file name a save dialog suggests: the drawing file's name before its
/// last ".", "Drawing" for a drawing without a file or an empty stem.
std::string exchange_file_stem(const std::optional<std::string>& path);

/// Asks for the file of `word` and runs its command with {"path": chosen} once it is
/// chosen; its failure goes to the command-line history and the status line. Not
/// answered (NotHandled) for a word of no front-end or without a drawing; a failure when no
/// file dialog is at hand.
UiCommandResult run_exchange_command(AppState& app, std::string_view word);

}  // namespace quodra::ui
