// The user hatch patterns loaded from .pat text: one list for the whole process, shared
// by every drawing, and the commands that load, list and clear it.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/pat_file.h"
#include "engine/helpers/draw_call_helpers.h"
#include "engine/session/command_error.h"

namespace quodra::engine {

struct Session;

/// What one load stored (new or replacing names, in text order) and why the rest was not.
struct PatternLoadReport {
  std::vector<std::string> added;
  std::vector<std::string> warnings;
};

/// The most user patterns the list holds.
inline constexpr std::size_t kMaxUserPatterns = 4096;

/// Loads every pattern of the text; built-in names are kept as built in. Refused,
/// before anything is read, while the session works for the assistant.
std::expected<PatternLoadReport, CommandError> load_hatch_patterns(std::string_view text);

/// A copy of the loaded pattern with that name (ASCII case ignored).
std::optional<doc::HatchPattern> loaded_hatch_pattern(std::string_view name);

/// The families a new hatch of that pattern copies: empty for built-in and unknown names.
std::vector<doc::PatternLine> user_pattern_lines(std::string_view name);

/// Built-in names in their order, then the loaded ones in load order.
std::vector<std::string> hatch_pattern_names();
/// The same set as whole records.
std::vector<doc::HatchPattern> all_hatch_patterns();

/// Empties the loaded list.
void clear_hatch_patterns();

/// Loads what the `patternText` / `patternFile` arguments of a `hatch` call give;
/// nothing to do when neither is given. A text that stores nothing is an error.
std::expected<void, CommandError> load_hatch_pattern_args(const nlohmann::json& args);

/// For a typed pattern value ending in ".pat": loads the file, echoes what happened and
/// gives the name to use (empty when nothing was stored); none for any other value.
std::optional<std::string> hatch_pattern_from_pat_path(Session& session, std::string_view value);

/// `hatch.patterns` {file? | text?, clear?} → {standard, user, added, warnings}.
std::expected<nlohmann::json, CommandError> hatch_patterns_handler(Session& session, const nlohmann::json& args);

/// A text argument given inline (`text_key`) or as a file path (`path_key`), at most
/// 8 MB, with the label "the given text" or the path as given; none when neither is set
/// (the draw calls' reader).
using HatchTextSource = TextSource;
std::expected<std::optional<HatchTextSource>, CommandError> hatch_text_arg_or_file(std::string_view command,
                                                                                   const nlohmann::json& args,
                                                                                   std::string_view text_key,
                                                                                   std::string_view path_key);

}  // namespace quodra::engine
