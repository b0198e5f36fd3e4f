/*
 * Writes the user's command aliases as one JSON text and later feeds such a text back to the
 * session through the engine's "aliasedit" command.
 */
#include "ui/settings/kept_aliases.h"

#include <fmt/format.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "base/json_parse.h"
#include "engine/session/alias_file.h"
#include "engine/session/operations.h"

namespace quodra::ui {

using Json = nlohmann::json;

std::string user_aliases_to_keep() {
  Json kept = Json::object();
  for (const auto& [alias, command] : engine::user_aliases()) kept[alias] = command;
  return kept.dump();
}

std::optional<std::string> restore_user_aliases(engine::Session& session, std::string_view kept) {
  auto parsed = base::parse_json_as<Json>(kept);
  // Nothing has reached the session yet when this message is returned.
  if (!parsed || !parsed->is_object()) return std::string("the kept command aliases are not a JSON object");
  std::vector<std::string> refused;
  for (const auto& [alias, command] : parsed->items()) {
    // One call for each alias, so a refused one is merely named in the message and cannot hold
    // back the others.
    const engine::HandlerResult r = engine::run_command_handler(session, "aliasedit", Json{{"set", Json{{alias, command}}}});
    if (!r) refused.push_back(alias);
  }
  if (refused.empty()) return std::nullopt;
  std::string names;
  for (const std::string& a : refused) names += (names.empty() ? "" : ", ") + a;
  return fmt::format("kept command aliases left out: {}", names);
}

}  // namespace quodra::ui
