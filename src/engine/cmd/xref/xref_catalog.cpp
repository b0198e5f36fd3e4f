// Catalog list of the external-reference family.
#include "engine/cmd/xref/refedit_calls.h"
#include "engine/cmd/xref/xref_calls.h"
#include "engine/cmd/xref/xref_commands.h"
#include "engine/cmd/xref/xref_family.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

// Builds the catalog entries for attaching, listing, maintaining, binding and opening external
// references, then appends the in-place editing entries from reference_edit_command_specs(). An
// entry ties an id and its aliases to a handler that takes JSON arguments and, except for xref, to
// a factory for the interactive form. The two routes meet again below the prompts: the interactive
// -XREF and XBIND collect text, pack it into the same JSON arguments and run the same option and
// bind code. Each of the five entries requires an open document through its precondition. Only
// xattach, -xref and xbind are marked here as editing the drawing, so a new option that writes
// belongs under one of those.
QUODRA_CATALOG_LIST std::vector<CommandSpec> xref_command_specs() {
  // Designated initializers have to follow the order in which CommandSpec declares its members,
  // and a member left out keeps its default; xref has no factory and xopen no edits_drawing for
  // that reason.
  std::vector<CommandSpec> entries = {
      CommandSpec{.id = "xattach",
                  .title = "DWG Reference...",
                  .menu_path = {"Insert", "DWG Reference..."},
                  .aliases = {"xa"},
                  .argument_text = "{path: DWG/DXF file (saved as given; a relative path is relative to this drawing's "
                                   "folder), name? (default: the file name), overlay?: bool, at?: [x,y] (default 0,0), "
                                   "scale?: number | [x, y], rotation? (degrees)} → {name, handle, file}",
                  .factory = new_xattach_command,
                  .precondition = require_document,
                  .handler = xattach_command,
                  .edits_drawing = true},
      CommandSpec{.id = "xref",
                  .title = "Reference Manager",
                  .menu_path = {"Window", "Reference Manager"},
                  .aliases = {"xr", "externalreferences"},
                  .argument_text = "{} → {xrefs: [{name, path, foundAt, type: Attach|Overlay, status: "
                                   "Loaded|Unloaded|Not Found|Unresolved|Unreferenced|Not loaded, references, objects}]} "
                                   "(the app opens the External References palette instead)",
                  .precondition = require_document,
                  .handler = xref_list_command},
      CommandSpec{.id = "-xref",
                  .title = "External References",
                  .aliases = {"-xr"},
                  .argument_text = "{option: \"?\"|bind|detach|path|unload|reload|overlay|attach|type, names?: \"A,B*\" "
                                   "(default *), path? (path, attach, overlay), insert?: bool (bind: Insert type), "
                                   "overlay?: bool (type), at?, scale?, rotation? (attach)}",
                  .factory = new_dash_xref_command,
                  .precondition = require_document,
                  .handler = xref_command,
                  .edits_drawing = true},
      CommandSpec{.id = "xbind",
                  .title = "Bind...",
                  .menu_path = {"Modify", "Object", "External Reference", "Bind..."},
                  .aliases = {"-xbind", "xb", "-xb"},
                  .argument_text = "{type: block|dimstyle|layer|linetype|style, names: \"XREF|NAME,…\" (wildcards) | "
                                   "[names]} → {bound: [names]}",
                  .factory = new_xbind_command,
                  .precondition = require_document,
                  .handler = xbind_command,
                  .edits_drawing = true},
      CommandSpec{.id = "xopen",
                  .title = "Open Xref",
                  .menu_path = {"Tools", "Open Xref"},
                  .argument_text = "{name} | {handles: [xref reference]}",
                  .factory = new_xopen_command,
                  .precondition = require_document,
                  .handler = xopen_command},
  };
  // The returned temporary lives until the loop ends, so its entries can be moved out one by one.
  // They follow the five above in the order they were given.
  for (CommandSpec& entry : reference_edit_command_specs()) entries.push_back(std::move(entry));
  return entries;
}

}  // namespace quodra::engine
