// Catalog list of the import, export and purge commands.
#include <nlohmann/json.hpp>

#include "engine/cmd/exchange/exchange_commands.h"
#include "engine/cmd/exchange/exchange_family.h"
#include "engine/cmd/exchange/purge.h"
#include "engine/files/typed_file_command.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

namespace {

std::expected<CommandPtr, CommandError> make_import_command(Session&) {
  return new_typed_file_command({"IMPORT", "Enter name of file to import",
                                 [](Session& s, const std::string& path) {
                                   return import_api(s, Json{{"path", path}});
                                 }});
}

std::expected<CommandPtr, CommandError> make_export_command(Session&) {
  return new_typed_file_command({"EXPORT", "Enter name of file to export",
                                 [](Session& s, const std::string& path) {
                                   return export_api(s, Json{{"path", path}});
                                 }});
}

}  // namespace

QUODRA_CATALOG_LIST std::vector<CommandSpec> exchange_command_specs() {
  return {
      CommandSpec{.id = "import",
                  .title = "Import...",
                  .menu_path = {"File", "Import..."},
                  .aliases = {"imp"},
                  .argument_text = "{path | data: base64, name?: \"x.dwg\"} (DXF or DWG), at?: [x,y] (default 0,0), "
                                   "scale?: (default 1) → {imported, handles, layers, styles, blocks}",
                  .factory = make_import_command,
                  .precondition = require_document,
                  .handler = import_api,
                  .edits_drawing = true},
      CommandSpec{.id = "export",
                  .title = "Export...",
                  .menu_path = {"File", "Export..."},
                  .aliases = {"exp"},
                  .argument_text = "{path? (else returns base64 `data`), format?: dxf|dwg|svg|png|pdf (default: the "
                                   "path's extension)} → {format, bytes, path? | data}",
                  .factory = make_export_command,
                  .precondition = require_document,
                  .handler = export_api},
      purge_entry(),
  };
}

}  // namespace quodra::engine
