// The user's own command aliases: the process-wide alias table, the reader of
// "ALIAS, *COMMAND" alias files, and the aliasedit and reinit calls that edit it.
#pragma once

#include <cstddef>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/session/catalog.h"

namespace quodra::engine {

inline constexpr std::size_t kMaxAliases = 10000;

/// The stored (ASCII lower-cased) alias, or the message why the name can't be one:
/// 1 to 64 characters after trimming, no white space, control characters, "'" or "{",
/// and not the id of a catalog command.
std::expected<std::string, std::string> check_alias_name(std::string_view name);
/// The catalog id a definition's command part ("*CIRCLE", "*_line") names.
std::optional<std::string> alias_target_command(std::string_view command);
/// The user's aliases (lower case) and their command ids.
std::map<std::string, std::string> user_aliases();
/// The command id stored for exactly this lower-cased alias.
std::optional<std::string> lookup_user_alias(std::string_view alias);

struct AliasLoad {
  std::size_t count = 0;  // aliases in the table afterwards
  std::vector<std::string> warnings;
};
/// Replaces the table's aliases with those the text defines; remembers the path when
/// one is given. Bad lines become warnings (at most 100), never a failure.
AliasLoad load_alias_text(std::string_view text, std::optional<std::string> path);

HandlerResult aliasedit_command(Session& session, const Json& args);
HandlerResult reinit_command(Session& session, const Json& args);

/// The "aliasedit" and "reinit" catalog entries, in this order.
std::vector<CommandSpec> alias_command_specs();

}  // namespace quodra::engine
