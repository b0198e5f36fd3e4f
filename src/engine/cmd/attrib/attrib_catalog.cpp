// Catalog list of the attribute commands.
#include "engine/cmd/attrib/attdef_command.h"
#include "engine/cmd/attrib/attdisp.h"
#include "engine/cmd/attrib/attdef_settings.h"
#include "engine/cmd/attrib/attedit_call.h"
#include "engine/cmd/attrib/attedit_command.h"
#include "engine/cmd/attrib/attrib_family.h"
#include "engine/cmd/attrib/attsync.h"
#include "engine/cmd/attrib/battman.h"
#include "engine/cmd/attrib/battman_command.h"
#include "engine/session/command_factory.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

// Builds the catalog entries that connect each attribute command's id, menu title and aliases to
// its two entry points. The factory makes the interactive command that answers prompts, and the
// handler serves the call with JSON arguments that argument_text describes. Both forms sit behind
// the same require_document precondition, and every entry in the braced list is marked as editing
// the drawing. Further specs supplied by attdisp_command_specs() go in after the six written here,
// and the finished list is returned by value for the catalog to join with those of the other
// families.
QUODRA_CATALOG_LIST std::vector<CommandSpec> attrib_command_specs() {
  // The designated initialisers must follow the order in which CommandSpec declares its members,
  // so a new field goes in at its declared place and not at the end of an entry. argument_text is
  // plain text that the compiler can't check against the handler: change the two together. ATTDEF,
  // ATTSYNC and BATTMAN use new_command_from_session, the other three new_command, so a copied
  // entry needs the factory that suits its command class.
  std::vector<CommandSpec> specs{
      CommandSpec{.id = "attdef", .title = "Define Attributes...", .menu_path = {"Draw", "Block", "Define Attributes..."},
                  .aliases = {"att", "-attdef"},
                  .argument_text =
                      "{tag, prompt? (blank: the tag), default?, at: [x,y] (the point the justification names; Align "
                      "and Fit: the baseline's first end) | alignBelow?: true (under the previous attribute "
                      "definition, with its text settings), alignPoint?: [x,y] (Align and Fit: the baseline's second "
                      "end), justify?: L|C|R|A|M|F|TL|TC|TR|ML|MC|MR|BL|BC|BR, style?, height?, rotation? (degrees), "
                      "width? (Multiple lines: the boundary width, 0 none), invisible?, constant?, verify?, preset?, "
                      "lockPosition?, multiline? (modes default to AFLAGS: 16, Lock position only)} \u2192 {handle}",
                  .factory = &new_command_from_session<AttdefCommand>, .precondition = require_document,
                  .handler = attdef_handler, .edits_drawing = true},
      CommandSpec{.id = "attedit", .title = "Single...", .menu_path = {"Modify", "Object", "Attribute", "Single..."},
                  .aliases = {"ate", "eattedit"},
                  .argument_text = "{handle, values: {TAG: value} (tags in any case)} \u2192 {changed, unknownTags?}",
                  .factory = &new_command<AtteditCommand>, .precondition = require_document,
                  .handler = attedit_handler, .edits_drawing = true},
      CommandSpec{.id = "-attedit", .title = "Global", .menu_path = {"Modify", "Object", "Attribute", "Global"},
                  .aliases = {"-ate", "atte"},
                  .argument_text = "{find, replace?, block?, tag?, value? (wildcard specifications, default *), "
                                   "handles? (default: every block reference in the current space)} \u2192 {changed}",
                  .factory = &new_command<AtteditGlobalCommand>, .precondition = require_document,
                  .handler = attedit_global_handler, .edits_drawing = true},
      CommandSpec{.id = "attsync", .title = "Synchronize Attributes",
                  .menu_path = {"Modify", "Object", "Attribute", "Synchronize Attributes"},
                  .argument_text = "{name} or {handle} (a reference of the block) \u2192 {block, references}",
                  .factory = &new_command_from_session<AttsyncCommand>, .precondition = require_document,
                  .handler = attsync_api, .edits_drawing = true},
      CommandSpec{.id = "battman", .title = "Block Attribute Manager...",
                  .menu_path = {"Modify", "Object", "Attribute", "Block Attribute Manager..."},
                  .argument_text =
                      "{name, action?: \"list\" (default) | \"edit\" | \"remove\" | \"up\" | \"down\" | \"order\" | "
                      "\"sync\", tag? (the definition to edit, remove or move; any case), newTag?, prompt?, default?, "
                      "invisible?, constant?, height?, layer?, order?: [every tag, in the new order], sync?: bool "
                      "(default true: existing references follow, as with ATTSYNC)} \u2192 {block, attributes: [{tag, "
                      "prompt, default, invisible, constant, height, layer}], references, synced?}",
                  .factory = &new_command_from_session<BattmanCommand>, .precondition = require_document,
                  .handler = battman_api, .edits_drawing = true},
      CommandSpec{.id = "attdisp", .title = "Attribute Display",
                  .argument_text = "{mode: \"normal\" | \"on\" | \"off\"} (sets ATTMODE to 1 / 2 / 0) \u2192 {attmode}",
                  .factory = &new_command<AttdispCommand>, .precondition = require_document, .handler = attdisp_api,
                  .edits_drawing = true, .transparent = true},
  };
  // The specs are appended, so the entries above keep their places in front of them. Binding by
  // non-const reference is what lets std::move hand over the strings and vectors of a spec; with a
  // const reference the same line would compile and quietly copy them.
  for (CommandSpec& s : attdisp_command_specs()) specs.push_back(std::move(s));
  return specs;
}

}  // namespace quodra::engine
