// Catalog list of the block family.
#include <nlohmann/json.hpp>

#include "engine/cmd/block/block_calls.h"
#include "engine/cmd/block/block_command.h"
#include "engine/cmd/block/block_define.h"
#include "engine/cmd/block/block_description.h"
#include "engine/cmd/block/block_family.h"
#include "engine/cmd/block/insert_command.h"
#include "engine/session/catalog.h"
#include "engine/session/command_factory.h"

namespace quodra::engine {

// Builds the table that ties each block command's id, title, aliases and argument help to the code
// that runs it. Entries with a factory can start an interactive command, while the others offer
// only the structured handler. The BLOCK pair shows how the two routes meet: the interactive
// command collects its answers one by one, the handler reads them from JSON, and both end in
// create_block_from_objects. Every entry requires a document, and the two that only report,
// blocks.list and blocks.properties, leave edits_drawing unset.
QUODRA_CATALOG_LIST std::vector<CommandSpec> block_command_specs() {
  // The argument texts repeat rules enforced elsewhere, so change both together. The keep defaults
  // mirror the fallbacks that block_api (convert) and dash_block_api (delete) pass to
  // define_block, units 0-24 mirrors parse_block_property_args, and the 32767 limit of minsert
  // mirrors kMaxArrayCount. The interactive defaults agree with them: new_command<BlockCommand>
  // leaves delete_objects false, while new_dash_block_command passes true. Designated initializers
  // must follow the order in which CommandSpec declares its members, and a member left out takes
  // its default, so a new entry that changes the drawing has to set edits_drawing itself.
  return {
      CommandSpec{.id = "block",
                  .title = "Make...",
                  .menu_path = {"Draw", "Block", "Make..."},
                  .aliases = {"b", "bmake"},
                  .argument_text =
                      "{name, base: [x,y], handles?, keep?: \"convert\"|\"retain\"|\"delete\" (default \"convert\"), "
                      "description? (up to 255 characters, one line), units?: 0-24 (as INSUNITS; default the "
                      "drawing's), explodable?: bool (default true), scaleUniformly?: bool, annotative?: bool} "
                      "(redefining keeps the properties not given)",
                  .factory = &new_command<BlockCommand>,
                  .precondition = require_document,
                  .handler = block_api,
                  .edits_drawing = true},
      CommandSpec{.id = "-block",
                  .title = "Create Block",
                  .aliases = {"-b"},
                  .argument_text =
                      "{name, base: [x,y], handles?, keep?: \"delete\"|\"retain\"|\"convert\" (default \"delete\"), "
                      "description? (up to 255 characters, one line), units?, explodable?, scaleUniformly?, "
                      "annotative?}",
                  .factory = new_dash_block_command,
                  .precondition = require_document,
                  .handler = dash_block_api,
                  .edits_drawing = true},
      CommandSpec{.id = "blocks.description",
                  .title = "Block Description...",
                  .menu_path = {"Modify", "Object", "Block Description..."},
                  .argument_text = "{name? (default the block the Block Editor is editing, else the one selected block "
                                   "reference's block), description (up to 255 characters, one line; \"\" clears it)} "
                                   "→ {block, description}",
                  .factory = &block_description_command_factory,
                  .precondition = require_document,
                  .handler = block_description_api,
                  .edits_drawing = true},
      CommandSpec{.id = "insert",
                  .title = "Block...",
                  .menu_path = {"Insert", "Block..."},
                  .aliases = {"i", "-insert", "ddinsert"},
                  .argument_text =
                      "{name (\"*NAME\": exploded), file?: DXF/DWG path (defines or redefines block `name`, default "
                      "the file name, from its model space; base point $INSBASE), at: [x,y], scale?: number | [x, y], "
                      "rotation? (degrees), basePoint?: [x,y] (block coordinates), attribs?: {TAG: value}, explode?: "
                      "bool}",
                  .factory = &new_command<InsertCommand>,
                  .precondition = require_document,
                  .handler = insert_api,
                  .edits_drawing = true},
      CommandSpec{.id = "minsert",
                  .title = "Multiple Insert",
                  .argument_text = "{name, at: [x,y], scale?: number | [x, y], rotation? (degrees), basePoint?, "
                                   "attribs?: {TAG: value}, rows: 1-32767, columns: 1-32767, rowSpacing?, "
                                   "columnSpacing?} → {handle, unknownTags?}: one reference drawn as a rectangular "
                                   "array of the block",
                  .factory = new_minsert_command,
                  .precondition = require_document,
                  .handler = minsert_api,
                  .edits_drawing = true},
      CommandSpec{.id = "wblock",
                  .title = "Write Block",
                  .aliases = {"w"},
                  .argument_text = "{path, name? | handles?, base?}",
                  .precondition = require_document,
                  .handler = wblock_api,
                  .edits_drawing = true},
      CommandSpec{.id = "base",
                  .title = "Base",
                  .menu_path = {"Draw", "Block", "Base"},
                  .argument_text = "{at: [x,y]}",
                  .precondition = require_document,
                  .handler = base_api,
                  .edits_drawing = true},
      CommandSpec{.id = "blocks.list",
                  .title = "List Blocks",
                  .argument_text = "",
                  .precondition = require_document,
                  .handler = blocks_list_api},
      CommandSpec{.id = "blocks.properties",
                  .title = "Block Properties",
                  .argument_text = "{name? (default: the block open in the Block Editor)} → {name, description, "
                                   "units (0 unitless … 24, as INSUNITS), explodable, scaleUniformly, annotative}",
                  .precondition = require_document,
                  .handler = blocks_properties_api},
      CommandSpec{.id = "blocks.properties.set",
                  .title = "Set Block Properties",
                  .argument_text = "{name? (default: the block open in the Block Editor), description?, units?: "
                                   "0-24 (as INSUNITS), explodable?: bool, scaleUniformly?: bool, annotative?: bool} "
                                   "→ the block's properties; only the given ones change (one undo step)",
                  .precondition = require_document,
                  .handler = blocks_properties_set_api,
                  .edits_drawing = true},
  };
}

}  // namespace quodra::engine
