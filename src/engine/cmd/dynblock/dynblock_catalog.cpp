// Catalog list of the dynamic block family.
#include <nlohmann/json.hpp>

#include "engine/cmd/dynblock/dynblock_calls.h"
#include "engine/cmd/dynblock/dynblock_family.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

// Builds the list that ties each dynamic block call id to its title, argument help, precondition
// and handler. Entries whose handler changes the drawing set edits_drawing; the reading calls
// leave it at its default. The argument help is plain text that restates what the handlers accept
// and what the JSON writers produce. Nothing checks one against the other, so a key added or
// renamed there has to be changed here too. Every entry asks for a document, and the handlers
// still test for an active drawing themselves.
QUODRA_CATALOG_LIST std::vector<CommandSpec> dynblock_command_specs() {
  // Each id is spelled a second time in its handler, which puts it into the errors it returns, so
  // a renamed call needs both places changed.
  return {
      CommandSpec{.id = "blocks.dynamic",
                  .title = "Dynamic Block Data",
                  .argument_text = "{name (a block, or \"*Model_Space\" for a drawing that is a dynamic block's own)} → "
                                   "{parameters, actions, other} | null (not a dynamic block)",
                  .precondition = require_document,
                  .handler = blocks_dynamic_api},
      CommandSpec{.id = "blocks.reference",
                  .title = "Dynamic Block Reference",
                  .argument_text = "{handle (a block reference)} → {definition, values (by parameter graph id), "
                                   "properties: [{name, value, choices}]} | null (not a dynamic block reference)",
                  .precondition = require_document,
                  .handler = blocks_reference_api},
      CommandSpec{.id = "blocks.reference.set",
                  .title = "Set Dynamic Property",
                  .argument_text = "{handle (a dynamic block reference), name (a custom property as Properties names "
                                   "it: a visibility state, a lookup, a distance or \"Position1 X\"), value (lengths in "
                                   "drawing units)} → {properties}",
                  .precondition = require_document,
                  .handler = blocks_reference_set_api,
                  .edits_drawing = true},
      CommandSpec{.id = "blocks.reference.grips",
                  .title = "Dynamic Block Grips",
                  .argument_text = "{handle} → [{node, part: base|end|at, shape: linear|point|list, at: [x,y], "
                                   "dir: [x,y], property, choices?}] (empty: not a dynamic block reference)",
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
