// The `commands` and `info` subcommands: thin shells around the catalog and the
// drawing inspection, printed as JSON.
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "catalog_json.h"
#include "cli_main.h"
#include "drawing_files.h"
#include "engine/cmd/inquiry/drawing_summary.h"
#include "engine/session/operations.h"
#include "handlers.h"

namespace quodra::cli {

nlohmann::json command_info(const engine::CommandSpec& e, const engine::Session& session) {
  nlohmann::json out = nlohmann::json::object();
  nlohmann::json aliases = nlohmann::json::array(), menu = nlohmann::json::array();
  for (auto a : e.aliases) aliases.push_back(std::string(a));
  for (auto m : e.menu_path) menu.push_back(std::string(m));
  std::optional<std::string> refusal = e.precondition ? e.precondition(session) : std::nullopt;
  out["aliases"] = aliases;
  out["enabled"] = !refusal.has_value();
  if (refusal) out["disabledReason"] = *refusal;
  out["id"] = std::string(e.id);
  out["interactive"] = e.factory != nullptr;
  out["label"] = std::string(e.title);
  out["menu"] = menu;
  out["params"] = std::string(e.argument_text);
  out["shortcut"] = e.shortcut ? nlohmann::json(std::string(*e.shortcut)) : nlohmann::json(nullptr);
  return out;
}

nlohmann::json catalog_json(const engine::Session& session, const std::optional<std::string>& filter) {
  std::optional<std::string> needle;
  if (filter) needle = base::ascii_to_lower(*filter);
  nlohmann::json out = nlohmann::json::array();
  for (const engine::CommandSpec& e : session.catalog->entries) {
    if (needle && std::string(e.id).find(*needle) == std::string::npos &&
        base::ascii_to_lower(e.title).find(*needle) == std::string::npos)
      continue;
    out.push_back(command_info(e, session));
  }
  return out;
}

CliResult cli_commands(const CommandsArgs& args, OutputContext& ctx) {
  engine::Session session = engine::new_session();
  engine::new_drawing_document(session, false);
  print_json(ctx, catalog_json(session, args.filter), args.compact);
  return {};
}

CliResult cli_info(const InfoArgs& args, OutputContext& ctx) {
  engine::Session session = engine::new_session();
  if (auto ok = open_drawing_path(session, args.file); !ok) return ok;
  nlohmann::json params = {{"entities", false}};
  // The inquiry family's catalog entry when the catalog has one, else the same handler.
  engine::HandlerResult r = engine::find_command(*session.catalog, "drawing.inspect")
                                ? engine::run_command_handler(session, "drawing.inspect", params)
                                : engine::drawing_inspect_api(session, params);
  if (!r) return std::unexpected(CliError::command(r.error()));
  print_json(ctx, *r, args.compact);
  keep_drawings_until_exit(session);
  return {};
}

}  // namespace quodra::cli
