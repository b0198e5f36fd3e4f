// Catalog list of the import, export and purge commands: structured calls only, as
// a typed word alone has no file to read or write (the desktop asks for one first).
#include "engine/cmd/exchange/exchange_commands.h"
#include "engine/cmd/exchange/exchange_family.h"
#include "engine/cmd/exchange/purge.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

QUODRA_CATALOG_LIST std::vector<CommandSpec> import_export_command_specs() {
  return {
      CommandSpec{.id = "import",
                  .title = "Import...",
                  .menu_path = {"File", "Import..."},
                  .aliases = {"imp"},
                  .argument_text = "{path | data: base64, name?: \"x.dwg\"} (DXF or DWG), at?: [x,y] (default 0,0), "
                                   "scale?: (default 1) → {imported, handles, layers, styles, blocks}",
                  .precondition = require_document,
                  .handler = import_api,
                  .edits_drawing = true},
      CommandSpec{.id = "export",
                  .title = "Export...",
                  .menu_path = {"File", "Export..."},
                  .aliases = {"exp"},
                  .argument_text = "{path? (else returns base64 `data`), format?: dxf|dwg|svg|png|pdf (default: the "
                                   "path's extension)} → {format, bytes, path? | data}",
                  .precondition = require_document,
                  .handler = export_api},
  };
}

QUODRA_CATALOG_LIST std::vector<CommandSpec> purge_command_specs() { return {purge_entry()}; }

}  // namespace quodra::engine
