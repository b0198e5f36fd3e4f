// The errors that the alias editor, the viewport tools, the view tool and classic
// TRIM/EXTEND answer with, and the alias-file reader's warning list: each worded once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/state/command_error.h"

namespace quodra::engine {

/// "Invalid option keyword.", for an option word classic TRIM/EXTEND does not know.
CommandError invalid_option_keyword_error();
/// The alias editor's `set` entry whose value is not text.
CommandError alias_command_not_a_name_error(std::string_view alias);
/// The alias editor's `set` entry naming no known command.
CommandError alias_unknown_command_error(std::string_view alias, std::string_view command);
/// Appends "line {line}: {problem}" while fewer than 100 warnings are held; later ones
/// are dropped.
void push_alias_file_warning(std::vector<std::string>& warnings, std::size_t line, std::string_view problem);
/// -VPORTS: an arrangement word that does not fit the viewport count.
CommandError unknown_arrangement_error(std::string_view word, std::uint64_t count);
/// -VPORTS join of viewports that make no rectangle together.
CommandError viewports_not_rectangle_error();
/// The -VPORTS apply-to word "display", in any ASCII letter case.
bool is_display_word(std::string_view text);
/// The VIEW tool without the "mview" command to hand its viewports to.
CommandError mview_unknown_error();

}  // namespace quodra::engine
