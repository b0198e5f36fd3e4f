// The JSON description of catalog entries, shared by `commands`, the headless
// session's engine.commands and the MCP commands resource.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace quodra::engine {
struct CommandSpec;
struct Session;
}  // namespace quodra::engine

namespace quodra::cli {

/// {aliases, disabledReason (only when disabled), enabled, id, interactive, label,
/// menu, params, shortcut}; the precondition is judged against the session.
nlohmann::json command_info(const engine::CommandSpec& entry, const engine::Session& session);

/// The entries of the catalog, in catalog order, whose id or lower-cased title
/// contains the ASCII-lower-cased filter (every entry without one).
nlohmann::json catalog_json(const engine::Session& session, const std::optional<std::string>& filter);

}  // namespace quodra::cli
