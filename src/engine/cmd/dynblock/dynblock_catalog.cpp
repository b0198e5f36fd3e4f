// Catalog list of the dynamic block family.
#include <nlohmann/json.hpp>

#include "engine/cmd/dynblock/dynblock_calls.h"
#include "engine/cmd/dynblock/dynblock_family.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

std::vector<CommandSpec> dynblock_command_specs() {
  return {
      CommandSpec{.id = "blocks.dynamic",
                  .title = "Dynamic Block Data",
                  .argument_text = "{name (a block, or \"*Model_Space\" for a drawing that is a dynamic block's own)} → "
                                   "{parameters, actions, other} | null (not a dynamic block)",
                  .precondition = require_document,
                  .handler = blocks_dynamic_api},
      CommandSpec{.id = "blocks.reference",
                  .title = "Dynamic Block Reference",
                  .argument_text = "{handle (a block reference)} → {definition (the dynamic block), values (by parameter "
                                   "graph id), properties: [{name, value, choices, editable}]} | null (not a dynamic block "
                                   "reference)",
                  .precondition = require_document,
                  .handler = blocks_reference_api},
      CommandSpec{.id = "blocks.reference.set",
                  .title = "Set Dynamic Property",
                  .argument_text = "{handle, name (a property as blocks.reference lists it; a position's X or Y as \"name X\"), "
                                   "value (text or number, lengths in drawing units)} → {properties}",
                  .precondition = require_document,
                  .handler = blocks_reference_set_api,
                  .edits_drawing = true},
      CommandSpec{.id = "blocks.reference.grips",
                  .title = "Dynamic Block Grips",
                  .argument_text = "{handle} → {grips: [{node, part: base|end|at, shape: linear|point|list, at: [x,y], "
                                   "dir: [x,y], property, choices?}]} (drawing coordinates)",
                  .precondition = require_document,
                  .handler = blocks_reference_grips_api},
      CommandSpec{.id = "blocks.reference.grip",
                  .title = "Drag Dynamic Grip",
                  .argument_text = "{handle, node (the parameter's graph id), part: base|end|at, to: [x,y] (drawing "
                                   "coordinates)} → {properties}: a distance's arrow changes the distance (snapped to its "
                                   "values), a position's square moves it",
                  .precondition = require_document,
                  .handler = blocks_reference_grip_api,
                  .edits_drawing = true},
  };
}

}  // namespace quodra::engine
