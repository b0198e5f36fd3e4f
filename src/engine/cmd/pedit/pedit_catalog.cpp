// The catalog entry of PEDIT: the typed command and the structured call.
#include <nlohmann/json.hpp>

#include "engine/cmd/pedit/pedit_command.h"
#include "engine/cmd/pedit/pedit_edit.h"
#include "engine/cmd/pedit/pedit_family.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

// Offers PEDIT through two routes in a single spec: the factory builds the interactive command,
// while the handler answers a structured call without any prompts. Both need an open document,
// which the precondition states.
QUODRA_CATALOG_LIST std::vector<CommandSpec> pedit_command_specs() {
  // argument_text is plain text that nothing here ties to the arguments pedit_api reads, so a
  // change to those arguments has to be made in this string as well.
  return {
      CommandSpec{.id = "pedit",
                  .title = "Polyline",
                  .menu_path = {"Modify", "Object", "Polyline"},
                  .aliases = {"pe"},
                  .argument_text = "{handle | handles, option: close|open|join|width|fit|spline|decurve|reverse|"
                                   "ltypegen|vertex, width?, handles2? (join), fuzz?, action?: "
                                   "move|insert|straighten|break|width|regen, index?, index2? (straighten, break), "
                                   "to?, startWidth?, endWidth?, tangents?: [{index, angle (deg) | direction}] (fit), "
                                   "convert?: bool}",
                  .factory = pedit_command_factory,
                  .precondition = require_document,
                  .handler = pedit_api,
                  .edits_drawing = true},
  };
}

}  // namespace quodra::engine
