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
#include "mcp/command_info.h"

namespace quodra::cli {

// Builds a session for one call, gathers JSON from it and prints that with the caller's compact
// flag. The catalog listing works on a new empty drawing, the inspection on the file named in the
// arguments. Failures to open or inspect return before anything is printed.
nlohmann::json catalog_json(const engine::Session& session, const std::optional<std::string>& filter) {
  std::optional<std::string> needle;
  if (filter) needle = base::ascii_to_lower(*filter);
  nlohmann::json out = nlohmann::json::array();
  for (const engine::CommandSpec& e : session.catalog->entries) {
    // The needle is lower-cased and so is the title, but the id is compared as it stands. With the
    // filter "LINE", an entry stays if its id contains "line" or its title contains "Line". No
    // match gives an empty array, not an error.
    if (needle && std::string(e.id).find(*needle) == std::string::npos &&
        base::ascii_to_lower(e.title).find(*needle) == std::string::npos)
      continue;
    out.push_back(mcp::command_info_json(e, session));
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
  // Has to run while the session still exists, since it copies the drawing pointers out of it. The
  // error returns above skip it, so after a failed inspection the drawing is freed with the
  // session.
  keep_drawings_until_exit(session);
  return {};
}

}  // namespace quodra::cli
