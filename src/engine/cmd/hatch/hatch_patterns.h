// The commands that load, list and clear the user hatch patterns (the list itself is
// engine/hatches/user_hatch_patterns).
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/pat_file.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/hatches/user_hatch_patterns.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

struct Session;

/// Loads what the `patternText` / `patternFile` arguments of a `hatch` call give;
/// nothing to do when neither is given. A text that stores nothing is an error.
std::expected<void, CommandError> load_hatch_pattern_args(const nlohmann::json& args);

/// For a typed pattern value ending in ".pat": loads the file, echoes what happened and
/// gives the name to use (empty when nothing was stored); none for any other value.
std::optional<std::string> hatch_pattern_from_pat_path(Session& session, std::string_view value);

/// One {name, description, families} row per loaded pattern, in list order.
nlohmann::json user_pattern_rows(const std::vector<doc::HatchPattern>& patterns);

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
