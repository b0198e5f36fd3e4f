// CommandInfo: the JSON description of one catalog entry, shared by the `commands`
// subcommand, the headless session's `engine.commands` and the MCP commands resource.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/session/catalog.h"

namespace quodra::mcp {

/// {"aliases", "disabledReason" (only when disabled), "enabled", "id", "interactive",
/// "label", "menu", "params", "shortcut"}; the precondition is judged on the session.
nlohmann::json command_info_json(const engine::CommandSpec& entry, const engine::Session& session);

/// One object per entry in catalog order; with ordinary_only, only the entries of the
/// ordinary command class (what the assistant may run).
nlohmann::json command_catalog_json(const engine::Session& session, bool ordinary_only);

}  // namespace quodra::mcp
