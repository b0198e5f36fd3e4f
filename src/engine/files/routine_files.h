// The routines folder: one ".lsp" file per kept routine, loaded with limits and a
// problem list, written without ever overwriting another routine's file.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/guarded_files.h"
#include "engine/state/command_error.h"
#include "engine/state/kept_routines.h"

namespace quodra::engine {

/// The routine file parser: the routine's name, or why the text is no routine file.
using RoutineNameReader = std::function<std::expected<std::string, std::string>(std::string_view text)>;

/// Never fails: a refusal or an unreadable folder gives an empty listing.
KeptRoutineListing list_kept_routines(const std::filesystem::path& folder, const RoutineNameReader& read_name);
/// Writes "{name}.lsp" through "{name}.lsp.tmp"; an existing file is never replaced.
std::expected<std::filesystem::path, FileError> save_routine_file(const std::filesystem::path& folder,
                                                                  std::string_view name, std::string_view text);
/// Writes the temporary file, flushes it and moves it over the target; the temporary
/// file is removed when a later step fails.
std::expected<void, FileError> replace_file_via_temp(const std::filesystem::path& target,
                                                     const std::filesystem::path& temp, std::string_view text);
CommandError no_kept_routine_error(std::string_view name);
/// "The routine was not saved: " and the file error's text.
CommandError routine_not_saved_error(const FileError& error);
/// "c:…" command functions, S::STARTUP and *error*, with any Unicode white space around
/// the name ignored: the names the assistant may not bind and routines may not define.
bool is_special_lisp_name(std::string_view name);
/// The first n characters, then "..." when any were cut.
std::string truncate_with_ellipsis(std::string_view text, std::size_t n);

}  // namespace quodra::engine
