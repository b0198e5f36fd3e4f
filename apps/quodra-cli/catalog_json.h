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

/// The entries of the catalog, in catalog order, whose id or lower-cased title
/// contains the ASCII-lower-cased filter (every entry without one), each as the MCP
/// commands resource and engine.commands describe it.
nlohmann::json catalog_json(const engine::Session& session, const std::optional<std::string>& filter);

}  // namespace quodra::cli
