// Catalog list of the Block Editor family. Of the editor's own entries none is marked as
// changing the drawing: what they change is the host document, whose history they keep
// themselves (a save is one step of it). BATTORDER edits the working drawing.
#include <nlohmann/json.hpp>

#include "engine/cmd/bedit/battorder.h"
#include "engine/cmd/bedit/bedit_calls.h"
#include "engine/cmd/bedit/bedit_commands.h"
#include "engine/cmd/bedit/bedit_family.h"
#include "engine/session/catalog.h"
#include "engine/session/command_factory.h"

namespace quodra::engine {

// Each entry joins up to two routes to one operation: `.factory` makes the interactive command and
// `.handler` takes the structured call. `bsave` has no factory, since it has nothing to ask.
// `bsaveas` has a stricter precondition than `bsave` and `bclose`, because it also needs a block
// rather than the drawing itself to be under edit. The argument texts describe keys and defaults
// that the handlers parse on their own, such as `save` being true by default for `bclose` but
// required by `bedit` when changes are pending, so a change in a handler must be made here too.
// Designated initializers must keep the member order of `CommandSpec`.
QUODRA_CATALOG_LIST std::vector<CommandSpec> bedit_command_specs() {
  return {
      CommandSpec{.id = "bedit",
                  .title = "Block Editor",
                  .menu_path = {"Tools", "Block Editor"},
                  .aliases = {"be", "-bedit"},
                  .argument_text =
                      "{name? (\"<Current Drawing>\": the drawing itself, a dynamic block's own drawing) | handle? (a "
                      "block reference: edits its block); default the one selected block reference, create?: bool (a "
                      "name no block has yet starts a new block; BSAVE creates it), save?: bool (in the Block Editor, "
                      "switching to another block: save (true) or discard (false) the changes not saved yet; required "
                      "when there are some), check?: bool (in the Block Editor: only check that the block can be "
                      "switched to)} → {block, new, saved?}",
                  .factory = &new_command<BeditCommand>,
                  .precondition = bedit_precondition,
                  .handler = bedit_api},
      CommandSpec{.id = "bsave",
                  .title = "Save Block",
                  .argument_text = "{} → {block}",
                  .precondition = editor_open_precondition,
                  .handler = bsave_api},
      CommandSpec{.id = "bsaveas",
                  .title = "Save Block As",
                  .argument_text = "{name, replace?: bool (redefine an existing block of that name)} → {block}",
                  .factory = &new_command<BsaveasCommand>,
                  .precondition = bsaveas_precondition,
                  .handler = bsaveas_api},
      CommandSpec{.id = "bclose",
                  .title = "Close Block Editor",
                  .argument_text =
                      "{save?: bool (default true; false discards the changes not saved into the block)} → {block, saved}",
                  .factory = &new_command<BcloseCommand>,
                  .precondition = editor_open_precondition,
                  .handler = bclose_api},
      CommandSpec{.id = "battorder",
                  .title = "Attribute Order",
                  .argument_text = "{order?: [each attribute tag of the block once (any case), in the new order]} → "
                                   "{attributes: [tags in order]} (Block Editor only; without `order` it lists them)",
                  .factory = &new_command<BattorderCommand>,
                  .precondition = battorder_precondition,
                  .handler = battorder_api,
                  .edits_drawing = true},
  };
}

}  // namespace quodra::engine
