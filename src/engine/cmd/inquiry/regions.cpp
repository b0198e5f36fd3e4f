/*
 * Builds the catalog entries that connect the region booleans and the mass properties command to
 * their code. Each entry pairs a factory, which makes the command when it is typed, with a handler
 * for calls with JSON arguments, and all of them have require_document as their precondition. The
 * three booleans are marked as editing the drawing; massprop leaves that flag at its default.
 */
#include "engine/cmd/inquiry/regions.h"

#include "engine/cmd/inquiry/mass_properties.h"
#include "engine/cmd/inquiry/region_booleans.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

// The argument texts differ because the operations do: union and intersect give the same area in
// any order and take one `handles` list, while subtract needs its operands told apart as `from`
// and `remove`. A change to what a handler accepts has to be repeated in its text here, since
// nothing ties the two together.
QUODRA_CATALOG_LIST std::vector<CommandSpec> region_command_specs() {
  return {
      CommandSpec{.id = "union",
                  .title = "Union",
                  .menu_path = {"Modify", "Region", "Union"},
                  .aliases = {"uni"},
                  .argument_text = "{handles?} (regions)",
                  .factory = union_command_factory,
                  .precondition = require_document,
                  .handler = union_handler,
                  .edits_drawing = true},
      CommandSpec{.id = "subtract",
                  .title = "Subtract",
                  .menu_path = {"Modify", "Region", "Subtract"},
                  .aliases = {"su"},
                  .argument_text = "{from: [handles], remove: [handles]} (regions)",
                  .factory = subtract_command_factory,
                  .precondition = require_document,
                  .handler = subtract_handler,
                  .edits_drawing = true},
      CommandSpec{.id = "intersect",
                  .title = "Intersect",
                  .menu_path = {"Modify", "Region", "Intersect"},
                  .aliases = {"in"},
                  .argument_text = "{handles?} (regions)",
                  .factory = intersect_command_factory,
                  .precondition = require_document,
                  .handler = intersect_handler,
                  .edits_drawing = true},
      CommandSpec{.id = "massprop",
                  .title = "Region/Mass Properties",
                  .menu_path = {"Tools", "Inquiry", "Region/Mass Properties"},
                  .argument_text = "{handles?} (regions) → properties of each, plus `selfCheck` (found/analyzed/skipped "
                                   "with reasons, caps, implausible values)",
                  .factory = massprop_command_factory,
                  .precondition = require_document,
                  .handler = massprop_handler},
  };
}

}  // namespace quodra::engine
