// Catalog entries of TRIM and EXTEND: the typed command and the structured call.
#include <nlohmann/json.hpp>

#include "engine/cmd/trim/trim_calls.h"
#include "engine/cmd/trim/trim_command.h"
#include "engine/cmd/trim/trim_family.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

QUODRA_CATALOG_LIST std::vector<CommandSpec> trim_command_specs() {
  return {
      CommandSpec{.id = "trim",
                  .title = "Trim",
                  .menu_path = {"Modify", "Trim"},
                  .aliases = {"tr"},
                  .argument_text = "{handle, pick: [x,y] | fence: [[x,y],...] | crossing: [[x,y],[x,y]], edges?: "
                                   "[hex], edgeMode?: \"extend\"|\"none\", mode?: \"quick\"|\"standard\"}",
                  .factory = trim_command_factory,
                  .precondition = require_document,
                  .handler = trim_api,
                  .edits_drawing = true},
      CommandSpec{.id = "extend",
                  .title = "Extend",
                  .menu_path = {"Modify", "Extend"},
                  .aliases = {"ex"},
                  .argument_text = "{handle, pick: [x,y] | fence: [[x,y],...] | crossing: [[x,y],[x,y]], edges?: "
                                   "[hex], edgeMode?: \"extend\"|\"none\"}",
                  .factory = extend_command_factory,
                  .precondition = require_document,
                  .handler = extend_api,
                  .edits_drawing = true},
  };
}

}  // namespace quodra::engine
