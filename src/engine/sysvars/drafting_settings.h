// The drafting settings group as a whole: its 57 variables, its JSON form, the OPTIONS
// structured call (read, reset, change several at once, all or nothing) and the
// lenient apply of the options dialogs.
#pragma once

#include <array>
#include <expected>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/session/catalog.h"

namespace quodra::engine {

extern const std::array<std::string_view, 57> DRAFTING_SETTINGS_VARS;

/// Name → value of every variable of the group that has a value.
nlohmann::json drafting_settings_json(const Session& session);
/// Resets 41 of the 57 to their defaults; spacing, grips and selection looks stay.
void reset_drafting_settings(Session& session);
/// Sets every member or none of them.
std::expected<void, CommandError> apply_drafting_settings_strict(Session& session, const nlohmann::json& value);
/// The OPTIONS structured handler.
HandlerResult drafting_settings_api(Session& session, const nlohmann::json& args);
/// Keeps each accepted member and drops refused ones; never fails.
void apply_drafting_settings(Session& session, const nlohmann::json& value);

/// The "options" entry.
std::vector<CommandSpec> options_command_specs();

}  // namespace quodra::engine
