// Catalog entries of the multileader family: multileaders and leaders by command and
// by structured call, and the edits that add, remove, align and collect.
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/cmd/mleader/mleader_align.h"
#include "engine/cmd/mleader/mleader_calls.h"
#include "engine/cmd/mleader/mleader_collect.h"
#include "engine/cmd/mleader/mleader_command.h"
#include "engine/cmd/mleader/mleader_edit.h"
#include "engine/cmd/mleader/mleader_edit_commands.h"
#include "engine/cmd/mleader/mleader_family.h"
#include "engine/session/catalog.h"
#include "engine/session/command_factory.h"

namespace quodra::engine {

namespace {

// Ties each command id of the family to the code that runs it, in two lists of specs. An entry's
// factory makes the interactive command and its handler answers the structured call; `leader` has
// a handler and no factory. Every entry requires a document and is marked as editing the drawing,
// so a new one that changes entities should carry both settings. The three `mleaderedit` entries
// share the factory template below, told apart by its two flags, while each has its own handler.
template <bool Remove, bool Fixed>
std::expected<CommandPtr, CommandError> new_mleaderedit_command(Session&) {
  // The flags are template arguments so that each pairing is a separate function taking only the
  // session, whose address can stand in a spec. The plain edit uses false, false; adding uses
  // false, true; removing uses true, true. The session itself is not needed.
  return CommandPtr(std::make_unique<MleaderEditCommand>(Remove, Fixed));
}

}  // namespace

// The argument text is a literal that nothing here ties to the parsing. The leader types and
// attachments listed for `mleader` repeat the words parse_mleader_options accepts, so a word added
// there has to be added here by hand. The note about a single location matches mleader_api, which
// takes one point only when the leader type is none.
QUODRA_CATALOG_LIST std::vector<CommandSpec> leader_command_specs() {
  return {
      CommandSpec{.id = "mleader",
                  .title = "Multileader",
                  .menu_path = {"Dimension", "Multileader"},
                  .aliases = {"mld"},
                  .argument_text = "{points: [[arrow], ..., [landing]] ([location] with leaderType none), text?, "
                                   "leaderType?: straight|spline|none, block?: name, blockAttach?: center|insertion}",
                  .factory = &new_command_from_session<MleaderCommand>,
                  .precondition = require_document,
                  .handler = mleader_api,
                  .edits_drawing = true},
      CommandSpec{.id = "leader",
                  .title = "Leader",
                  .aliases = {"lead"},
                  .argument_text = "{points: [[x,y]...], text?}",
                  .precondition = require_document,
                  .handler = leader_api,
                  .edits_drawing = true},
  };
}

// The dotted ids narrow `mleaderedit` to one action: their argument texts have no `mode`, and only
// the one for removing offers `index`. The plain entry has no menu path, while the narrower two
// have one each.
QUODRA_CATALOG_LIST std::vector<CommandSpec> mleader_edit_command_specs() {
  // For `mleaderalign` the arguments needed depend on the option: `points` serves distribute, `to`
  // the other three, and `direction` or `angle` current and spacing. The handler enforces this, so
  // the text marks them all as optional.
  return {
      CommandSpec{.id = "mleaderedit",
                  .title = "Edit Multileader",
                  .argument_text = "{handle, mode?: add|remove (default add), points?: [[x,y]...] (arrowheads to add; "
                                   "with remove, points picking the leaders to remove), index?: number|[number] "
                                   "(remove by position)}",
                  .factory = &new_mleaderedit_command<false, false>,
                  .precondition = require_document,
                  .handler = mleaderedit_api,
                  .edits_drawing = true},
      CommandSpec{.id = "mleaderedit.add",
                  .title = "Add Leader",
                  .menu_path = {"Modify", "Object", "Multileader", "Add Leader"},
                  .argument_text = "{handle, points: [[x,y]...] (arrowhead locations)}",
                  .factory = &new_mleaderedit_command<false, true>,
                  .precondition = require_document,
                  .handler = mleaderedit_add_api,
                  .edits_drawing = true},
      CommandSpec{.id = "mleaderedit.remove",
                  .title = "Remove Leader",
                  .menu_path = {"Modify", "Object", "Multileader", "Remove Leader"},
                  .argument_text = "{handle, points?: [[x,y]...] (pick the leaders), index?: number|[number]}",
                  .factory = &new_mleaderedit_command<true, true>,
                  .precondition = require_document,
                  .handler = mleaderedit_remove_api,
                  .edits_drawing = true},
      CommandSpec{.id = "mleaderalign",
                  .title = "Align Multileaders",
                  .menu_path = {"Modify", "Object", "Multileader", "Align"},
                  .aliases = {"mleadera"},
                  .argument_text = "{handles?, option?: current|distribute|parallel|spacing (default current), "
                                   "spacing?: number, to?: hex (multileader to align to), direction?: [[x,y],[x,y]] | "
                                   "angle?: degrees, points?: [[x,y],[x,y]] (distribute: first and last position)}",
                  .factory = &new_command<MleaderAlignCommand>,
                  .precondition = require_document,
                  .handler = mleaderalign_api,
                  .edits_drawing = true},
      CommandSpec{.id = "mleadercollect",
                  .title = "Collect Multileaders",
                  .menu_path = {"Modify", "Object", "Multileader", "Collect"},
                  .aliases = {"mleaderc"},
                  .argument_text = "{handles?, at: [x,y] (top left of the collected blocks), mode?: "
                                   "horizontal|vertical|wrap (default horizontal), width?: number (wrap), spacing?: "
                                   "number}",
                  .factory = &new_command<MleaderCollectCommand>,
                  .precondition = require_document,
                  .handler = mleadercollect_api,
                  .edits_drawing = true},
  };
}

}  // namespace quodra::engine
