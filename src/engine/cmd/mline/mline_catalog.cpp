// Catalog list of the multiline family: MLINE, MLSTYLE (by call only) and MLEDIT.
#include <nlohmann/json.hpp>

#include "engine/cmd/mline/mledit_command.h"
#include "engine/cmd/mline/mline_calls.h"
#include "engine/cmd/mline/mline_command.h"
#include "engine/cmd/mline/mline_family.h"
#include "engine/session/catalog.h"
#include "engine/session/command_factory.h"

namespace quodra::engine {

// Builds the entries through which the multiline commands are found by id, alias or menu path and
// then run. An entry's factory makes the interactive command, while its handler answers a
// structured call; mlstyle has a handler alone. All of them share the precondition
// require_document and are marked as editing the drawing. For mline, the keys named in
// argument_text are the ones mline_api looks up, so the two must change together.
QUODRA_CATALOG_LIST std::vector<CommandSpec> mline_catalog_entries() {
  // Designated initializers must follow the order in which CommandSpec declares its fields, so a
  // field added to an entry goes in at its declared place. One that is left out takes its default,
  // as the aliases and factory of mlstyle do.
  return {
      CommandSpec{.id = "mline",
                  .title = "Multiline",
                  .menu_path = {"Draw", "Multiline"},
                  .aliases = {"ml"},
                  .argument_text = "{points, scale?, justification?: top|zero|bottom, style?, closed?} → {handle}",
                  .factory = &new_mline_command,
                  .precondition = require_document,
                  .handler = mline_api,
                  .edits_drawing = true},
      CommandSpec{.id = "mlstyle",
                  .title = "Multiline Style...",
                  .menu_path = {"Format", "Multiline Style..."},
                  .argument_text =
                      "{} → styles | {name, description?, elements?: [{offset, color?, linetype?}], fill?: "
                      "color|false, joints?, startCaps?/endCaps?: {line?, outerArc?, innerArcs?, angle? (degrees)}, "
                      "copyFrom?, current? (default true)} | {delete: name} | {name, rename: newName}",
                  .precondition = require_document,
                  .handler = mlstyle_api,
                  .edits_drawing = true},
      CommandSpec{.id = "mledit",
                  .title = "Multiline...",
                  .menu_path = {"Modify", "Object", "Multiline..."},
                  .aliases = {"-mledit"},
                  .argument_text = "{tool: cc|oc|mc|ct|ot|cj, first, p1, second, p2} | {tool: av|dv, handle, point} | "
                                   "{tool: cs|ca|wa, handle, p1, p2} (handles of multilines; points pick segments "
                                   "and sides)",
                  .factory = &new_mledit_command,
                  .precondition = require_document,
                  .handler = mledit_api,
                  .edits_drawing = true},
  };
}

}  // namespace quodra::engine
