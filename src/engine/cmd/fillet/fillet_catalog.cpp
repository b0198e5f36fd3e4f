// Catalog entries of FILLET and CHAMFER: typed, and by structured call.
#include <nlohmann/json.hpp>

#include "engine/cmd/fillet/fillet_calls.h"
#include "engine/cmd/fillet/fillet_command.h"
#include "engine/cmd/fillet/fillet_family.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

// Builds the two catalog entries through which these commands run. In each entry the factory makes
// the interactive command, while the handler serves a structured call. Both entries name
// require_document as their precondition and are marked as editing the drawing.
QUODRA_CATALOG_LIST std::vector<CommandSpec> fillet_command_specs() {
  // argument_text is plain prose for the caller, and nothing in this list ties it to the handlers.
  // Change it together with the arguments that fillet_api and chamfer_api accept.
  return {
      CommandSpec{.id = "fillet",
                  .title = "Fillet",
                  .menu_path = {"Modify", "Fillet"},
                  .aliases = {"f"},
                  .argument_text = "{h1, p1, h2, p2, radius?, trim?: bool} (lines, arcs, circles) | {handle, polyline: "
                                   "true, radius?}",
                  .factory = fillet_command_factory,
                  .precondition = require_document,
                  .handler = fillet_api,
                  .edits_drawing = true},
      CommandSpec{.id = "chamfer",
                  .title = "Chamfer",
                  .menu_path = {"Modify", "Chamfer"},
                  .aliases = {"cha"},
                  .argument_text = "{h1, p1, h2, p2, d1?, d2? | length, angle (degrees), trim?: bool} | {handle, "
                                   "polyline: true, d1?, d2? | length, angle}",
                  .factory = chamfer_command_factory,
                  .precondition = require_document,
                  .handler = chamfer_api,
                  .edits_drawing = true},
  };
}

}  // namespace quodra::engine
