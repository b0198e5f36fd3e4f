// The user's command aliases kept between runs in the settings store.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quodra::engine {
struct Session;
}

namespace quodra::ui {

/// Where the user's aliases are kept in the settings store between runs.
inline constexpr std::string_view kAliasesKey = "commandAliases";

/// The user's aliases kept between runs as a JSON object in the settings store: the
/// text to keep, and the aliases a kept text restores (a message naming what is wrong
/// with a damaged one, whose valid entries are restored all the same).
std::string user_aliases_to_keep();
std::optional<std::string> restore_user_aliases(engine::Session& session, std::string_view kept);

}  // namespace quodra::ui
