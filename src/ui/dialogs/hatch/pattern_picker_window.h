// The floating Hatch Pattern list: while the running command asks for a hatch pattern
// name, the patterns are offered as swatches beside the command line, and the one
// clicked answers the prompt as if its name were typed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quodra::ui {

struct AppState;

/// Answers the running command's prompt with the pattern name, as typed text after the
/// command line's own text is cleared; the command's complaint when it refuses it.
std::optional<std::string> answer_pattern_prompt(AppState& app, std::string_view name);

/// Once a frame: the window while the active prompt asks for a hatch pattern name (and
/// the assistant is not working on the drawing); a refused pick is written to the
/// command-line history.
void hatch_pattern_filter_window(AppState& app);

}  // namespace quodra::ui
