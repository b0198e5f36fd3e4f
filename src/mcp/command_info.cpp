// The catalog entries as JSON objects, judged against a session.
#include "mcp/command_info.h"

#include <nlohmann/json.hpp>

#include "engine/session/session.h"

namespace quodra::mcp {

namespace {
// Builds JSON descriptions of catalog entries, copying their text into the result. The catalog
// walk keeps the catalog's order and passes each kept entry to command_info_json, which runs the
// precondition on the session, so the enabled state holds only for the moment of the call.
nlohmann::json texts(const std::vector<std::string_view>& items) {
  // Starting from an array makes an empty list "[]" instead of null.
  nlohmann::json out = nlohmann::json::array();
  for (std::string_view s : items) out.push_back(std::string(s));
  return out;
}
}  // namespace

nlohmann::json command_info_json(const engine::CommandSpec& entry, const engine::Session& session) {
  // A precondition returns its reason for refusing, or nothing; an entry without one counts as
  // enabled.
  std::optional<std::string> refusal = entry.precondition ? entry.precondition(session) : std::nullopt;
  nlohmann::json o = nlohmann::json::object();
  o["id"] = std::string(entry.id);
  o["label"] = std::string(entry.title);
  o["menu"] = texts(entry.menu_path);
  o["shortcut"] = entry.shortcut ? nlohmann::json(std::string(*entry.shortcut)) : nlohmann::json(nullptr);
  o["aliases"] = texts(entry.aliases);
  o["params"] = std::string(entry.argument_text);
  o["interactive"] = entry.factory != nullptr;
  o["enabled"] = !refusal.has_value();
  if (refusal) o["disabledReason"] = *refusal;
  return o;
}

nlohmann::json command_catalog_json(const engine::Session& session, bool ordinary_only) {
  nlohmann::json out = nlohmann::json::array();
  for (const engine::CommandSpec& entry : session.catalog->entries) {
    if (ordinary_only && engine::command_class(entry.id) != engine::CommandClass::Ordinary) continue;
    out.push_back(command_info_json(entry, session));
  }
  return out;
}

}  // namespace quodra::mcp
